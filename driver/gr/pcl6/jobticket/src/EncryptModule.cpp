/*
 * Offers scripts the function Tesk.Encrypt.encode. loadModule builds the nested tables and binds
 * this object to the function as an upvalue; encodeBody gets it back from there, checks the
 * arguments and calls encode, which picks the translation by mode. The upvalue is a plain pointer,
 * so the module must outlive every script call to the function.
 */
#include "EncryptModule.h"

#include <stdexcept>
#include <vector>

#include "JobCodeClient.h"
#include "LuaCallFrame.h"
#include "LuaProtected.h"
#include "LuaTableBuilder.h"
#include "MakeShared.h"

namespace {

int encodeBody(lua_State* L, ScriptFailure&) {
  LuaArgFrame up(L, LuaArgFrame::Upvalues);
  up.fetch(1);
  const EncryptModule* module = static_cast<const EncryptModule*>(up.firstUserdata());
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(0);
  // Returning 0 hands the script no value instead of an error, so a missing argument, an unknown
  // mode and a failed translation all look alike to it.
  if (!module || args.count() < 2 || !args.isString(0) || !args.isString(1)) return 0;
  std::string output;
  if (!module->encode(args.string(0), args.string(1), output)) return 0;
  // Pushed with its size, since the bytes of modes B and C may hold zeros.
  return luasafe::pushBytes(L, output.data(), output.size()) ? 1 : 0;
}

}  // namespace

std::shared_ptr<EncryptModule> EncryptModule::create(HMODULE hostModule, const std::u16string& loginUserName,
                                                     const std::u16string& driverKey) {
  return makeShared(new EncryptModule(hostModule, loginUserName, driverKey));
}

EncryptModule::EncryptModule(HMODULE hostModule, const std::u16string& loginUserName, const std::u16string& driverKey)
    : hostModule_(hostModule), loginUserName_(loginUserName), driverKey_(driverKey) {
  moduleNames_ = {"Tesk.Encrypt"};
}

void EncryptModule::open(lua_State*) {}

bool EncryptModule::loadModule(lua_State* L, const std::string& name) {
  if (name != "Tesk.Encrypt") return false;
  LuaTableBuilder root(L);
  root.openTable("Tesk", nullptr)
      .openTable("Encrypt", this)
      .setFunction("encode", luaNativeEntry<encodeBody>)
      .closeTable()
      .closeTable();
  // False is kept for names of other modules; a table that could not be built is reported by the
  // throw.
  if (root.failed()) throw std::runtime_error(root.errorText());
  return true;
}

void EncryptModule::close() {}

bool EncryptModule::encode(const std::string& mode, const std::string& text, std::string& output) const {
  // The client, and with it the library, lives for this call only.
  std::unique_ptr<JobCodeClient> client = JobCodeClient::create(hostModule_);
  if (!client) return false;
  std::vector<uint8_t> bytes;
  bool ok = false;
  bool textual = false;
  if (mode == "A" || mode == "a") {
    ok = client->translateA(std::vector<uint8_t>(text.begin(), text.end()), bytes);
    textual = true;
  } else if (mode == "B" || mode == "b") {
    ok = client->translateB(text, bytes);
  } else if (mode == "C" || mode == "c") {
    ok = client->translateC(loginUserName_, text, driverKey_, bytes);
  }
  if (!ok) return false;
  output.assign(bytes.begin(), bytes.end());
  // Without the cut, the zero byte that translateA adds would become part of the script's string.
  if (textual) output = output.substr(0, output.find('\0'));
  return true;
}
