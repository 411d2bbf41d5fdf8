/*
 * Brings an item table into line with the connected printer. updateNow opens the device and
 * compares its model with the target's, then takes one of three paths: update the current table,
 * load the device's own model, or fall back to the generic model. The apply functions each put one
 * kind of answer into the items, and applyDeviceTrays comes last among them because its recompute
 * carries earlier changes to the rules. A new table is prepared aside and handed to the target
 * once loaded.
 */
#include "DeviceUpdate.h"

namespace capsdb::device {
namespace {

const char16_t* const kTrayItemMark = u"geneinneritem_inputtray_";

// Names are copied so that applyDeviceOptions can look each item up afresh while it changes the
// table, instead of holding pointers.
TextList itemNames(ItemTable& table) {
  TextList names;
  for (CapsItem* item : table.items()) names.push_back(item->getName());
  return names;
}

bool setAndRecompute(ItemTable& table, const Text& name, const Text& value) {
  CapsItem* item = table.find(name);
  if (!item) return false;
  item->setValue(value, 0);
  table.recomputeAll();
  return true;
}

}  // namespace

// Serves both as the model to load and as the value that makes applyDeviceOptions ask for generic
// option ids.
const char16_t* const kGenericModel = u"Teska Printer";

bool applyDeviceOptions(DeviceInfoUpdater& updater, ItemTable& table, const Text& modelName) {
  Text kind;
  Int32List ids;
  if (modelName == kGenericModel)
    updater.getGenericOptionIds(&kind, &ids);
  else
    updater.getOptionIds(&kind, &ids);
  for (const Text& name : itemNames(table)) {
    CapsItem* item = table.find(name);
    if (item && item->getValueSource() == u"device") item->applyDeviceValues(kind, ids);
  }
  table.recomputeAll();
  return true;
}

bool applyPluginFunctions(DeviceInfoUpdater& updater, ItemTable& table) {
  TextList names;
  // No answer leaves the plug-in items as they are and does not count as an error.
  if (!updater.getPluginFunctions(names)) return true;
  for (CapsItem* item : table.items())
    if (item->getValueSource() == u"plugin") item->applyPluginNames(names);
  table.recomputeAll();
  return true;
}

bool applyDeviceModelItems(DeviceInfoUpdater& updater, ItemTable& table) {
  Text colour, media;
  if (!updater.getModelInfo(colour, media)) return false;
  // The paper size is set only if the colour item exists, because && stops at the first false.
  return setAndRecompute(table, u"geneinneritem_modelcolortype", colour) &&
         setAndRecompute(table, u"geneinneritem_maxpapersize", media);
}

// Values are set in table but the rules are recomputed on current; updateNow passes the same table
// for both.
bool applyDeviceTrayItems(DeviceInfoUpdater& updater, ItemTable& table, ItemTable& current) {
  DeviceTrayList trays;
  if (!updater.listTrays(&trays)) return false;  // an unread device changes no tray
  for (CapsItem* item : table.items()) {
    const Text name = item->getName();
    if (name.find(kTrayItemMark) == Text::npos) continue;
    // The part after the last underscore is the tray name: geneinneritem_inputtray_tray2 gives
    // tray2.
    const Text tray = name.substr(name.rfind(u'_') + 1);
    bool present = false;
    for (const DeviceTray& t : trays) present = present || t.tray == tray;
    item->setValue(present ? u"on" : u"off", 0);
  }
  current.recomputeAll();
  return true;
}

bool applyDeviceMemory(DeviceInfoUpdater& updater, ItemTable& table) {
  Text memory;
  if (!table.find(u"memory") || !updater.getMemory(memory)) return false;
  return setAndRecompute(table, u"memory", memory);
}

// The result tells whether the item exists, not whether the device answered. Nothing is recomputed
// here; updateNow relies on applyDeviceTrays for that.
bool applySecurityPrint(DeviceInfoUpdater& updater, ItemTable& items) {
  CapsItem* item = items.find(u"printer_securityprint");
  if (!item) return false;
  bool supported = false;
  if (updater.getSecurityPrint(supported)) item->setValue(supported ? u"on" : u"off", 0);
  return true;
}

int32_t applyDeviceMediaTypes(DeviceInfoUpdater& updater, DeviceUpdateTarget& target) {
  CustomMediaTypeList list;
  int32_t answer = updater.getDeviceMediaTypes(&list, target.dataAccessor());
  if (answer == 1) target.applyCustomMediaTypes(list);
  return answer;
}

void applyPaperSettings(ItemTable& items, const DeviceTrayList& trays) {
  CapsItem* trayItem = items.find(u"papersettings_inputtray");
  CapsItem* sizeItem = items.find(u"papersettings_papersize");
  Text text;
  if (trayItem && sizeItem)
    for (const DeviceTray& t : trays) {
      if (trayItem->hasOption(t.tray)) text += t.tray;
      // Separators are written even when an option is unknown, so every tray keeps its place: a
      // known tray1 with a4 gives "tray1:a4;", an unknown tray gives ":a4;".
      text += u":";
      if (sizeItem->hasOption(t.paper)) text += t.paper;
      text += u";";
    }
  if (CapsItem* list = items.find(u"papersettings_list")) list->setValue(text, 0);
}

bool applyDeviceTrays(DeviceInfoUpdater& updater, DeviceUpdateTarget& target) {
  ItemTable& items = target.items();
  DeviceTrayList trays;
  // An unread device keeps the paper settings; what the steps before set
  // (security printing, custom media types) reaches the rules all the same.
  if (updater.listTrays(&trays)) applyPaperSettings(items, trays);
  target.recompute(items);
  return true;
}

// Returns 0 for the same model, 1 for a newly loaded one, 2 for the generic one, otherwise a
// failure status.
uint32_t updateNow(DeviceUpdateTarget& target, DeviceInfoUpdater& updater) {
  uint32_t s = updater.open(target.dataAccessor(), target.printerInfo());
  if (s != kUpdateDone) return s;
  uint32_t c = updater.compareModel(target.modelName());
  if (c == kUpdateDone) {
    ItemTable& items = target.items();
    applyDeviceOptions(updater, items, Text());
    applyPluginFunctions(updater, items);
    applyDeviceMemory(updater, items);
    applySecurityPrint(updater, items);
    applyDeviceMediaTypes(updater, target);
    applyDeviceTrays(updater, target);
    return 0;
  }
  if (c != kUpdateOtherModel) return c;

  const Text deviceModel = updater.getDeviceModelName();
  auto table = std::make_unique<ItemTable>();
  if (target.loadModel(deviceModel, *table)) {
    applyDeviceOptions(updater, *table, Text());
    applyPluginFunctions(updater, *table);
    applyDeviceMemory(updater, *table);
    // Must precede the next three steps, which work on target.items() and so need the new table in
    // place. table is null after the move.
    target.replaceTable(std::move(table), deviceModel);
    applySecurityPrint(updater, target.items());
    applyDeviceMediaTypes(updater, target);
    applyDeviceTrays(updater, target);
    target.applyColorSpec();
    return 1;
  }
  // Removes whatever the failed load may have left before the generic model is loaded into the
  // same table.
  table->clear();
  if (target.loadModel(kGenericModel, *table)) {
    applyDeviceOptions(updater, *table, kGenericModel);
    applyDeviceModelItems(updater, *table);
    applyDeviceTrayItems(updater, *table, *table);
    target.replaceTable(std::move(table), kGenericModel);
    applyDeviceTrays(updater, target);
    target.applyColorSpec();
    return 2;
  }
  return kUpdateFailed;
}

uint32_t updateNow(DeviceUpdateTarget& target, const std::u16string& modulePath) {
  DeviceInfoUpdater updater(modulePath);
  return updateNow(target, updater);
}

}  // namespace capsdb::device
