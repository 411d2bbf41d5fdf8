#include "ModelItems.h"

#include <cstdlib>

#include "CapsDB.h"
#include "CdbRecords.h"
#include "CriticalSection.h"
#include "PrinterHandle.h"
#include "tesnav/Paths.h"

namespace {

std::string narrow(const char16_t* text) { return text ? tesnav::utf8FromUtf16(text) : std::string(); }

// "a, b, c"
std::string joined(const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
    return all;
}

bool wholeNumber(const std::string& text, long& number)
{
    if (text.empty()) return false;
    char* end = nullptr;
    number = std::strtol(text.c_str(), &end, 10);
    return end && *end == 0;
}

}  // namespace

std::unique_ptr<ModelItems> ModelItems::open(HMODULE module, HANDLE printer)
{
    std::unique_ptr<ModelItems> items(new ModelItems());
    items->lock_ = std::make_unique<CriticalSection>();
    items->printer_ = CreatePrinterHandle(printer);
    if (!items->printer_) return nullptr;
    items->db_ = CreateCapsDB(module, items->lock_.get(), items->printer_.get(), nullptr, 0, nullptr);
    if (!items->db_ || !items->db_->getModelName()) return nullptr;
    return items;
}

ModelItems::~ModelItems()
{
    db_.reset();
    printer_.reset();
}

std::string ModelItems::refusal(const std::string& item, const std::string& value)
{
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
    } else if (kind == "range" && record->kindRecord) {
        const auto* r = static_cast<const CdbRangeRecord*>(record->kindRecord);
        long number = 0;
        if (!wholeNumber(value, number) || number < r->minValue || number > r->maxValue) {
            why = "\"" + value + "\" is not a value of \"" + item + "\" (a whole number from " +
                  std::to_string(r->minValue) + " to " + std::to_string(r->maxValue) + ")";
        }
    }
    db_->releaseItem(record);
    return why;
}

std::string ModelItems::defaultValue(const std::string& item)
{
    const std::u16string name = tesnav::utf16FromUtf8(item);
    CdbItemRecord* record = db_->getItem(name.c_str());
    if (!record) return std::string();
    const std::string value = narrow(record->defaultValue);
    db_->releaseItem(record);
    return value;
}

std::string RefusedSetting(const std::string& driverFolder, HANDLE printer,
                           const std::vector<std::pair<std::string, std::string>>& changes)
{
    if (changes.empty()) return std::string();
    HMODULE module = LoadLibraryW(tesnav::windowsPath(driverFolder + "/tesnavgr.dll").c_str());
    if (!module) return std::string();
    std::string why;
    if (std::unique_ptr<ModelItems> items = ModelItems::open(module, printer)) {
        for (const auto& change : changes) {
            why = items->refusal(change.first, change.second);
            if (!why.empty()) break;
        }
    }
    FreeLibrary(module);
    return why;
}

Json::Value ChosenPreferences(const std::string& driverFolder, HANDLE printer, const Json::Value& chosen,
                              const Json::Value& asked)
{
    Json::Value preferences(Json::objectValue);
    HMODULE module = LoadLibraryW(tesnav::windowsPath(driverFolder + "/tesnavgr.dll").c_str());
    if (!module) return preferences;
    if (std::unique_ptr<ModelItems> items = ModelItems::open(module, printer)) {
        for (const auto& name : chosen.getMemberNames()) {
            if (asked.isMember(name) || !chosen[name].isString()) continue;
            const std::string fallback = items->defaultValue(name);
            if (!fallback.empty() && chosen[name].asString() != fallback) preferences[name] = chosen[name];
        }
    }
    FreeLibrary(module);
    return preferences;
}
