// The device update of the capabilities database (CDB_DoUpdateNow): asks the
// device through a DeviceInfoUpdater and writes the answers into the items.
// The database object supplies what only it has through DeviceUpdateTarget.
#pragma once

#include <memory>

#include "DeviceInfoUpdater.h"
#include "ItemTable.h"

namespace capsdb::device {

// The generic model of the model data.
extern const char16_t* const kGenericModel;

class DeviceUpdateTarget {
 public:
  virtual ~DeviceUpdateTarget() = default;
  virtual ItemTable& items() = 0;
  virtual Text modelName() const = 0;
  virtual PrinterDataAccessor dataAccessor() const = 0;
  virtual DevicePrinterInfo printerInfo() const = 0;
  // Loads the model into the empty table and recomputes it; false when the
  // model data lacks it (the table is then left empty).
  virtual bool loadModel(const Text& modelName, ItemTable& table) = 0;
  // Puts the new table and model name in place of the old ones.
  virtual void replaceTable(std::unique_ptr<ItemTable> table, const Text& modelName) = 0;
  // The database's own reaction to the device's custom media types.
  virtual void applyCustomMediaTypes(const CustomMediaTypeList&) {}
  // Colour settings after a model change.
  virtual void applyColorSpec() {}
  // The full recompute that ends an update: every rule sees what the steps
  // set, and the database counts its values as current again.
  virtual void recompute(ItemTable& table) { table.recomputeAll(); }
};

// 0 same model, 1 another model loaded, 2 the generic model loaded; the open
// or compare status (4, 5, 6) when the device gave no usable answer, which
// changes nothing.
uint32_t updateNow(DeviceUpdateTarget& target, DeviceInfoUpdater& updater);
uint32_t updateNow(DeviceUpdateTarget& target, const std::u16string& modulePath = {});

bool applyDeviceOptions(DeviceInfoUpdater& updater, ItemTable& table, const Text& modelName);
bool applyPluginFunctions(DeviceInfoUpdater& updater, ItemTable& table);
bool applyDeviceModelItems(DeviceInfoUpdater& updater, ItemTable& table);
bool applyDeviceTrayItems(DeviceInfoUpdater& updater, ItemTable& table, ItemTable& current);
bool applyDeviceMemory(DeviceInfoUpdater& updater, ItemTable& table);
bool applySecurityPrint(DeviceInfoUpdater& updater, ItemTable& items);
int32_t applyDeviceMediaTypes(DeviceInfoUpdater& updater, DeviceUpdateTarget& target);
bool applyDeviceTrays(DeviceInfoUpdater& updater, DeviceUpdateTarget& target);
void applyPaperSettings(ItemTable& items, const DeviceTrayList& trays);

}  // namespace capsdb::device
