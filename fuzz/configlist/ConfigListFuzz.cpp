// One input is a configuration-list file ("gui/summary/list.json" of the
// driver's data): the configuration list reads it over a model of a few
// settings (a pick-one, a range, texts, a table of two columns) and renders
// it in the tree form and the list form, then again after a value changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ConfigListCoordinator.h"
#include "ControlHook.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "LocalStorage.h"
#include "MemoryStorage.h"
#include "MetaDataAdapter.h"
#include "tesnav/MessageBoxLog.h"

namespace {

class CountingHook : public ControlHook {
 public:
  void beginWalk() override { nodes = 0; }
  void addNode(const std::u16string&, const std::u16string&, const std::u16string&) override { ++nodes; }
  void endWalk() override {}
  size_t nodes = 0;
};

struct Model {
  Model() {
    caps.items[u"duplex"] = FakeItem(u"pickone", u"off", u"off");
    caps.items[u"duplex"].options = {u"off", u"opentoleft"};
    caps.items[u"orientation"] = FakeItem(u"pickone", u"portrait", u"portrait");
    caps.items[u"width"] = FakeItem(u"range", u"2100", u"2100", 0, 900, 3050);
    caps.items[u"width"].magnification = 10;
    caps.items[u"jobname"] = FakeItem(u"string", u"", u"");
    caps.items[u"pages"] = FakeItem(u"table", u"10:tray2;9:tray1;5:;", u"", 0, 0, 10);
    caps.items[u"pages"].columns = u"page:tray;";
    caps.items[u"page"] = FakeItem(u"range", u"1", u"1", 0, 1, 999);
    caps.items[u"tray"] = FakeItem(u"pickone", u"tray1", u"tray1");
    caps.items[u"tray"].options = {u"tray1", u"tray2"};
    access = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta));
    model = DataModel::create(&meta, nullptr, access);
  }
  FakeCapsDB caps;
  FakeMetaData meta{&caps};
  std::shared_ptr<FeatureAccess> access;
  std::shared_ptr<DataModel> model;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Model m;
  tesnav::msgbox::reset();
  MemoryStorage base;
  base.put(u".\\gui\\summary\\list.json", std::string(reinterpret_cast<const char*>(data), size));
  std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Teska Driver", u"Office", &base));
  for (bool listForm : {false, true}) {
    auto list = ConfigListCoordinator::create(u"summary", m.model, nullptr, nullptr, storage,
                                              u"local:gui/summary/list", listForm);
    if (!list) continue;
    auto hook = std::make_shared<CountingHook>();
    list->setView(hook);
    list->update();
    list->onValueChanged();
  }
  return 0;
}
