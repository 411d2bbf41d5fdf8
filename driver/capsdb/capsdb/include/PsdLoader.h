// The model data package (a ZIP of PSD documents) and the loader that turns
// it, or the cached model in printer data, into the item table.
#pragma once

#include <memory>

#include "BuiltInItems.h"
#include "ItemTable.h"
#include "PickOneItem.h"
#include "PrinterDataAccessor.h"
#include "StringLimitItem.h"
#include "XmlReader.h"
#include "tesnav/FileVersion.h"

class ZipArchive;

namespace capsdb {

// A PSD document: the root is "psd" (version 1.0 or 1.1, with a "model"
// child) or "innerpsd".
class PsdDocument {
 public:
  static std::unique_ptr<PsdDocument> create(const Bytes& bytes);
  virtual ~PsdDocument() = default;
  virtual void rewind();
  virtual bool load(const Bytes& bytes);
  virtual bool checkRoot();
  virtual bool checkVersion();
  ElementList selectNodes(const Text& expression) const;

 private:
  PsdDocument() = default;
  std::unique_ptr<XmlReader> reader_;
};

// Items a plug-in declares; the database object supplies them (the loader
// adds them after the built-in items, on every load).
class PluginItemSource {
 public:
  virtual ~PluginItemSource() = default;
  virtual std::vector<std::unique_ptr<CapsItem>> makeItems(ItemTable& table) = 0;
};

class PsdLoader {
 public:
  explicit PsdLoader(PrinterDataAccessor data, ImportNameFetcher importName = {});
  virtual ~PsdLoader() = default;

  virtual bool load(const Text& modelName, ItemTable& items, bool& customized,
                    const std::vector<PluginItemSource*>& plugins);
  virtual std::unique_ptr<CapsItem> readVersionItem(PsdDocument& doc);
  virtual std::unique_ptr<CapsItem> readModelItem(PsdDocument& doc, const XmlElement& element, const Text& path,
                                                  ItemTable* table);
  virtual std::unique_ptr<CapsItem> readItemElement(PsdDocument& doc, const XmlElement& element, const Text& path,
                                                    ItemTable* table);
  virtual RuleList readConstraints(PsdDocument& doc, const Text& ownerPath, ItemTable* table, const Text& itemName,
                                   const Text& optionName);
  virtual std::unique_ptr<ConditionSet> readConstraint(PsdDocument& doc, const XmlElement& element, const Text& path,
                                                       ItemTable* table);
  virtual ConditionList readConditions(PsdDocument& doc, const Text& path, ItemTable* table);
  virtual std::unique_ptr<ConditionExpression> readCondition(const XmlElement& element, ItemTable* table);
  virtual std::unique_ptr<CapsItem> readPickOneItem(PsdDocument& doc, const XmlElement& element, const Text& path,
                                                    ItemTable* table);
  virtual DataInfoList readDataInfos(PsdDocument& doc, const Text& path);
  virtual bool applyDefaultOption(PickOneItem& item, const Text& valueText);
  virtual OptionList readOptions(PsdDocument& doc, const Text& itemName, const Text& itemPath, ItemTable* table);
  virtual std::unique_ptr<PickOneOption> readOption(PsdDocument& doc, const Text& itemName, const XmlElement& element,
                                                    const Text& optionPath, ItemTable* table);
  virtual DataValuePtrList readDataValues(PsdDocument& doc, const Text& optionPath);
  virtual Int32List readOptionIds(PsdDocument& doc, const Text& optionPath);
  virtual Int32List readLocalOptionIds(PsdDocument& doc, const Text& optionPath);
  virtual TextList readPlgFuncIds(PsdDocument& doc, const Text& optionPath);
  virtual TextPairList readOptionAttributes(PsdDocument& doc, const Text& optionPath);
  virtual std::unique_ptr<CapsItem> readRangeItem(PsdDocument& doc, const XmlElement& element, const Text& path,
                                                  ItemTable* table);
  virtual std::unique_ptr<CapsItem> readStringItem(PsdDocument& doc, const XmlElement& element, const Text& path,
                                                   ItemTable* table);
  virtual LimitRuleList readStringRules(PsdDocument& doc, const Text& path, ItemTable* table);
  virtual std::unique_ptr<StringLimitRule> readStringRule(PsdDocument& doc, const XmlElement& element, const Text& path,
                                                          ItemTable* table);
  virtual std::unique_ptr<StringLimitRule> makeFallbackStringRule(const StringLimitRule& rule);
  virtual int32_t readPriority(const XmlElement& element);
  virtual std::unique_ptr<CapsItem> readAttributeItem(const XmlElement& element);
  virtual Text readDefault(const XmlElement& element);
  virtual std::unique_ptr<ConditionSet> makeTransparencyOptionRule(ItemTable* table, const Text& itemName,
                                                                   const Text& optionName);
  virtual std::unique_ptr<PsdDocument> findModelEntry(ZipArchive& archive, const Text& modelName, bool& customized,
                                                      Text& entryName, uint32_t& sum);
  virtual Text packagePath();
  virtual std::unique_ptr<PsdDocument> openInnerDocument(ZipArchive& archive);
  virtual void addOptionAttributeItems(ItemTable& table);
  virtual std::unique_ptr<PsdDocument> findModelDocument(ZipArchive& archive, const Text& modelName, bool& customized,
                                                         Text& entryName, uint32_t& sum);
  virtual bool isCustomized(const Text& entryName, ZipArchive& archive, uint32_t sum);
  virtual uint32_t byteSum(const Bytes& bytes);

  bool readCachedModel(const Text& modelName, ItemTable& items, bool& customized, ZipArchive& archive);
  void writeCachedModel(const Text& modelName, ItemTable& items, bool customized, const Text& entryName, uint32_t sum,
                        ZipArchive& archive);
  bool loadFromPackage(const Text& modelName, ItemTable& items, bool& customized, ZipArchive& archive, Text& entryName,
                       uint32_t& sum);

  // The package path is the module's path with ".dll" replaced by ".psz";
  // the module path can be set (the module passes its own, tests a fixture).
  void setModulePath(const Text& path) { modulePath_ = path; }
  // Whether the last load used the cached model.
  bool usedCache() const { return usedCache_; }

  static const char* const kCacheValueName;  // "CDB_SERIALIZEDPSD"

 private:
  // Format, CRC-32 of the model entry, size and CRC-32 of the inner document.
  Bytes cacheDigest(ZipArchive& archive, const Bytes& modelEntry);

  PrinterDataAccessor data_;
  ImportNameFetcher importName_;
  Text modulePath_;
  bool usedCache_ = false;
  // The package's version at the start of the load, when old enough to trust.
  tesnav::FileVersion packageVersion_;
  bool settledPackage_ = false;
};

// Items generated when the model data lacks them.
std::unique_ptr<PickOneItem> makeEnableCollateItem();
std::unique_ptr<PickOneItem> makeWithEncryptionItem(ItemTable& table);
std::unique_ptr<PickOneItem> makeSupportItem(PsdLoader& loader, PsdDocument& doc, ItemTable& table,
                                             const Text& itemsPath, const Text& newName, const Text& sourceName,
                                             bool forced);
// Full path of the module file that holds this code, in Windows form.
Text ownModulePath();
// Lets go of the cached model the process last found sound (the module is
// being unloaded while the process goes on).
void releaseKeptModel();

}  // namespace capsdb
