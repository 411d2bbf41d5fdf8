/*
 * Runs the Lua script that belongs to one print event and returns the text its generate_command
 * gives as a heap copy. Making the object opens the driver archive, the local storage over it and
 * the script host. Each generate call then registers missing script modules, looks for the event's
 * script in the archive listing, loads it and calls it with the settings as a table. One Lua state
 * serves all these calls, so the global function is cleared before each load and the stack is put
 * back at the end. The text returned must go back through release.
 */
#include "CommandCreater.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CfzAccess.h"
#include "EncryptModule.h"
#include "LocalStorage.h"
#include "JobScriptHost.h"
#include "JobStandardModules.h"
#include "LuaProtected.h"
#include "ScriptModuleProvider.h"
#include "StringUtil.h"

extern "C" {
#include <lauxlib.h>
}

const char16_t* const CommandCreater::kScriptFolder = u"script/lua/jobcommand";

namespace {

// The event number is the index: 0 runs startjob.lua and 7 runs endlogicalpage.lua, so entries
// must not be reordered.
const char16_t* const kEventScripts[] = {
    u"startjob.lua",          u"endjob.lua",          u"startdoc.lua",         u"enddoc.lua",
    u"startphysicalpage.lua", u"endphysicalpage.lua", u"startlogicalpage.lua", u"endlogicalpage.lua",
};

// A script that defines no generate_command must not run the one of the
// event before it.
int clearGenerateBody(lua_State* L) {
  lua_pushnil(L);
  lua_setglobal(L, "generate_command");
  return 0;
}

// Arguments: the settings table. Calls generate_command with it and leaves
// its one result; raises when it is no function or fails.
int callGenerateBody(lua_State* L) {
  lua_getglobal(L, "generate_command");
  if (!lua_isfunction(L, -1)) return luaL_error(L, "generate_command is not a function");
  // lua_call wants the function below its arguments, so the stack turns from table, function into
  // function, table.
  lua_insert(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

// Arguments: the settings map as light userdata. Leaves a table of its
// entries, set in the map's order.
int settingsTableBody(lua_State* L) {
  const auto* settings = static_cast<const ScriptSettingsMap*>(lua_touserdata(L, 1));
  lua_newtable(L);
  for (const auto& entry : *settings) {
    // The value is pushed with its size and keeps zero bytes, while the name below ends at its
    // first one. lua_setfield pops the value, which leaves the table on top for the next entry.
    lua_pushlstring(L, entry.second.data(), entry.second.size());
    lua_setfield(L, -2, entry.first.c_str());
  }
  return 1;
}

// The whole table is built in one protected call.
bool pushSettingsTable(lua_State* L, const ScriptSettingsMap& settings) {
  if (!luasafe::reserve(L, 3)) return false;
  // The body reads the map through a const pointer, so the cast never leads to a write. The
  // pointer is used during the protected call only.
  lua_pushlightuserdata(L, const_cast<ScriptSettingsMap*>(&settings));
  return luasafe::call(L, settingsTableBody, 1, 1);
}

}  // namespace

char* AllocateCommandText(const char* bytes, size_t length) {
  // One byte more than asked for, all zeroed, ends the text. Length 0 therefore gives an empty
  // string, and null means that memory ran out.
  char* text = static_cast<char*>(std::calloc(length + 1, 1));
  if (text && length) std::memcpy(text, bytes, length);
  return text;
}

// Counterpart of AllocateCommandText: the text came from this module's calloc and must go to the
// matching free.
void FreeCommandText(char* text) { std::free(text); }

std::unique_ptr<CommandCreater> CommandCreater::create(HMODULE hostModule, void* hostValue,
                                                       const JobNamesRecord* names) {
  if (!hostModule || !hostValue || !names || !names->driverName || !names->printerFolderName) return nullptr;
  try {
    std::unique_ptr<CommandCreater> creater(new CommandCreater(hostModule, hostValue, names));
    if (!creater->init()) return nullptr;
    creater->names_ = nullptr;  // read only while initialising
    return creater;
  } catch (...) {
    return nullptr;
  }
}

CommandCreater::CommandCreater(HMODULE hostModule, void* hostValue, const JobNamesRecord* names)
    : hostModule_(hostModule), hostValue_(hostValue), names_(names) {}

CommandCreater::~CommandCreater() {
  try {
    if (scriptHost_) scriptHost_->close();
  } catch (...) {
  }
  // The driver modules were given a plain pointer to the script host, and the local storage one to
  // the driver storage. Each user is therefore let go before the object it points to.
  encryptModule_.reset();
  driverModules_.reset();
  standardModules_.reset();
  scriptHost_.reset();
  localStorage_.reset();
  driverStorage_.reset();
}

bool CommandCreater::init() {
  if (scriptHost_) return true;
  try {
    driverStorage_ = CreateCfzAccess(hostModule_, hostValue_);
    if (!driverStorage_ || !driverStorage_->inner()) return false;
    localStorage_ = LocalStorage::create(names_->driverName, names_->printerFolderName, driverStorage_.get());
    if (!localStorage_) return false;
    scriptHost_ = JobScriptHost::create(localStorage_);
    return scriptHost_ && scriptHost_->openLibraries();
  } catch (...) {
    return false;
  }
}

// Each provider is made and added once, so the identity counts on the first call only; later
// commands keep using the one the encrypt module was made with.
void CommandCreater::registerModules(const JobEncryptIdentity& identity) {
  if (!scriptHost_) return;
  if (!standardModules_) {
    standardModules_ = openJobStandardModules();
    scriptHost_->addProvider(standardModules_);
  }
  if (!driverModules_) {
    driverModules_ = ScriptModuleProvider::create(scriptHost_.get(), hostModule_, nullptr, nullptr);
    scriptHost_->addProvider(driverModules_);
  }
  if (!encryptModule_) {
    encryptModule_ =
        EncryptModule::create(hostModule_, AnsiToWide(identity.loginUserName), AnsiToWide(identity.driverKey));
    scriptHost_->addProvider(encryptModule_);
  }
}

std::u16string CommandCreater::scriptName(int32_t event) {
  // Event 8 or -1 gives an empty name, which scriptExists answers with false, so generate reports
  // it like an event without a script.
  if (event < 0 || event >= static_cast<int32_t>(sizeof(kEventScripts) / sizeof(kEventScripts[0]))) return {};
  return kEventScripts[event];
}

bool CommandCreater::scriptExists(int32_t event) {
  const std::u16string name = scriptName(event);
  if (name.empty() || !driverStorage_) return false;
  // Only the driver's own archive counts: a copy in the user's folder never
  // runs in the printing process.
  // The archive is listed once for the job's events.
  if (scripts_.empty())
    for (std::u16string& entry : driverStorage_->list(kScriptFolder)) scripts_.insert(std::move(entry));
  // The listing is compared by full path, for event 0 script/lua/jobcommand/startjob.lua.
  return scripts_.count(std::u16string(kScriptFolder) + u"/" + name) != 0;
}

// The length tells the null results apart: -1 is a failure, 0 means there is nothing to send
// because the script is absent or its text empty. Otherwise it is the byte count without the
// terminator. It stays unwritten when there is no script host or state.
char* CommandCreater::generate(int32_t event, const ScriptSettingsMap& settings, const JobEncryptIdentity& identity,
                               int32_t* length) {
  if (!scriptHost_ || !length || !scriptHost_->state()) return nullptr;
  *length = -1;
  try {
    registerModules(identity);
    if (!scriptExists(event)) {
      *length = 0;
      return nullptr;
    }
    lua_State* L = scriptHost_->state();
    const int top = lua_gettop(L);
    // Puts the stack back on every way out, a throw included, so that results do not pile up over
    // the job's events.
    struct Restore {
      lua_State* L;
      int top;
      ~Restore() { lua_settop(L, top); }
    } restore{L, top};
    if (!luasafe::call(L, clearGenerateBody, 0, 0)) return nullptr;
    if (!scriptHost_->loadModule(kScriptFolder, scriptName(event))) {
      scriptHost_->takeErrorText();
      return nullptr;
    }
    if (!pushSettingsTable(L, settings)) return nullptr;
    if (!luasafe::call(L, callGenerateBody, 1, 1)) return nullptr;
    // Tests the exact type because lua_isstring would also accept a number; a script that returns
    // one has failed.
    if (lua_type(L, -1) != LUA_TSTRING) return nullptr;
    size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    // Copied because Lua's bytes are sure to live only while the string is on the stack.
    std::string result(bytes, size);
    // The text ends at its first zero byte: AB, zero, C gives AB with length 2, and a leading zero
    // counts as empty.
    result = result.substr(0, result.find('\0'));
    if (result.empty()) {
      *length = 0;
      return nullptr;
    }
    char* text = AllocateCommandText(result.data(), result.size());
    if (!text) return nullptr;
    *length = static_cast<int32_t>(result.size());
    return text;
  } catch (...) {
    return nullptr;
  }
}

void CommandCreater::release(char* command) {
  if (command) FreeCommandText(command);
}
