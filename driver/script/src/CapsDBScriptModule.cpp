/*
 * Publishes the table Tesk.CapsDB, whose functions let a Lua script list, read and set the items
 * of a CapsDBScriptSource. publish() ties the source pointer to the functions and each body gets
 * it back through sourceOf(), so the source must outlive them. Arguments are copied out of Lua
 * into a LuaArgFrame; results are pushed from a frame or built as a table. A body that cannot
 * build its table returns kRaiseScriptError with the failure filled in, so its C++ objects are
 * destroyed normally on the way out.
 */
#include "CapsDBScriptModule.h"

#include "LuaCallFrame.h"
#include "LuaProtected.h"
#include "LuaTableBuilder.h"
#include "StringUtil.h"

namespace {

// Reads the first upvalue of the running function. The result is null when that upvalue is no
// light userdata, so the bodies test it before use.
CapsDBScriptSource* sourceOf(lua_State* L) {
  LuaArgFrame up(L, LuaArgFrame::Upvalues);
  up.fetch(1);
  return static_cast<CapsDBScriptSource*>(up.firstUserdata());
}

std::string ansi(const char16_t* text) { return text ? WideToAnsi(text) : std::string(); }

// One string result, or none when the text is empty.
int pushTextOrNothing(lua_State* L, const std::u16string& text) {
  // The test for empty is made on the converted bytes, and the script then receives no value at
  // all rather than "".
  const std::string bytes = WideToAnsi(text);
  if (bytes.empty()) return 0;
  LuaArgFrame results(L);
  results.pushString(bytes.c_str());
  return results.pushAll();
}

int pushNames(lua_State* L, const std::vector<std::u16string>& names, ScriptFailure& failure) {
  LuaTableBuilder root(L);
  LuaTableBuilder& table = root.openTable(nullptr, nullptr);
  for (const std::u16string& name : names) table.setString(nullptr, WideToAnsi(name).c_str());
  table.closeTable();
  if (root.takeFailure(failure)) return kRaiseScriptError;
  return 1;
}

// Adds the fields that depend on the item's kind. The kind text alone decides which record type
// kindRecord is cast to, so the two must agree; any other kind adds nothing.
void addKindFields(LuaTableBuilder& table, const CdbItemRecord& item) {
  if (!item.kindRecord || !item.kind) return;
  const std::u16string kind = item.kind;
  if (kind == u"pickone") {
    LuaTableBuilder& elements = table.openTable("elements", nullptr);
    // The choices form a linked list that ends at a null next; each becomes a subtable under its
    // own name.
    for (auto* e = static_cast<const CdbPickOneRecord*>(item.kindRecord); e; e = e->next) {
      elements.openTable(ansi(e->name).c_str(), nullptr)
          .setBoolean("enabled", e->disabled == 0)
          .setBoolean("locked", e->locked != 0)
          .closeTable();
    }
    elements.closeTable();
  } else if (kind == u"range") {
    auto* range = static_cast<const CdbRangeRecord*>(item.kindRecord);
    table.setNumber("min", range->minValue)
        .setNumber("max", range->maxValue)
        .setNumber("decimalnum", CapsDBScriptModule::decimalPlaces(range->magnification));
  } else if (kind == u"string") {
    auto* text = static_cast<const CdbStringRecord*>(item.kindRecord);
    table.setNumber("min", static_cast<uint32_t>(text->minLength))
        .setNumber("max", static_cast<uint32_t>(text->maxLength))
        .setString("chartype", ansi(text->charType).c_str());
  } else if (kind == u"table") {
    auto* rows = static_cast<const CdbTableRecord*>(item.kindRecord);
    table.setNumber("min", static_cast<uint32_t>(rows->minRows)).setNumber("max", static_cast<uint32_t>(rows->maxRows));
    // Only the part before the first ";" holds column names, parted by ":". For example "a:b;c"
    // lists a and b.
    const std::u16string columns = TruncateAtAnyOf(rows->columns ? rows->columns : u"", u";");
    LuaTableBuilder& list = table.openTable("columns", nullptr);
    for (const std::u16string& column : SplitString(columns, u":", true))
      list.setString(nullptr, WideToAnsi(column).c_str());
    list.closeTable();
  }
}

int featuresBody(lua_State* L, ScriptFailure& failure) {
  CapsDBScriptSource* source = sourceOf(L);
  if (!source || !source->available()) return 0;
  return pushNames(L, source->featureNames(), failure);
}

int optionsBody(lua_State* L, ScriptFailure& failure) {
  CapsDBScriptSource* source = sourceOf(L);
  if (!source || !source->available()) return 0;
  return pushNames(L, source->optionNames(), failure);
}

int getDetailBody(lua_State* L, ScriptFailure& failure) {
  CapsDBScriptSource* source = sourceOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  // fetch() takes values from the top of the stack, so if a script passes extra arguments, the
  // last one is the item name.
  args.fetch(1);
  if (!source || !args.isString(0)) return 0;
  std::shared_ptr<const CdbItemRecord> item = source->item(wideArgument(args, 0));
  if (!item) return 0;
  LuaTableBuilder root(L);
  // The record stores disabled and hidden, while the script sees enabled and visible, hence the
  // comparisons with 0.
  LuaTableBuilder& table = root.openTable(nullptr, nullptr);
  table.setString("current", ansi(item->currentValue).c_str())
      .setString("default", ansi(item->defaultValue).c_str())
      .setString("type", ansi(item->kind).c_str())
      .setBoolean("enabled", item->disabled == 0)
      .setBoolean("visible", item->hidden == 0)
      .setBoolean("locked", item->locked != 0);
  addKindFields(table, *item);
  table.closeTable();
  if (root.takeFailure(failure)) return kRaiseScriptError;
  return 1;
}

int getBody(lua_State* L, ScriptFailure&) {
  CapsDBScriptSource* source = sourceOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(1);
  if (!source || !args.isString(0)) return 0;
  return pushTextOrNothing(L, source->currentValue(wideArgument(args, 0)));
}

int setBody(lua_State* L, ScriptFailure&) {
  CapsDBScriptSource* source = sourceOf(L);
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(2);
  bool result = false;
  // With fewer than two arguments the frame holds fewer slots and the count test fails. The script
  // gets false then, as it does for arguments that are not strings.
  if (source && args.count() == 2 && args.isString(0) && args.isString(1))
    result = source->setValue(wideArgument(args, 0), wideArgument(args, 1));
  LuaArgFrame results(L);
  results.pushBoolean(result);
  return results.pushAll();
}

int modelNameBody(lua_State* L, ScriptFailure&) {
  CapsDBScriptSource* source = sourceOf(L);
  return source ? pushTextOrNothing(L, source->modelName()) : 0;
}

}  // namespace

namespace CapsDBScriptModule {

void publish(lua_State* L, CapsDBScriptSource* source) {
  LuaTableBuilder root(L);
  root.openTable("Tesk", nullptr)
      .openTable("CapsDB", source)
      .setFunction("features", luaNativeEntry<featuresBody>)
      .setFunction("options", luaNativeEntry<optionsBody>)
      .setFunction("get_detail", luaNativeEntry<getDetailBody>)
      .setFunction("get", luaNativeEntry<getBody>)
      .setFunction("set", luaNativeEntry<setBody>)
      .setFunction("model_name", luaNativeEntry<modelNameBody>)
      .closeTable()
      .closeTable();
  // Comes last, once the whole chain has run, because the builder keeps a failure until it is
  // asked for.
  raiseOnFailure(root);
}

// Counts how often the value can be divided by 10 while it is at least 10: 1000 gives 3 and 1
// gives 0. Zero and negative values also give 0.
uint32_t decimalPlaces(int32_t magnification) {
  uint32_t places = 0;
  for (int32_t rest = magnification; rest >= 10; rest /= 10) ++places;
  return places;
}

}  // namespace CapsDBScriptModule
