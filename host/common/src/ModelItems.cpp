#include "ModelItems.h"

#include <cstdlib>

#include "CapsDB.h"
#include "CapsDBSources.h"
#include "CdbRecords.h"
#include "CriticalSection.h"
#include "LangDB.h"
#include "PrinterHandle.h"
#include "tesnav/Paths.h"

namespace {

std::string narrow(const char16_t* text) { return text ? tesnav::utf8FromUtf16(text) : std::string(); }
std::u16string wide(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// The wording's text, or `name` where it has none.
std::u16string labelOr(const char16_t* wording, const std::u16string& name) {
  return wording && *wording ? std::u16string(wording) : name;
}

// What `use` answers of the model items of `printer`, read through its
// graphics module `graphicsModule`; `fallback` when they cannot be read.
template <typename Result, typename Use>
Result withModelItems(const std::string& graphicsModule, HANDLE printer, Result fallback, Use use) {
  if (graphicsModule.empty()) return fallback;
  HMODULE module = LoadLibraryW(tesnav::windowsPath(graphicsModule).c_str());
  if (!module) return fallback;
  Result result = fallback;
  if (std::unique_ptr<ModelItems> items = ModelItems::open(module, printer)) result = use(*items);
  FreeLibrary(module);
  return result;
}

// "a, b, c"
std::string joined(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
  return all;
}

bool wholeNumber(const std::string& text, long& number) {
  if (text.empty()) return false;
  char* end = nullptr;
  number = std::strtol(text.c_str(), &end, 10);
  return end && *end == 0;
}

}  // namespace

std::unique_ptr<ModelItems> ModelItems::open(HMODULE module, HANDLE printer) {
  std::unique_ptr<ModelItems> items(new ModelItems());
  items->lock_ = std::make_unique<CriticalSection>();
  items->printer_ = CreatePrinterHandle(printer);
  if (!items->printer_) return nullptr;
  items->db_ = CreateCapsDB(module, items->lock_.get(), items->printer_.get(), nullptr, 0, nullptr);
  if (!items->db_ || !items->db_->getModelName()) return nullptr;
  items->sources_ = std::make_unique<CapsDBSources>(items->db_.get());
  items->wording_.reset(CreateLangDB(module, items->lock_.get(), items->printer_.get(), items->sources_.get()));
  return items;
}

ModelItems::~ModelItems() {
  wording_.reset();
  sources_.reset();
  db_.reset();
  printer_.reset();
}

std::string ModelItems::refusal(const std::string& item, const std::string& value) {
  const std::u16string name = tesnav::utf16FromUtf8(item);
  CdbItemRecord* record = db_->getItem(name.c_str());
  if (!record) return "the printer's model has no item \"" + item + "\"";
  std::string why;
  const std::string kind = narrow(record->kind);
  if (kind == "pickone") {
    std::vector<std::string> options;
    bool found = false;
    for (auto* o = static_cast<CdbPickOneRecord*>(record->kindRecord); o; o = o->next) {
      options.push_back(narrow(o->name));
      found = found || options.back() == value;
    }
    if (!found) why = "\"" + value + "\" is not an option of \"" + item + "\" (options: " + joined(options) + ")";
  } else if (kind == "string" && record->kindRecord) {
    const auto* s = static_cast<const CdbStringRecord*>(record->kindRecord);
    const size_t length = tesnav::utf16FromUtf8(value).size();
    if (s->maxLength > 0 && length > static_cast<size_t>(s->maxLength))
      why = tesnav::cli::tooLong(item, static_cast<size_t>(s->maxLength), value);
  } else if (kind == "range" && record->kindRecord) {
    const auto* r = static_cast<const CdbRangeRecord*>(record->kindRecord);
    long number = 0;
    if (!wholeNumber(value, number) || number < r->minValue || number > r->maxValue) {
      why = "\"" + value + "\" is not a value of \"" + item + "\" (a whole number from " + std::to_string(r->minValue) +
            " to " + std::to_string(r->maxValue) + ")";
    }
  }
  db_->releaseItem(record);
  return why;
}

std::string ModelItems::defaultValue(const std::string& item) {
  const std::u16string name = tesnav::utf16FromUtf8(item);
  CdbItemRecord* record = db_->getItem(name.c_str());
  if (!record) return std::string();
  const std::string value = narrow(record->defaultValue);
  db_->releaseItem(record);
  return value;
}

std::vector<ModelItem> ModelItems::items() {
  std::vector<ModelItem> all;
  for (CdbNameRecord* list : {db_->getFeatureNameList(), db_->getOptionNameList()}) {
    for (const CdbNameRecord* n = list; n; n = n->next) {
      const std::u16string name = wide(n->text);
      if (name.empty()) continue;
      ModelItem item;
      item.named = {name, labelOr(wording_ ? wording_->getWording(name.c_str(), 0) : nullptr, name)};
      if (CdbItemRecord* record = db_->getItem(name.c_str())) {
        if (wide(record->kind) == u"pickone") {
          for (auto* o = static_cast<CdbPickOneRecord*>(record->kindRecord); o; o = o->next) {
            const std::u16string option = wide(o->name);
            const char16_t* text = wording_ ? wording_->getOptionWording(name.c_str(), option.c_str(), 0) : nullptr;
            item.options.push_back({option, labelOr(text, option)});
          }
        }
        db_->releaseItem(record);
      }
      all.push_back(std::move(item));
    }
  }
  return all;
}

std::vector<ModelItem> ModelItemsOf(const std::string& graphicsModule, HANDLE printer) {
  return withModelItems(graphicsModule, printer, std::vector<ModelItem>(),
                        [](ModelItems& items) { return items.items(); });
}

std::string RefusedSetting(const std::string& graphicsModule, HANDLE printer,
                           const std::vector<std::pair<std::string, std::string>>& changes) {
  if (changes.empty()) return std::string();
  return withModelItems(graphicsModule, printer, std::string(), [&](ModelItems& items) {
    for (const auto& change : changes) {
      std::string why = items.refusal(change.first, change.second);
      if (!why.empty()) return why;
    }
    return std::string();
  });
}

Json::Value ChosenPreferences(const std::string& graphicsModule, HANDLE printer, const Json::Value& chosen,
                              const Json::Value& asked) {
  return withModelItems(graphicsModule, printer, Json::Value(Json::objectValue), [&](ModelItems& items) {
    Json::Value preferences(Json::objectValue);
    for (const auto& name : chosen.getMemberNames()) {
      if (asked.isMember(name) || !chosen[name].isString()) continue;
      const std::string fallback = items.defaultValue(name);
      if (!fallback.empty() && chosen[name].asString() != fallback) preferences[name] = chosen[name];
    }
    return preferences;
  });
}
