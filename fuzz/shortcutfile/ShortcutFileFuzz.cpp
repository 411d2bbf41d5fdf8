// One input is a shortcut file. As the user's stored shortcut "mine" it is
// listed, named, selected (its settings applied) and checked against the
// settings; brought in through the import it is read as a new shortcut,
// exported again, and the import is undone, as a cancelled management does.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "LocalStorage.h"
#include "MetaDataAdapter.h"
#include "ShortcutModel.h"
#include "StorageFileAccess.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

namespace {

const char16_t kSection[] = u"gui/shortcut";

// The driver's data: the list of the user's and the factory's shortcuts.
class DriverData : public StorageFileAccess {
 public:
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    if (path != u".\\gui\\shortcut\\shortcut_settings.json") return false;
    const std::string text =
        R"({"shortcuts": ["mine"], "factory_shortcuts": [], "features": ["duplex", "layout", "copies"]})";
    bytes.assign(text.begin(), text.end());
    return true;
  }
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return {}; }
};

struct World {
  World() {
    caps.modelName = u"Model M";
    caps.items[u"duplex"] = {u"pickone", u"off", u"off"};
    caps.items[u"duplex"].options = {u"off", u"longedge"};
    caps.items[u"layout"] = {u"pickone", u"1up", u"1up"};
    caps.items[u"copies"] = FakeItem(u"range", u"1", u"1", 0, 1, 999);
    access = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta));
  }
  FakeCapsDB caps;
  FakeMetaData meta{&caps};
  DriverData data;
  std::shared_ptr<FeatureAccess> access;
  const std::string outside = tesnav::rootSubfolder("fuzz") + "/brought.json";
  const std::string exported = tesnav::rootSubfolder("fuzz") + "/exported.json";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World w;
  tesnav::msgbox::reset();
  std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Teska Driver", u"Printer 1", &w.data));
  storage->deleteFile(kSection, u"shortcut_settings.json");
  const std::vector<uint8_t> bytes(data, data + size);
  if (!storage->writeFile(bytes, kSection, u"mine.json")) return 0;
  if (FILE* f = std::fopen(w.outside.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  auto model = DataModel::create(&w.meta, nullptr, w.access);
  auto shortcuts = ShortcutModel::create(model, storage, &w.meta);
  if (!shortcuts) return 0;
  for (const std::u16string& id : shortcuts->getNames(false)) {
    shortcuts->getText(id, u"name", true);
    shortcuts->getText(id, u"comment", true);
    shortcuts->getExplicitFeatures(id);
    for (const std::u16string& feature : shortcuts->getFeatures()) shortcuts->getValue(id, feature);
  }
  shortcuts->select(u"mine");
  shortcuts->checkModified();
  const std::u16string imported = shortcuts->importShortcut(tesnav::windowsPath(w.outside));
  if (!imported.empty()) {
    shortcuts->select(imported);
    shortcuts->exportShortcut(imported, tesnav::windowsPath(w.exported));
  }
  shortcuts->rollBack();
  return 0;
}
