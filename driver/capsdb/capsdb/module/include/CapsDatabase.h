// The capabilities database object behind a tesnavcd handle: one printer
// model's items with their current values kept consistent by the constraint
// rules, the host's callback records, the account name and the plug-ins.
#pragma once

#include <memory>
#include <vector>

#include "CapsDbModel.h"
#include "CdbRecords.h"
#include "ModuleSupport.h"
#include "PluginIF.h"

namespace capsdb {

// A custom media type of "CDB_CUSTOM_MEDIA_TYPE".
struct CustomMediaType {
  Text optionName;
  Text displayName;
  Text baseName;
  int32_t number = 0;
};
// Records "base\noption\ndisplay\nnumber\n" one after the other; a record
// whose base name is empty is skipped; reading stops at the end of the text.
std::vector<CustomMediaType> parseCustomMediaTypes(const Text& text);

// Multi-item texts (UTF-16 JSON): the set pairs of an object's string
// members (in the reader's member order), and the reset names of an array's
// or an object's string elements. Broken JSON gives an empty list.
TextPairList parseMultiItemValues(const Text& json);
TextList parseMultiItemNames(const Text& json);

// The host's plug-in folder as the plug-in functions the items call.
class PluginFolderHost : public PluginHost {
 public:
  explicit PluginFolderHost(PluginIF* folder) : folder_(folder) {}
  void openPlugin(const Text& plugin) override;
  CDB_PluginItemRecord* listItems(const Text& plugin) override;
  int32_t setItemValue(const Text& plugin, const Text& item, const Text& value) override;
  CDB_PluginItemInfo* getItemInfo(const Text& plugin, const Text& item) override;
  void checkItem(const Text& plugin, const Text& item, int32_t* result) override;
  void releaseRecord(const Text& plugin, void* record) override;
  void closePlugin(const Text& plugin);
  void attachDatabase(const Text& plugin, CdbPluginAttachRecord* record);
  TextList listPluginNames();

 private:
  PluginIF* folder_;
};

class CapsDatabase;
// The handles that are live (between creation and release); a stale or
// foreign handle is answered with the export's failure value.
void registerDatabase(const CapsDatabase* db);
void unregisterDatabase(const CapsDatabase* db);
bool isLiveDatabase(const void* handle);

class CapsDatabase {
 public:
  // Null when the model cannot be loaded.
  static std::unique_ptr<CapsDatabase> create(const Text& modelName, const CDB_DataAccess_S* dataAccess,
                                              const CDB_PrinterInfoAccess_S* printerInfo, const Text& accountName,
                                              bool customizationFlag, int32_t reserved, PluginIF* folder);
  virtual ~CapsDatabase();
  CapsDatabase(const CapsDatabase&) = delete;
  CapsDatabase& operator=(const CapsDatabase&) = delete;

  virtual TextList getExtensionNames() const { return extensionNames_; }
  virtual TextList getFeatureNames(ItemTable* table) { return namesByCategory(table, u"feature"); }
  virtual TextList getOptionNames(ItemTable* table) { return namesByCategory(table, u"option"); }
  virtual ItemDescriptionPtr getDescription(const Text& name);
  virtual bool setCurrentValue(const Text& name, const Text& value, uint32_t mode);
  virtual DataValueList getDataValues(const Text& name);
  // Asks the device and applies its answers (capsdb::device::updateNow):
  // 0 same model, 1 another model, 2 the generic model, else the failure
  // status with nothing changed.
  virtual int32_t updateNow();
  virtual Text getModelName() const { return modelName_; }
  virtual bool resetCurrentValue(const Text& name);
  virtual ItemStaticInfo getStaticInfo(const Text& name);
  virtual void recompute(ItemTable* table);
  virtual bool load(const Text& modelName, ItemTable& table, bool customizationFlag, int32_t reserved);
  virtual TextList namesByCategory(ItemTable* table, const Text& category);
  virtual bool loadCustomMediaTypes();
  virtual void applyCustomMediaTypes(const std::vector<CustomMediaType>& records);

  // The current value for a reader that must not recompute (plug-ins); null
  // when there is no such item.
  bool currentValueOf(const Text& name, Text& value) const;
  Text currentValue(const Text& name, bool& found);
  void setMultiple(const Text& json);
  void resetMultiple(const Text& json);

  static void applyColorSpec(ItemTable& table);

 private:
  CapsDatabase() = default;
  // Values set without their dependents brought in line (forced sets,
  // resets) are named until the next reader: it refreshes what depends on
  // them, or every item when the table changed in another way.
  void ensureCurrent();
  void markStale();
  void markStale(const Text& name);
  void markAllStale();

  TextList extensionNames_;
  Text modelName_;
  CDB_DataAccess_S dataRecord_{};
  PrinterDataAccessor dataAccessor_;
  PrinterInfoAdapter printerInfo_;
  Text accountName_;
  std::unique_ptr<ItemTable> items_;
  bool valuesCurrent_ = false;
  bool allStale_ = true;
  TextList staleNames_;
  std::unique_ptr<PluginFolderHost> host_;
  std::vector<std::unique_ptr<PluginAccess>> plugins_;
};

}  // namespace capsdb
