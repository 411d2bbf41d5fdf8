// One input is the user's watermark list as it lies in the user's storage:
// parts separated by a line "--", the first the list file
// ("watermark_settings.json"), the others the entries "u0.json", "u1.json"
// ... it may name. The store reads them beside one preset, every entry is
// selected, checked as an addition and a change, and the list is saved and
// read again.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FolderTree.h"
#include "LocalStorage.h"
#include "PluginWordings.h"
#include "StorageFileAccess.h"
#include "WatermarkListRepair.h"
#include "WatermarkListStorage.h"
#include "WatermarkStore.h"
#include "tesnav/MessageBoxLog.h"

namespace {

const char16_t kUsers[] = u"plugin/watermark/list/users";

class Wordings : public PluginWordings {
 public:
  std::u16string language() override { return u"en"; }
  std::u16string fallbackLanguage() override { return u"en"; }
  std::u16string wording(const std::u16string& key) override { return key == u"wmk_name_secret" ? u"Secret" : u""; }
};

std::vector<std::string> parts(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\n--\n", start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos || out.size() == 16) return out;
    start = end + 4;
  }
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<StorageFileAccess> files = std::make_unique<FolderStorageFileAccess>();
  static const std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Teska PCL6 Driver", u"printer1", files.get()));
  static const std::shared_ptr<PluginWordings> wordings = std::make_shared<Wordings>();
  tesnav::msgbox::reset();
  // The copies of damaged files that the last input left aside go, so that
  // every input starts from the same folder.
  DeleteFolderTree(storage->userFolder() + storage->resolveSection(WatermarkListRepair::kAsideSection));
  const std::vector<std::string> texts = parts(data, size);
  storage->writeFile(bytesOf(texts[0]), kUsers, u"watermark_settings.json");
  for (size_t i = 1; i < texts.size(); ++i)
    storage->writeFile(bytesOf(texts[i]), kUsers, u"u" + std::u16string(1, char16_t(u'0' + i - 1)) + u".json");

  const std::shared_ptr<WatermarkListStorage> lists = WatermarkListStorage::create(storage, wordings);
  const std::shared_ptr<WatermarkStore> store = WatermarkStore::create(lists, wordings);
  if (!store) return 0;
  for (const std::u16string& name : store->getNames()) {
    store->select(name);
    const WatermarkSettings settings = store->getCurrentSettings();
    WatermarkEntryCheck check;
    store->validateAdd(settings, check);
    store->validateUpdate(settings, check);
    store->cellsToSettings(store->settingsToCells(settings));
    store->isUserEntry();
  }
  store->getAllSettings();
  store->save();
  WatermarkEntryList again;
  lists->readAllLists(again);
  return 0;
}
