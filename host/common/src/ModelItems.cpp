/*
 * Holds the items of a printer's model as the JSON array the printer interface answers, and judges
 * settings by it. Opening fills the array and then indexes it by name; the index holds positions,
 * so the array must not be reordered afterwards. Words as a person gives them go through byName
 * first, since refusal compares item and option names exactly.
 */
#include "ModelItems.h"

#include <cstdlib>

#include "PrinterInterface.h"
#include "tesnav/Paths.h"

namespace {

std::u16string wide(const Json::Value& text) { return tesnav::utf16FromUtf8(text.asString()); }

// "a, b, c"
std::string joined(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
  return all;
}

// True when the text is a decimal number to its last character: "12" passes, "12a" and "" do not.
// A number too large for a long still gives true, with the limit of long in its place, so a range
// check has to follow.
bool wholeNumber(const std::string& text, long& number) {
  if (text.empty()) return false;
  char* end = nullptr;
  number = std::strtol(text.c_str(), &end, 10);
  return end && *end == 0;
}

// The name of the option of `item` that `value` names (by its name or its
// label); `value` itself where none does.
std::string optionByName(const ModelItem& item, const std::string& value) {
  const int found = tesnav::cli::findNamed(item.options, tesnav::utf16FromUtf8(value));
  return found < 0 ? value : tesnav::utf8FromUtf16(item.options[size_t(found)].name);
}

}  // namespace

// An entry without "kind" stays out of the index, so find does not know it, though items may still
// list it. Of two entries with the same name, the first is kept.
std::unique_ptr<ModelItems> ModelItems::indexed(std::unique_ptr<ModelItems> items) {
  for (Json::ArrayIndex i = 0; i < items->items_.size(); ++i)
    if (items->items_[i].isMember("kind")) items->byName_.emplace(items->items_[i]["name"].asString(), i);
  return items;
}

// Null when the interface does not give the items, so callers must check before use.
std::unique_ptr<ModelItems> ModelItems::open(const tesnav::host::PrinterInterface& printerInterface, HANDLE printer) {
  std::unique_ptr<ModelItems> items(new ModelItems());
  if (!printerInterface.modelItems(printer, items->items_)) return nullptr;
  return indexed(std::move(items));
}

std::unique_ptr<ModelItems> ModelItems::openNamed(const tesnav::host::PrinterInterface& printerInterface,
                                                  HANDLE printer, const std::vector<std::string>& names) {
  std::unique_ptr<ModelItems> items(new ModelItems());
  if (!printerInterface.namedModelItems(printer, names, items->items_)) return nullptr;
  return indexed(std::move(items));
}

// The pointer leads into the array held here and must not outlive this object.
const Json::Value* ModelItems::find(const std::string& item) const {
  const auto found = byName_.find(item);
  return found == byName_.end() ? nullptr : &items_[found->second];
}

// Empty when the value can be set, otherwise the reason it cannot. A string without "maxLength", a
// range without "min" and a value of another kind are accepted unchecked.
std::string ModelItems::refusal(const std::string& item, const std::string& value) const {
  const Json::Value* described = find(item);
  if (!described)
    return "the printer's model has no item \"" + item +
           "\" (tesnav-sheet --list lists every item by its label and name)";
  const std::string kind = (*described)["kind"].asString();
  if (kind == "pickone") {
    std::vector<std::string> options;
    bool found = false;
    for (const Json::Value& option : (*described)["options"]) {
      // The option's name is compared with its case; a label does not match here.
      options.push_back(option["name"].asString());
      found = found || options.back() == value;
    }
    // The watermark's fonts are the printer's, which only the printing
    // preferences list.
    if (!found && options.empty())
      return "\"" + item + "\" lists its options only in the printing preferences (tesnav-sheet --list shows "
             "them): choose \"" + value + "\" there (tesnav-sheet --set " + item + "=... --save)";
    if (!found) return "\"" + value + "\" is not an option of \"" + item + "\" (options: " + joined(options) + ")";
  } else if (kind == "string" && described->isMember("maxLength")) {
    const int maxLength = (*described)["maxLength"].asInt();
    // The length counts UTF-16 units, not bytes: "é" is two bytes of UTF-8 but one unit. A limit
    // of 0 or less means none.
    if (maxLength > 0 && tesnav::utf16FromUtf8(value).size() > static_cast<size_t>(maxLength))
      return tesnav::cli::tooLong(item, static_cast<size_t>(maxLength), value, (*described)["secret"].asBool());
  } else if (kind == "range" && described->isMember("min")) {
    const long minimum = (*described)["min"].asInt(), maximum = (*described)["max"].asInt();
    long number = 0;
    // Both ends belong to the range: with 1 to 999, "1" and "999" pass, "0" and "1000" are
    // refused.
    if (!wholeNumber(value, number) || number < minimum || number > maximum)
      return "\"" + value + "\" is not a value of \"" + item + "\" (a whole number from " + std::to_string(minimum) +
             " to " + std::to_string(maximum) + ")";
  }
  return std::string();
}

// Turns the words given for an item and its value into their names. An exact item name is tried
// before any label, and what is not found comes back as given, so that refusal can quote it.
std::pair<std::string, std::string> ModelItems::byName(const std::string& item, const std::string& value) const {
  if (find(item)) {
    const std::vector<ModelItem> all = items();
    for (const ModelItem& known : all)
      if (known.named.name == tesnav::utf16FromUtf8(item)) return {item, optionByName(known, value)};
    // The item is indexed but not listed, so there are no options at hand to match the value
    // against.
    return {item, value};
  }
  const std::vector<ModelItem> all = items();
  std::vector<tesnav::cli::Named> names;
  for (const ModelItem& known : all) names.push_back(known.named);
  const int found = tesnav::cli::findNamed(names, tesnav::utf16FromUtf8(item));
  // Also reached when the word fits several items too loosely to choose one.
  if (found < 0) return {item, value};
  return {tesnav::utf8FromUtf16(all[size_t(found)].named.name), optionByName(all[size_t(found)], value)};
}

// An unknown item gives an empty string, just as an empty default does.
std::string ModelItems::defaultValue(const std::string& item) const {
  const Json::Value* described = find(item);
  return described ? (*described)["default"].asString() : std::string();
}

// An entry without a "listed" mark is left out, and options are filled in for "pickone" items
// alone.
std::vector<ModelItem> ModelItems::items() const {
  std::vector<ModelItem> all;
  for (const Json::Value& described : items_) {
    if (!described["listed"].asBool()) continue;
    ModelItem item;
    item.named = {wide(described["name"]), wide(described["label"])};
    item.deviceOption = described["category"].asString() == "option";
    item.secret = described["secret"].asBool();
    if (described["kind"].asString() == "pickone")
      for (const Json::Value& option : described["options"])
        item.options.push_back({wide(option["name"]), wide(option["label"])});
    all.push_back(std::move(item));
  }
  return all;
}

// Stops at the first change refused, in the order given; empty when all pass.
std::string ModelItems::firstRefusal(const std::vector<std::pair<std::string, std::string>>& changes) const {
  for (const auto& change : changes) {
    std::string why = refusal(change.first, change.second);
    if (!why.empty()) return why;
  }
  return std::string();
}

// Gathers the chosen settings that differ from the model's defaults, leaving out those in asked.
// With a default of "1", a chosen "2" is kept and a chosen "1" dropped.
Json::Value ModelItems::chosenPreferences(const Json::Value& chosen, const Json::Value& asked) const {
  Json::Value preferences(Json::objectValue);
  for (const auto& name : chosen.getMemberNames()) {
    if (asked.isMember(name) || !chosen[name].isString()) continue;
    const std::string fallback = defaultValue(name);
    // Without a default there is nothing to differ from, so the setting is dropped.
    if (!fallback.empty() && chosen[name].asString() != fallback) preferences[name] = chosen[name];
  }
  return preferences;
}

// The list is empty both when the items cannot be had and when none is listed.
std::vector<ModelItem> ModelItemsOf(const tesnav::host::PrinterInterface& printerInterface, HANDLE printer) {
  std::unique_ptr<ModelItems> items = ModelItems::open(printerInterface, printer);
  return items ? items->items() : std::vector<ModelItem>();
}
