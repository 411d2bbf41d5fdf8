/*
 * Makes the metadata databases available to scripts as the modules Tesk.CapsDB, Tesk.LangDB and
 * Tesk.PaperDB. For the last two, loadModule builds a table whose functions carry the database
 * pointer as an upvalue, and the native bodies fetch it again on each call. Tesk.CapsDB goes
 * through an adapter that turns the database's lists and buffers into C++ values. The pointers are
 * plain ones, so the databases must outlive the scripts that use them.
 */
#include "MetadataModuleProvider.h"

#include <cmath>
#include <cstdint>

#include "CapsDBIF.h"
#include "LangDB.h"
#include "LuaCallFrame.h"
#include "LuaProtected.h"
#include "LuaTableBuilder.h"
#include "MetaDataIF.h"
#include "PaperDB.h"
#include "StringUtil.h"

namespace {

std::vector<std::u16string> namesOf(const CdbNameRecord* list) {
  std::vector<std::u16string> names;
  // A null text becomes an empty name, so the positions in the list are kept.
  for (const CdbNameRecord* entry = list; entry; entry = entry->next) names.push_back(entry->text ? entry->text : u"");
  return names;
}

template <typename T>
T* upvalueOf(lua_State* L) {
  LuaArgFrame up(L, LuaArgFrame::Upvalues);
  up.fetch(1);
  // The cast is unchecked: T must be the type of the object given to openTable for the table that
  // holds the function.
  return static_cast<T*>(up.firstUserdata());
}

int pushAnsiOrNothing(lua_State* L, const char16_t* text) {
  if (!text) return 0;
  const std::string bytes = WideToAnsi(text);
  // Null and empty texts both give no result at all, which a script sees as nil when it assigns
  // the call.
  if (bytes.empty()) return 0;
  LuaArgFrame results(L);
  results.pushString(bytes.c_str());
  return results.pushAll();
}

// --- Tesk.LangDB -------------------------------------------------------------

int languageBody(lua_State* L, ScriptFailure&) {
  LangDB* wordings = upvalueOf<LangDB>(L);
  return wordings ? pushAnsiOrNothing(L, wordings->getLanguage()) : 0;
}

int wordingBody(lua_State* L, ScriptFailure&) {
  LangDB* wordings = upvalueOf<LangDB>(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(1);
  if (!wordings || !args.isString(0)) return 0;
  const std::u16string key = wideArgument(args, 0);
  return pushAnsiOrNothing(L, wordings->getWording(key.c_str(), 0));
}

// --- Tesk.PaperDB ------------------------------------------------------------

int16_t resolutionArgument(const LuaCallFrame& args) {
  if (args.count() <= 2 || !args.isNumber(2)) return 0;
  const double value = std::trunc(args.slot(2).value.number);
  // Written so that NaN fails too. The cast below then keeps the low 16 bits: 65836 becomes 300.
  if (!(value >= INT32_MIN && value <= INT32_MAX)) return 0;
  return static_cast<int16_t>(static_cast<int32_t>(value));
}

int paperBody(lua_State* L, ScriptFailure& failure) {
  PaperDB* papers = upvalueOf<PaperDB>(L);
  if (!papers) return 0;
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(0);
  if (!args.isString(0) || !args.isString(1)) return 0;
  const std::u16string name = wideArgument(args, 0);
  const int32_t unit = PaperDBScriptModule::unitCode(args.string(1));
  const int16_t resolution = resolutionArgument(args);
  int32_t size[2], printable[2], offset[2];
  // All three lookups must succeed, so a script never gets a table with only some of the sizes.
  if (!papers->getPaperSizeByName(size, name.c_str(), unit, resolution) ||
      !papers->getPrintableSizeByName(printable, name.c_str(), unit, resolution) ||
      !papers->getOffsetByName(offset, name.c_str(), unit, resolution))
    return 0;
  LuaTableBuilder root(L);
  // The root has no name, so closeTable leaves the table on the stack as the one result returned
  // below.
  root.openTable(nullptr, nullptr)
      .setNumber("width", size[0])
      .setNumber("height", size[1])
      .setNumber("page_width", printable[0])
      .setNumber("page_height", printable[1])
      .setNumber("offset_x", offset[0])
      .setNumber("offset_y", offset[1])
      .closeTable();
  if (root.takeFailure(failure)) return kRaiseScriptError;
  return 1;
}

}  // namespace

std::vector<std::u16string> MetadataCapsDBSource::featureNames() {
  return caps_ ? namesOf(caps_->getFeatureNameList()) : std::vector<std::u16string>();
}

std::vector<std::u16string> MetadataCapsDBSource::optionNames() {
  return caps_ ? namesOf(caps_->getOptionNameList()) : std::vector<std::u16string>();
}

std::shared_ptr<const CdbItemRecord> MetadataCapsDBSource::item(const std::u16string& name) {
  if (!caps_) return nullptr;
  CdbItemRecord* record = caps_->getItem(name.c_str());
  if (!record) return nullptr;
  CapsDBIF* caps = caps_;
  // The deleter holds the database pointer and not this adapter, so a record may outlive the
  // adapter but not the database.
  return std::shared_ptr<const CdbItemRecord>(
      record, [caps](const CdbItemRecord* r) { caps->releaseList(const_cast<CdbItemRecord*>(r)); });
}

std::u16string MetadataCapsDBSource::currentValue(const std::u16string& name) {
  if (!caps_) return {};
  char16_t* text = caps_->getItemCurrentValue(name.c_str());
  // Copied first, because the buffer goes back to the database on the next line.
  std::u16string value = text ? text : u"";
  caps_->releaseStream(text);
  return value;
}

bool MetadataCapsDBSource::setValue(const std::u16string& name, const std::u16string& value) {
  return caps_ && caps_->setItemCurrentValue(name.c_str(), value.c_str(), 0);
}

std::u16string MetadataCapsDBSource::modelName() {
  const char16_t* name = caps_ ? caps_->getModelName() : nullptr;
  return name ? name : u"";
}

bool MetadataModuleProvider::loadModule(lua_State* L, const std::string& name) {
  if (!metaData_) return false;
  if (name == "Tesk.CapsDB") {
    CapsDBIF* caps = metaData_->getCapsDB(0);
    if (!caps) return false;
    // The member keeps the adapter alive after this call, since publish gets only a plain pointer.
    caps_ = std::make_unique<MetadataCapsDBSource>(caps);
    CapsDBScriptModule::publish(L, caps_.get());
    return true;
  }
  if (name == "Tesk.LangDB") {
    LangDB* wordings = metaData_->getLangDB(0);
    if (!wordings) return false;
    LuaTableBuilder root(L);
    // An existing Tesk table is reused, so loading one module keeps those already in it.
    root.openTable("Tesk", nullptr)
        .openTable("LangDB", wordings)
        .setFunction("language", luaNativeEntry<languageBody>)
        .setFunction("get", luaNativeEntry<wordingBody>)
        .closeTable()
        .closeTable();
    return raiseOnFailure(root);
  }
  if (name == "Tesk.PaperDB") {
    PaperDB* papers = metaData_->getPaperDB();
    if (!papers) return false;
    LuaTableBuilder root(L);
    root.openTable("Tesk", nullptr)
        .openTable("PaperDB", papers)
        .setFunction("get", luaNativeEntry<paperBody>)
        .closeTable()
        .closeTable();
    // Throws if any step of the building failed, so the result here can only be true.
    return raiseOnFailure(root);
  }
  return false;
}

namespace PaperDBScriptModule {

int32_t unitCode(const std::string& unit) {
  if (unit == "inch") return 1;
  if (unit == "pixel") return 2;
  // Other texts, including "Inch" with a capital, end up here.
  return 0;
}

}  // namespace PaperDBScriptModule
