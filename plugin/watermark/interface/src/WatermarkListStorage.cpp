/*
 * Reads and writes lists of watermarks, each a section with one list file of stems and one JSON
 * file per stem that holds its settings. readAllLists joins the list of the language, or else of
 * the fallback language, with the user's list, which is repaired first. writeUserList replaces the
 * user's list as a whole. lostUserEntries_ follows the stored count of entries that the repair
 * dropped, and noteRestored lowers both.
 */
#include "WatermarkListStorage.h"

#include "FolderTree.h"
#include "LocalStorage.h"
#include "PluginWordings.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "WatermarkListRepair.h"

namespace {

const char16_t kListRoot[] = u"plugin/watermark/list/";
// A stored name_id longer than this is never taken as a file name.
const size_t kLongestStem = 100;

std::u16string entryFile(const std::u16string& stem) { return stem + u".json"; }

// A stored name_id comes from a file of the user's folder: it names a file
// only when it is a plain name that stays inside the list folder.
bool isPlainStem(const std::u16string& stem) {
  // Stricter than isSafeName alone: a dot is refused as well, so the only extension is the one
  // entryFile adds.
  return stem.size() <= kLongestStem && LocalStorage::isSafeName(stem) && stem.find(u'.') == std::u16string::npos;
}

}  // namespace

const char16_t WatermarkListStorage::kUserList[] = u"users";
const char16_t WatermarkListStorage::kListFile[] = u"watermark_settings.json";
const char16_t WatermarkListStorage::kListMember[] = u"factory_watermarks";
const char16_t WatermarkListStorage::kSettingsMember[] = u"settings";

// Use this instead of the constructor, which neither checks the pointers nor calls initialize.
std::shared_ptr<WatermarkListStorage> WatermarkListStorage::create(std::shared_ptr<LocalStorage> storage,
                                                                   std::shared_ptr<PluginWordings> wordings) {
  if (!storage || !wordings) return nullptr;
  auto list = std::make_shared<WatermarkListStorage>(std::move(storage), std::move(wordings));
  list->initialize();
  return list;
}

WatermarkListStorage::WatermarkListStorage(std::shared_ptr<LocalStorage> storage,
                                           std::shared_ptr<PluginWordings> wordings)
    : storage_(std::move(storage)), wordings_(std::move(wordings)) {}

WatermarkListStorage::~WatermarkListStorage() = default;

std::u16string WatermarkListStorage::sectionOf(const std::u16string& listName) { return kListRoot + listName; }

void WatermarkListStorage::readAllLists(WatermarkEntryList& out) {
  out.clear();
  readList(out, wordings_->language());
  // The fallback is read only when the language's own list gave no usable entry; the two are not
  // mixed.
  if (out.empty()) readList(out, wordings_->fallbackLanguage());
  WatermarkEntryList users;
  // Must run before the user list is read, since it may rewrite that list, and before lostCount,
  // since it may raise the count.
  WatermarkListRepair(*storage_, *wordings_).run();
  lostUserEntries_ = WatermarkListRepair::lostCount(*storage_) > 0;
  readList(users, kUserList);
  out.insert(out.end(), users.begin(), users.end());
}

void WatermarkListStorage::readList(WatermarkEntryList& out, const std::u16string& listName) {
  if (listName.empty()) return;
  const std::u16string section = sectionOf(listName);
  for (const std::u16string& stem : readStringListAtPath(*storage_, section, kListFile, u".%", {kListMember})) {
    WatermarkEntry entry;
    readEntry(entry, listName, stem);
    // An entry without a non-empty setting is left out, so the result can be shorter than the list
    // of stems.
    if (!entry.empty()) out.push_back(entry);
  }
}

void WatermarkListStorage::readEntry(WatermarkEntry& out, const std::u16string& listName, const std::u16string& stem) {
  out.clear();
  if (!LocalStorage::isSafeName(stem)) return;
  const std::u16string section = sectionOf(listName);
  const std::u16string file = entryFile(stem);
  for (const std::u16string& key : storage_->getMemberNames(section, file, u".%", {kSettingsMember})) {
    const std::u16string value = readStorageText(*storage_, section, file, u".%.%", {kSettingsMember, key});
    if (!value.empty()) out[key] = value;
  }
}

// Takes one entry off the count. From 3 it stores 2 and the flag stays true; from 1 it stores 0,
// which deletes the record and clears the flag; at 0 nothing is written.
void WatermarkListStorage::noteRestored() {
  const uint32_t lost = WatermarkListRepair::lostCount(*storage_);
  if (lost) WatermarkListRepair::setLostCount(*storage_, lost - 1);
  lostUserEntries_ = lost > 1;
}

void WatermarkListStorage::writeUserList(const WatermarkEntryList& entries) {
  const std::u16string section = sectionOf(kUserList);
  // Clears the folder so that files of removed entries do not linger. The caller must therefore
  // pass the complete list, not just the changed entries.
  DeleteFolderTree(storage_->userFolder() + storage_->resolveSection(section));
  WatermarkNameList stems;
  makeEntryNames(stems, entries);
  storeStringListAtPath(*storage_, section, kListFile, u".%", stems, {kListMember});
  writeEntries(stems, entries);
  storage_->saveDocument(section, kListFile, false);
  for (const std::u16string& stem : stems) storage_->saveDocument(section, entryFile(stem), false);
}

// Gives one stem per entry, in the same order, as writeEntries pairs them by index. A plain
// name_id is kept so an entry retains its file name; a repeated one serves as prefix for a new
// name, so a second "abc" at index 1 becomes "abc1".
void WatermarkListStorage::makeEntryNames(WatermarkNameList& out, const WatermarkEntryList& entries) {
  out.clear();
  for (const WatermarkEntry& entry : entries) {
    std::u16string stem;
    auto nameId = entry.find(u"name_id");
    if (nameId != entry.end() && isPlainStem(nameId->second)) {
      stem = nameId->second;
      if (containsName(out, stem)) makeUniqueName(stem, out, nameId->second);
    } else {
      makeUniqueName(stem, out, kUserList);
    }
    out.push_back(stem);
  }
}

void WatermarkListStorage::makeUniqueName(std::u16string& out, const WatermarkNameList& names,
                                          const std::u16string& prefix) {
  // The number of names so far is the suffix in base 36: with the prefix users, 0 names give
  // users, 10 give usersa and 36 give users10. If the result is taken, the same digits are
  // appended again, so users2 becomes users22; the name grows each time, which ends the search.
  const std::u16string digits = ToBase36(static_cast<uint32_t>(names.size()));
  out = prefix + digits;
  // Without digits (no name yet) nothing can be taken.
  while (!digits.empty() && containsName(names, out)) out += digits;
}

bool WatermarkListStorage::containsName(const WatermarkNameList& names, const std::u16string& name) {
  for (const std::u16string& n : names)
    if (n == name) return true;
  return false;
}

// Fills the documents only; writeUserList saves them afterwards. Lists of different length are
// refused, because stems[i] names the file of entries[i].
void WatermarkListStorage::writeEntries(const WatermarkNameList& stems, const WatermarkEntryList& entries) {
  if (stems.size() != entries.size()) return;
  const std::u16string section = sectionOf(kUserList);
  for (size_t i = 0; i < stems.size(); ++i) {
    const std::u16string file = entryFile(stems[i]);
    // A cached document of an earlier entry under this stem keeps none of its keys.
    if (Json::Value* document = storage_->getOrInsertDocument(section, file)) {
      // The member assignment below needs an object, so a document of another type is replaced
      // first.
      if (!document->isObject()) *document = Json::Value(Json::objectValue);
      (*document)[WideToUtf8(kSettingsMember)] = Json::Value(Json::objectValue);
    }
    for (const auto& [key, value] : entries[i])
      storeValueAtPath(*storage_, section, file, u".%.%", value, {kSettingsMember, key});
  }
}
