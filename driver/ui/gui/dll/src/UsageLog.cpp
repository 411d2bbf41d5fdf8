#include "UsageLog.h"

#include <optional>
#include <vector>

#include "CapsDBIF.h"
#include "CompiledRegex.h"
#include "ItemRecord.h"
#include "LocalStorage.h"
#include "MetaDataIF.h"
#include "StoragePathHelpers.h"

namespace {

constexpr char16_t kPickOneKey[] = u".%.%.%.%";
constexpr char16_t kShortcutKey[] = u".%.%.%";

// The names of the list, those with a null text left out.
std::vector<std::u16string> featureNames(CapsDBIF& caps) {
  std::vector<std::u16string> names;
  for (const CdbNameRecord* node = caps.getFeatureNameList(); node; node = node->next)
    if (node->text) names.emplace_back(node->text);
  return names;
}

// Reads the document again from its file, replacing the cached copy, so that
// counts added by other sessions since the cache was filled are kept; an
// empty object when the file is missing or unreadable.
void reloadDocument(LocalStorage& storage, const std::u16string& section, const std::u16string& name) {
  Json::Value fresh;
  if (!storage.parseDocument(fresh, section, LocalStorage::makeFileName(name), {}))
    fresh = Json::Value(Json::objectValue);
  if (Json::Value* cached = storage.getOrInsertDocument(section, name)) *cached = std::move(fresh);
}

// The integer at the path of the cached document (missing objects made).
void writeStorageInt(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                     const std::u16string& keyTemplate, int32_t value, const JsonPathArgs& args) {
  Json::Value* document = storage.getOrInsertDocument(section, name);
  if (!document) return;
  writeStorageValue(*document, keyTemplate, u"", args);
  if (const Json::Value* node = JsonResolve(*document, keyTemplate, args))
    *const_cast<Json::Value*>(node) = Json::Value(value);
}

}  // namespace

UsageLog::UsageLog(MetaDataIF* metadata, std::shared_ptr<LocalStorage> storage, std::u16string section,
                   std::u16string name, std::u16string skipPattern)
    : metadata_(metadata),
      storage_(std::move(storage)),
      section_(std::move(section)),
      name_(std::move(name)),
      skipPattern_(std::move(skipPattern)) {}

UsageLog::~UsageLog() = default;

void UsageLog::run() {
  CapsDBIF* caps = metadata_ ? metadata_->getCapsDB(0) : nullptr;
  if (!caps || !storage_) return;
  reloadDocument(*storage_, section_, name_);
  // The database may know no model name: it is counted under "".
  const char16_t* reportedModel = caps->getModelName();
  const std::u16string model = reportedModel ? reportedModel : u"";

  std::optional<CompiledRegex> skip;
  if (!skipPattern_.empty()) skip.emplace(skipPattern_);
  for (const std::u16string& feature : featureNames(*caps)) {
    if (skip && skip->match(feature)) continue;
    ItemRecord item = fetchItemRecord(caps, feature);
    if (!item || recordText(item->kind) != u"pickone") continue;
    incrementCounter(kPickOneKey, {model, u"pickone", feature, recordText(item->currentValue)});
  }

  const auto [defaultsSection, defaultsName] = storage_->getDefaultsDocument();
  const std::u16string shortcut = readStorageText(*storage_, defaultsSection, defaultsName, u".shortcut_initial");
  incrementCounter(kShortcutKey, {model, u"shortcut", shortcut});
  storage_->saveDocument(section_, name_, false);
}

void UsageLog::incrementCounter(const std::u16string& keyTemplate, const JsonPathArgs& args) {
  const Json::Value* document = storage_->getDocument(section_, name_);
  const int32_t count = document ? JsonGetIntAt(*document, keyTemplate, args) : 0;
  writeStorageInt(*storage_, section_, name_, keyTemplate, count + 1, args);
}
