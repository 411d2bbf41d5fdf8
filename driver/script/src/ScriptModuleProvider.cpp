/*
 * Offers Lua scripts functions for loading other modules, choosing a root folder, asking for
 * printer driver data and using a document storage. open and loadModule build the Lua tables and
 * bind the functions to a pointer that their bodies fetch back as upvalue 1: this provider, or the
 * environment's storage slot for the storage functions. Bodies return the number of Lua results,
 * or kRaiseScriptError once a failure is set. require asks the environment's providers first and
 * then searches folders for a script file.
 */
#include "ScriptModuleProvider.h"

#include <algorithm>
#include <map>

#include "LocalStorage.h"
#include "LuaCallFrame.h"
#include "LuaEnv.h"
#include "LuaProtected.h"
#include "LuaTableBuilder.h"
#include "LuabindType.h"
#include "MakeShared.h"
#include "PathUtil.h"
#include "ResourceUri.h"
#include "SpoolerScriptDriverInfo.h"
#include "StorageBridge.h"
#include "StringUtil.h"
#include "UriValues.h"
#include "ModuleConfig.h"

namespace {

// Valid only for functions whose table was opened with this as the second argument of openTable;
// the storage functions carry another type there and go through storageOf.
ScriptModuleProvider* providerOf(lua_State* L) {
  LuaArgFrame up(L, LuaArgFrame::Upvalues);
  up.fetch(1);
  return static_cast<ScriptModuleProvider*>(up.firstUserdata());
}

// --- Tesk ------------------------------------------------------------------

int requireBody(lua_State* L, ScriptFailure& failure) {
  ScriptModuleProvider* provider = providerOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(1);
  // A missing or non-string name raises a Lua error, while a module that fails to load only makes
  // the call return false.
  if (!provider || !args.isString(0)) {
    failure.set("Cannot get LuaEnv or module_name");
    return kRaiseScriptError;
  }
  bool ok = provider->require(args.string(0));
  LuaArgFrame results(L);
  results.pushBoolean(ok);
  return results.pushAll();
}

int setRootBody(lua_State* L, ScriptFailure&) {
  ScriptModuleProvider* provider = providerOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(1);
  // Anything but a string is ignored and leaves the root as it was.
  if (provider && args.isString(0)) provider->setRoot(AnsiToWide(args.string(0)));
  return 0;
}

// --- Tesk.PrinterDriver ----------------------------------------------------

ScriptDriverInfo* driverInfoOf(lua_State* L, ScriptModuleProvider** provider = nullptr) {
  ScriptModuleProvider* owner = providerOf(L);
  if (provider) *provider = owner;
  return owner ? owner->driverInfo().get() : nullptr;
}

// Empty text returns no value at all, which a script sees as nil in an assignment, instead of an
// empty string.
int pushTextOrNothing(lua_State* L, const std::u16string& text) {
  std::string ansi = WideToAnsi(text);
  if (ansi.empty()) return 0;
  LuaArgFrame results(L);
  results.pushString(ansi.c_str());
  return results.pushAll();
}

int driverNameBody(lua_State* L, ScriptFailure&) {
  ScriptDriverInfo* info = driverInfoOf(L);
  return info ? pushTextOrNothing(L, info->driverName()) : 0;
}

int printerNameBody(lua_State* L, ScriptFailure&) {
  ScriptDriverInfo* info = driverInfoOf(L);
  return info ? pushTextOrNothing(L, info->printerName()) : 0;
}

int getPrinterDataBody(lua_State* L, ScriptFailure& failure) {
  ScriptDriverInfo* info = driverInfoOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(2);
  std::u16string scope, name;
  // One argument is the name alone, with an empty scope; with two, the scope comes first.
  if (args.count() == 2) {
    scope = wideArgument(args, 0);
    name = wideArgument(args, 1);
  } else if (args.count() == 1) {
    name = wideArgument(args, 0);
  }
  PrinterDataValue value;
  if (info) value = info->readValue(name, scope);
  // A list returns early because its table is already on the Lua stack and is counted by the 1
  // returned here. The builder's failure has to be taken before that, or a half-built table could
  // reach the script.
  if (value.kind == PrinterDataValue::List) {
    LuaTableBuilder root(L);
    LuaTableBuilder& table = root.openTable(nullptr, nullptr);
    for (const std::u16string& text : value.list) table.setString(nullptr, WideToAnsi(text).c_str());
    table.closeTable();
    if (root.takeFailure(failure)) return kRaiseScriptError;
    return 1;
  }
  LuaArgFrame results(L);
  if (value.kind == PrinterDataValue::Number)
    results.pushNumber(value.number);
  else if (value.kind == PrinterDataValue::Text)
    results.pushString(WideToAnsi(value.text).c_str());
  else
    results.pushNil();
  return results.pushAll();
}

int modulePathBody(lua_State* L, ScriptFailure&) {
  ScriptModuleProvider* provider = providerOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(2);
  std::u16string section = wideArgument(args, 0);
  std::u16string key = wideArgument(args, 1);
  if (!provider) return 0;
  std::u16string path;
  // Scripts pass the section first, while this call takes the key first.
  path = GetModuleConfigPath(provider->moduleInstance(), key.c_str(), section.c_str());
  return pushTextOrNothing(L, path);
}

// Version-resource strings under the script's keys, in key order.
const std::map<std::string, std::u16string>& versionKeys() {
  static const std::map<std::string, std::u16string> keys = {
      {"comments", u"Comments"},
      {"internal_name", u"InternalName"},
      {"product_name", u"ProductName"},
      {"company_name", u"CompanyName"},
      {"legal_copyright", u"LegalCopyright"},
      {"product_version", u"ProductVersion"},
      {"file_description", u"FileDescription"},
      {"legal_trademarks", u"LegalTrademarks"},
      {"private_build", u"PrivateBuild"},
      {"file_version", u"FileVersion"},
      {"original_filename", u"OriginalFilename"},
      {"special_build", u"SpecialBuild"},
  };
  return keys;
}

// Builds one nested table per driver file, keyed by the file name as driverFiles gave it. The
// builder calls are not checked one by one; takeFailure at the end reports for all of them.
int configurationBody(lua_State* L, ScriptFailure& failure) {
  ScriptDriverInfo* info = driverInfoOf(L);
  if (!info) return 0;
  std::vector<std::u16string> files;
  if (!info->driverFiles(files)) return 0;
  LuaTableBuilder root(L);
  LuaTableBuilder& result = root.openTable(nullptr, nullptr);
  for (const std::u16string& file : files) {
    LuaTableBuilder& entry = result.openTable(WideToAnsi(file).c_str(), nullptr);
    // A file without version information still gets its entry, with only the date in it.
    if (std::unique_ptr<FileVersionInfo> version = info->fileVersion(file)) {
      for (const auto& key : versionKeys())
        entry.setString(key.first.c_str(), WideToAnsi(version->getString(key.second)).c_str());
    }
    entry.setString("date", WideToAnsi(FormatDateTime(storage_bridge::getTime(file))).c_str());
    entry.closeTable();
  }
  result.closeTable();
  if (root.takeFailure(failure)) return kRaiseScriptError;
  return 1;
}

// --- Tesk.LocalStorage -----------------------------------------------------

std::shared_ptr<LocalStorage> storageOf(lua_State* L) {
  LuaArgFrame up(L, LuaArgFrame::Upvalues);
  up.fetch(1);
  // The upvalue is the address of a shared pointer, not of a storage. Reading it on each call
  // picks up whatever storage the slot holds now, and the local copy keeps that storage alive
  // while it is asked.
  auto* slot = static_cast<std::shared_ptr<ScriptStorage>*>(up.firstUserdata());
  if (!slot) return nullptr;
  std::shared_ptr<ScriptStorage> storage = *slot;
  return storage ? storage->localStorage() : nullptr;
}

// pathIndex 0 means no path, since argument 0 is the URI itself. The path "a.b" appends
// "?path=.a.b".
std::u16string uriWithPath(const LuaArgFrame& args, int pathIndex) {
  std::u16string uri = wideArgument(args, 0);
  if (pathIndex > 0) uri += u"?path=." + wideArgument(args, pathIndex);
  return uri;
}

int getBody(lua_State* L, ScriptFailure&) {
  std::shared_ptr<LocalStorage> storage = storageOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(0);
  if (args.count() == 0) return 0;
  std::u16string uri = uriWithPath(args, args.count() >= 2 ? 1 : 0);
  if (!ResourceUriResolver::isResourceUri(uri)) return 0;
  LuaArgFrame results(L);
  // The stored type picks the reader: 1 is a number, 2 text, 3 a boolean. Any other type returns
  // no value, as does a call without arguments.
  switch (ResourceUriResolver(storage).getValueType(uri)) {
    case 1:
      results.pushNumber(readIntByUri(storage.get(), uri));
      break;
    case 2:
      results.pushString(WideToAnsi(readTextByUri(storage.get(), uri)).c_str());
      break;
    case 3:
      results.pushBoolean(readBoolByUri(storage.get(), uri));
      break;
    default:
      return 0;
  }
  return results.pushAll();
}

int setBody(lua_State* L, ScriptFailure&) {
  std::shared_ptr<LocalStorage> storage = storageOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(0);
  bool result = false;
  if (args.count() >= 2) {
    // Two arguments are URI and value; three are URI, path and value. Arguments past the third are
    // ignored.
    int valueIndex = args.count() >= 3 ? 2 : 1;
    std::u16string uri = uriWithPath(args, args.count() >= 3 ? 1 : 0);
    if (ResourceUriResolver::isResourceUri(uri)) {
      // True only when the value was stored: a "layout:" URI, one without
      // a path or a path the document cannot take answers false.
      const LuaValueSlot& value = args.slot(valueIndex);
      switch (value.kind) {
        case LuaValueSlot::Boolean:
          result = writeBoolByUri(storage.get(), uri, value.value.boolean);
          break;
        case LuaValueSlot::Number:
          result = writeIntByUri(storage.get(), uri, ScriptTruncate32(value.value.number));
          break;
        case LuaValueSlot::String:
          result = writeStorageByUri(storage.get(), uri, wideArgument(args, valueIndex));
          break;
        default:
          break;
      }
    }
  }
  LuaArgFrame results(L);
  results.pushBoolean(result);
  return results.pushAll();
}

int serializeBody(lua_State* L, ScriptFailure&) {
  std::shared_ptr<LocalStorage> storage = storageOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(0);
  bool result = false;
  if (args.count() > 0 && storage) {
    std::u16string uri = wideArgument(args, 0);
    if (ResourceUriResolver::isResourceUri(uri)) {
      LocalUriParts parts = ResourceUriResolver::splitLocalUri(uri);
      // False when the document exists nowhere or could not be written;
      // its changes then stay in the cache, unsaved.
      if (!parts.section.empty() && !parts.name.empty())
        result = storage->saveDocument(parts.section, parts.name, true);
    }
  }
  LuaArgFrame results(L);
  results.pushBoolean(result);
  return results.pushAll();
}

}  // namespace

std::shared_ptr<ScriptModuleProvider> ScriptModuleProvider::create(LuaEnv* environment, HMODULE moduleInstance,
                                                                   PrinterHandle* printer, CriticalSection* lock) {
  return makeShared(new ScriptModuleProvider(environment, moduleInstance, printer, lock));
}

ScriptModuleProvider::ScriptModuleProvider(LuaEnv* environment, HMODULE moduleInstance, PrinterHandle* printer,
                                           CriticalSection* lock)
    : environment_(environment), moduleInstance_(moduleInstance), printer_(printer), lock_(lock) {
  moduleNames_ = {"Tesk.PrinterDriver", "Tesk.LocalStorage"};
  // Tried in this order. An entry is joined to root_ as plain text, so it ends in a backslash or
  // is empty; one that starts with a dot is taken from the current module's folder instead.
  searchFolders_ = {u"script\\lua\\lib\\", u"script\\lua\\", u"", u".\\"};
  driverInfoFactory_ = CreateSpoolerScriptDriverInfo;
}

ScriptModuleProvider::~ScriptModuleProvider() = default;

void ScriptModuleProvider::open(lua_State* L) {
  LuaTableBuilder root(L);
  root.openTable("Tesk", this)
      .setFunction("require", luaNativeEntry<requireBody>)
      .setFunction("set_root", luaNativeEntry<setRootBody>)
      .closeTable();
  raiseOnFailure(root);
}

// Returns false for a name it does not serve, and also for Tesk.PrinterDriver when the lock, the
// module instance or the printer is missing.
bool ScriptModuleProvider::loadModule(lua_State* L, const std::string& name) {
  if (name == "Tesk.PrinterDriver" && lock_ && moduleInstance_ && printer_) {
    // Made on first use and kept, so later loads share one object and driverInfoOf can hand out a
    // bare pointer to it.
    if (!driverInfo_ && driverInfoFactory_) driverInfo_ = driverInfoFactory_(lock_, moduleInstance_, printer_);
    if (!driverInfo_) return false;
    LuaTableBuilder root(L);
    root.openTable("Tesk", nullptr)
        .openTable("PrinterDriver", this)
        .setFunction("driver_name", luaNativeEntry<driverNameBody>)
        .setFunction("printer_name", luaNativeEntry<printerNameBody>)
        .setFunction("get_printer_data", luaNativeEntry<getPrinterDataBody>)
        .setFunction("module_path", luaNativeEntry<modulePathBody>)
        .setFunction("configuration", luaNativeEntry<configurationBody>)
        .closeTable()
        .closeTable();
    return raiseOnFailure(root);
  }
  // These functions get the storage slot as their upvalue in place of this; storageOf casts to
  // that exact type.
  if (name == "Tesk.LocalStorage" && environment_) {
    LuaTableBuilder root(L);
    root.openTable("Tesk", nullptr)
        .openTable("LocalStorage", environment_->storageSlot())
        .setFunction("get", luaNativeEntry<getBody>)
        .setFunction("set", luaNativeEntry<setBody>)
        .setFunction("serialize", luaNativeEntry<serializeBody>)
        .closeTable()
        .closeTable();
    return raiseOnFailure(root);
  }
  return false;
}

// Forgetting the names makes a later require load the modules again.
void ScriptModuleProvider::close() { loaded_.clear(); }

void ScriptModuleProvider::setRoot(const std::u16string& path) {
  // The trailing backslash is needed because require appends folder names to root_ without a
  // separator.
  std::u16string normal = EnsureTrailingChar(NormalizeSeparators(path, u'\\'), u'\\');
  std::u16string folder = environment_ ? NormalizeSeparators(environment_->currentModule().first, u'\\') : u"";
  root_ = ResolveRelativePath(folder, normal);
}

// A new folder goes to the end, so it is searched after those already listed; a repeat is dropped
// and the first keeps its place.
void ScriptModuleProvider::addSearchFolder(const std::u16string& folder) {
  if (std::find(searchFolders_.begin(), searchFolders_.end(), folder) == searchFolders_.end())
    searchFolders_.push_back(folder);
}

// loaded_ is compared with the name exactly as written and takes it only after a successful load,
// so a failed module can be tried again.
bool ScriptModuleProvider::require(const std::string& name) {
  if (std::find(loaded_.begin(), loaded_.end(), name) != loaded_.end()) return true;
  if (!environment_) return false;
  if (environment_->loadProviderModule(name)) {
    loaded_.push_back(name);
    return true;
  }
  std::u16string wide = AnsiToWide(name);
  // The suffix is added after the dots are replaced, or its own dot would become a separator too.
  // "a.b" turns into "a\b.lua", which is then split into a folder part and a file name.
  FolderAndName split = SplitFolderAndName(ReplaceAll(wide, u".", u"\\") + u".lua");
  // Read once before the loop, so the dot folders are resolved against the module that was current
  // when require was called.
  std::u16string current = NormalizeSeparators(environment_->currentModule().first, u'\\');
  for (const std::u16string& folder : searchFolders_) {
    std::u16string base = !folder.empty() && folder[0] == u'.' ? ResolveRelativePath(current, folder) : root_ + folder;
    if (environment_->loadModule(base + split.folder, split.name)) {
      loaded_.push_back(name);
      return true;
    }
    // Each miss drops one error, so failed tries do not pile up ahead of the final message.
    environment_->dropErrors(1);
  }
  environment_->queueError(u"Module cannot be loaderd : " + wide);
  return false;
}
