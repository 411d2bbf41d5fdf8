/*
 * Mends the user's watermark list so that it can be read. run first settles the list file,
 * rebuilding the stems from the folder when that file is missing or damaged, and then checks the
 * file of each stem. Damaged files are moved aside, and their stems, like those with no file,
 * leave the list. The number dropped is added to a stored count, and the notes collected on the
 * way are shown in one message at the end.
 */
#include "WatermarkListRepair.h"

#include <algorithm>

#include "JsonHelper.h"
#include "LocalStorage.h"
#include "PluginWordings.h"
#include "StorageBridge.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "WatermarkListStorage.h"
#include "tesnav/ModuleImage.h"
#include "windows.h"

const char16_t WatermarkListRepair::kAsideSection[] = u"plugin/watermark/damaged";

namespace {

const char16_t kJson[] = u".json";
const char16_t kLostRecord[] = u"lost.json";

bool endsWithJson(const std::u16string& name) {
  const size_t n = std::char_traits<char16_t>::length(kJson);
  // The strict comparison rejects a file named just ".json", whose stem would be empty.
  return name.size() > n && name.compare(name.size() - n, n, kJson) == 0;
}

// Cuts the 5 characters of ".json", so the name must already end with it.
std::u16string stemOf(const std::u16string& file) { return file.substr(0, file.size() - 5); }

// Generated stems (users, users1, ..., usersa, users10) sort by length
// first, then by their digits: the order the list was written in.
bool listOrder(const std::u16string& a, const std::u16string& b) {
  // A plain text comparison would put users10 before usersa; by length usersa, with 6 characters,
  // comes before users10 with 7.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

WatermarkListRepair::WatermarkListRepair(LocalStorage& storage, PluginWordings& wordings)
    : storage_(storage),
      wordings_(wordings),
      section_(WatermarkListStorage::sectionOf(WatermarkListStorage::kUserList)) {}

uint32_t WatermarkListRepair::lostCount(LocalStorage& storage) {
  storage.forgetDocument(kAsideSection, kLostRecord);  // another process may have changed it
  const Json::Value* record = storage.getDocument(kAsideSection, kLostRecord);
  // A missing record or a negative number reads as no loss.
  const int32_t count = record ? JsonGetIntAt(*record, u".lost") : 0;
  return count > 0 ? uint32_t(count) : 0;
}

// Zero removes both the file and the cached document, so that a later lostCount finds no record.
void WatermarkListRepair::setLostCount(LocalStorage& storage, uint32_t count) {
  if (count == 0) {
    storage.deleteFile(kAsideSection, kLostRecord);
    storage.forgetDocument(kAsideSection, kLostRecord);
    return;
  }
  if (Json::Value* record = storage.getOrInsertDocument(kAsideSection, kLostRecord)) {
    *record = Json::Value(Json::objectValue);
    (*record)["lost"] = Json::Value(count);
    storage.saveDocument(kAsideSection, kLostRecord, false);
  }
}

void WatermarkListRepair::run() {
  folder_ = storage_.userFolder() + storage_.resolveSection(section_);
  if (!storage_bridge::isDirectory(folder_)) return;
  const std::u16string listFile = WatermarkListStorage::kListFile;
  std::vector<std::u16string> stems;
  bool rewrite = false;
  if (!storage_.existsLocal(section_, listFile)) {
    stems = entryStemsThere();
    // No list and no entry files means there is nothing to mend, so no warning is given and no
    // list is written.
    if (stems.empty()) return;
    note(u"wmk_warning_list_missing", {});
    rewrite = true;
  } else if (listUsable()) {
    stems = listedStems();
  } else {
    const std::u16string aside = keepAside(listFile);
    if (aside.empty()) return;  // nothing is touched: the list stays as it is
    note(u"wmk_warning_list_damaged", aside);
    stems = entryStemsThere();
    rewrite = true;
  }
  uint32_t lost = 0;
  std::vector<std::u16string> kept;
  for (const std::u16string& stem : stems) {
    const std::u16string file = stem + kJson;
    // A stem that is not a safe name is kept unread and never becomes a path here;
    // WatermarkListStorage::readEntry skips it too.
    if (!LocalStorage::isSafeName(stem) || entryUsable(stem)) {
      kept.push_back(stem);
      continue;
    }
    std::vector<uint8_t> bytes;
    if (storage_.existsLocal(section_, file)) {
      const std::u16string aside = keepAside(file);
      // A damaged file that could not be moved stays listed and does not count as lost.
      if (aside.empty()) {
        kept.push_back(stem);
        continue;
      }
      note(u"wmk_warning_entry_damaged", aside);
    } else if (storage_.readFile(bytes, section_, file)) {
      kept.push_back(stem);  // the driver's own copy: not the user's to mend
      continue;
    } else {
      note(u"wmk_warning_entry_missing", folder_ + file);
    }
    ++lost;
    rewrite = true;
  }
  // The list file is written only when it was rebuilt or a stem was dropped.
  if (rewrite) writeList(kept);
  // Adds to what earlier runs recorded: 2 from before and 1 now are stored as 3.
  if (lost) setLostCount(storage_, lostCount(storage_) + lost);
  // Comes last because the message box blocks; the list and the count are already written by then.
  tell();
}

bool WatermarkListRepair::listUsable() {
  std::vector<uint8_t> bytes;
  Json::Value document;
  std::string errors;
  if (!storage_.readFile(bytes, section_, WatermarkListStorage::kListFile) ||
      !JsonParseText(JsonTextFromBytes(bytes), document, errors) || !document.isObject())
    return false;
  const std::string member = WideToUtf8(WatermarkListStorage::kListMember);
  // An object without the list member still passes and simply lists nothing; only a member of
  // another type makes the file damaged.
  return !document.isMember(member) || document[member].isArray();
}

// A watermark file is usable when it parses and its "settings" hold at
// least one setting (a non-empty string), as reading it asks.
bool WatermarkListRepair::entryUsable(const std::u16string& stem) {
  std::vector<uint8_t> bytes;
  Json::Value document;
  std::string errors;
  if (!storage_.readFile(bytes, section_, stem + kJson) || !JsonParseText(JsonTextFromBytes(bytes), document, errors) ||
      !document.isObject())
    return false;
  const Json::Value& settings = document[WideToUtf8(WatermarkListStorage::kSettingsMember)];
  // A missing member reads as null and so fails here too.
  if (!settings.isObject()) return false;
  for (const std::string& key : settings.getMemberNames())
    if (settings[key].isString() && !settings[key].asString().empty()) return true;
  return false;
}

std::vector<std::u16string> WatermarkListRepair::entryStemsThere() {
  std::vector<std::u16string> stems;
  for (const std::u16string& path : storage_bridge::list(folder_)) {
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // taken as the name.
    const std::u16string name = path.substr(path.find_last_of(u"/\\") + 1);
    // The list file lies in the same folder and must not be taken for an entry.
    if (endsWithJson(name) && name != WatermarkListStorage::kListFile) stems.push_back(stemOf(name));
  }
  std::sort(stems.begin(), stems.end(), listOrder);
  return stems;
}

std::vector<std::u16string> WatermarkListRepair::listedStems() {
  return readStringListAtPath(storage_, section_, WatermarkListStorage::kListFile, u".%",
                              {WatermarkListStorage::kListMember});
}

void WatermarkListRepair::writeList(const std::vector<std::u16string>& stems) {
  storeStringListAtPath(storage_, section_, WatermarkListStorage::kListFile, u".%", stems,
                        {WatermarkListStorage::kListMember});
  storage_.saveDocument(section_, WatermarkListStorage::kListFile, false);
}

// Moves a file to the aside section under a free name: users1.json becomes users1_damaged.json,
// then users1_damaged2.json for n = 2. run treats an empty result as a failed move.
std::u16string WatermarkListRepair::keepAside(const std::u16string& file) {
  const std::u16string stem = stemOf(file);
  return storage_.keepAside(section_, file, kAsideSection, [&](uint32_t n) {
    return stem + u"_damaged" + (n > 1 ? FormatUInt(n) : u"") + kJson;
  });
}

// Adds one message to the text that tell shows, with a blank line between messages. If no wording
// exists the key itself is shown, so a note is not lost.
void WatermarkListRepair::note(const char16_t* key, const std::u16string& path) {
  std::u16string text = wordings_.wording(key);
  if (!told_.empty()) told_ += u"\n\n";
  told_ += text.empty() ? std::u16string(key) : text;
  if (!path.empty()) told_ += u"\n" + path;
}

void WatermarkListRepair::tell() {
  if (told_.empty()) return;
  std::u16string caption = wordings_.wording(u"dialog_warning");
  if (caption.empty()) caption = u"Warning";
  tesnav_import_MessageBoxW(nullptr, told_.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
