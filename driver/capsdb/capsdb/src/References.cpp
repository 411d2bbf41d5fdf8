/*
 * Turns reference texts that start a keyword with @ into lists of item names or values, using the
 * current values in an item table. Text without a known keyword comes back unchanged as a
 * one-entry list. Names and values are expanded separately, and a third function reports which
 * items a reference may look at. The measurement system comes from a replaceable query held in one
 * static object, or else from the Windows user locale.
 */
#include "References.h"

#include <windows.h>

#include <cstring>

#include "ItemTable.h"
#include "StringUtil.h"

namespace capsdb {

namespace {

MeasureQuery& measureQuery() {
  // Built on the first call, so a query can be set even while other static objects are still being
  // initialised.
  static MeasureQuery query;
  return query;
}

TextListPtr newList() { return makeShared<TextList>(); }

TextListPtr single(const Text& text) {
  auto list = newList();
  list->push_back(text);
  return list;
}

bool isOn(ItemTable* table, const Text& name) {
  // A null table or an unknown item counts as off.
  CapsItem* item = table ? table->find(name) : nullptr;
  return item && item->getCurrentValue() == u"on";
}

TextListPtr documentBodyList(ItemTable* table, const Text& suffix) {
  auto list = newList();
  // With slipsheet on, the body is described by two names instead of one: for the suffix
  // _inputtray, transparency_inputtray and slipsheet_inputtray replace standardpages_inputtray.
  if (isOn(table, u"slipsheet")) {
    list->push_back(u"transparency" + suffix);
    list->push_back(u"slipsheet" + suffix);
  } else {
    list->push_back(u"standardpages" + suffix);
  }
  return list;
}

TextListPtr allPagesList(ItemTable* table, const Text& suffix) {
  auto list = documentBodyList(table, suffix);
  if (isOn(table, u"frontcover")) list->push_back(u"frontcover" + suffix);
  if (isOn(table, u"backcover")) list->push_back(u"backcover" + suffix);
  // This entry keeps its @, so with _inputtray it becomes @chapterpages_inputtray, which
  // expandValues can resolve through chapterTrays.
  if (isOn(table, u"chapterpages")) list->push_back(u"@chapterpages" + suffix);
  return list;
}

// "@measure:metric,us"
TextListPtr measureChoice(const Text& text) {
  auto list = newList();
  std::string answer = queryMeasureSystem();
  if (answer.empty()) return list;
  // For "@measure:metric,us" the answer "0" picks "metric" and any other non-empty answer picks
  // "us". With no answer the list stays empty.
  size_t colon = text.find(u':');
  size_t comma = colon == Text::npos ? text.find(u',') : text.find(u',', colon + 1);
  if (answer == "0") {
    if (colon == Text::npos)
      list->push_back(Text());
    else
      list->push_back(text.substr(colon + 1, comma == Text::npos ? Text::npos : comma - colon - 1));
  } else {
    list->push_back(comma == Text::npos ? Text() : text.substr(comma + 1));
  }
  return list;
}

Text afterColon(const Text& text) {
  size_t colon = text.find(u':');
  return colon == Text::npos ? text : text.substr(colon + 1);
}

TextListPtr chapterTrays(ItemTable* table) {
  auto list = newList();
  CapsItem* item = table ? table->find(u"chapterpages_setting") : nullptr;
  if (!item) return list;
  const Text& value = item->getCurrentValue();
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find(u';', start);
    Text row = value.substr(start, end == Text::npos ? Text::npos : end - start);
    size_t first = row.find(u':');
    size_t second = first == Text::npos ? Text::npos : row.find(u':', first + 1);
    // Takes what follows the second colon, so "1:4:tray1;5:9:tray2" gives tray1 and tray2. A row
    // with fewer than two colons still adds an empty text, which keeps list positions in step with
    // the rows.
    list->push_back(second == Text::npos ? Text() : row.substr(second + 1));
    if (end == Text::npos) break;
    start = end + 1;
  }
  return list;
}

// "@base_pickoneelement:item,option"
void splitItemOption(const Text& text, Text& item, Text& option) {
  size_t colon = text.find(u':');
  // Without a colon both outputs keep what the caller put in them; without a comma only the option
  // is empty.
  if (colon == Text::npos) return;
  size_t comma = text.find(u',', colon + 1);
  item = text.substr(colon + 1, comma == Text::npos ? Text::npos : comma - colon - 1);
  option = comma == Text::npos ? Text() : text.substr(comma + 1);
}

}  // namespace

void setMeasureQuery(MeasureQuery query) { measureQuery() = std::move(query); }

std::string queryMeasureSystem() {
  if (measureQuery()) return measureQuery()();
  // Room for one digit and the terminating null, which is all this locale setting needs.
  char answer[2] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, answer, 2) <= 0) return std::string();
  return std::string(answer, strnlen(answer, 2));
}

TextListPtr expandNames(ItemTable* table, const Text& text) {
  if (!containsText(text, u"@")) return single(text);
  if (containsText(text, u"@all_inputtray")) return allPagesList(table, u"_inputtray");
  if (containsText(text, u"@all_mediatype")) return allPagesList(table, u"_mediatype");
  if (containsText(text, u"@documentbody_inputtray")) return documentBodyList(table, u"_inputtray");
  if (containsText(text, u"@documentbody_mediatype")) return documentBodyList(table, u"_mediatype");
  if (containsText(text, u"@measure")) return measureChoice(text);
  return single(text);
}

TextListPtr expandValues(ItemTable* table, const Text& text) {
  if (!containsText(text, u"@")) return single(text);
  if (containsText(text, u"@refitem")) {
    auto list = newList();
    CapsItem* item = table ? table->find(afterColon(text)) : nullptr;
    if (item) list->push_back(item->getCurrentValue());
    return list;
  }
  if (containsText(text, u"@measure")) return measureChoice(text);
  if (containsText(text, u"@chapterpages_inputtray")) return chapterTrays(table);
  if (containsText(text, u"@base_pickoneelement")) {
    if (!table) return newList();
    Text item, option;
    splitItemOption(text, item, option);
    CapsItem* found = table->find(item);
    // An unknown item gives one empty text here, while an unknown @refitem gives an empty list.
    return single(found ? found->getBaseElement(option) : Text());
  }
  return single(text);
}

// Collects the names from both sides of each choice, not just those the current values select,
// because a switch such as slipsheet can change the result later. For "@all_inputtray" that is six
// names ending in _inputtray plus the five switch and setting names.
void referenceDependencies(const Text& text, TextList& names) {
  static const Text kinds[] = {u"_inputtray", u"_mediatype"};
  bool pages = containsText(text, u"@all_") || containsText(text, u"@documentbody_");
  if (pages) {
    for (const Text& s : kinds) {
      if (!containsText(text, s)) continue;
      for (const char16_t* base :
           {u"standardpages", u"transparency", u"slipsheet", u"frontcover", u"backcover", u"chapterpages"})
        names.push_back(Text(base) + s);
    }
    for (const char16_t* base : {u"slipsheet", u"frontcover", u"backcover", u"chapterpages", u"chapterpages_setting"})
      names.push_back(base);
  }
  if (containsText(text, u"@refitem")) names.push_back(afterColon(text));
  if (containsText(text, u"@chapterpages_inputtray")) names.push_back(u"chapterpages_setting");
  if (containsText(text, u"@base_pickoneelement")) {
    Text item, option;
    splitItemOption(text, item, option);
    names.push_back(item);
  }
}

}  // namespace capsdb
