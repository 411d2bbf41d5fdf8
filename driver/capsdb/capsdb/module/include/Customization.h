// The customization document ("UI_Customize"): feature locks that fix or
// restrict item values, and the other sections (string limits, device
// settings, print-time pop-up) applied to a freshly loaded model.
#pragma once

#include <map>
#include <memory>

#include "CapsItem.h"
#include "ItemTable.h"
#include "XmlReader.h"

namespace capsdb {

class CustomizationDocument {
 public:
  // None when the bytes do not parse; the root is not examined.
  static std::unique_ptr<CustomizationDocument> create(const Bytes& bytes);
  virtual ~CustomizationDocument() = default;
  // Cursor walk: to the "featurelock" section below a "ucf"/"modification"
  // root of version 1.0, then its "item" elements, then their "pickone"s.
  virtual bool findFeatureLock();
  virtual bool nextItem();
  virtual bool nextOption();
  virtual ValueText attribute(const Text& name) const { return reader_->getAttribute(name); }

  ElementList selectNodes(const Text& expression) const { return reader_->select(expression); }
  ElementList selectDeviceSettings() const;
  ElementList selectPopupBeforePrint() const;
  // Items of one section, by the section's position (1-based) among the
  // sections: texts of the document never enter the expression.
  ElementList selectDeviceSettingItems(size_t position) const;
  ElementList selectPopupItems(const Text& type) const;

 private:
  explicit CustomizationDocument(std::unique_ptr<XmlReader> reader) : reader_(std::move(reader)) {}
  bool walkTo(const Text& name);
  std::unique_ptr<XmlReader> reader_;
};

// What a feature lock leaves on an item: the fixed text and the allowed texts.
class LockedValue : public FixedValue {
 public:
  LockedValue(Text fixed, TextList allowed) : fixed_(std::move(fixed)), allowed_(std::move(allowed)) {}
  Text fixedText() const override { return fixed_; }
  bool allows(const Text& value) const override;
  bool applyToItem(CapsItem& item) override;
  void lockDescription(ItemDescription& description) const override;
  static bool setItemValue(CapsItem& item, const Text& value, int32_t flag);
  const TextList& allowed() const { return allowed_; }

 private:
  Text fixed_;
  TextList allowed_;
};

// The "featurelock" section.
class CustomizationApplier {
 public:
  explicit CustomizationApplier(Text accountName = Text()) : accountName_(std::move(accountName)) {}
  virtual ~CustomizationApplier() = default;
  // True when the document has at least one feature-lock item.
  virtual bool apply(ItemTable* items, const Bytes& bytes, const Text& accountName);
  virtual void applyItem(CustomizationDocument& document, const Text& name, const XmlElement& element, const Text& path,
                         ItemTable& items);
  virtual TextList readOptionNames(CustomizationDocument& document, const Text& path);
  Text resolveReference(const Text& fixed) const;

 private:
  Text accountName_;
};

// The "modifyitem", "devicesettings" and "popupbeforeprint" sections.
class UiCustomization {
 public:
  // One pop-up field rule: field item, display default, store default, release hold.
  using PopupFieldRule = std::array<Text, 4>;
  using PopupRuleTable = std::map<Text, std::vector<PopupFieldRule>>;

  virtual ~UiCustomization() = default;
  virtual bool applyDeviceSettings(ItemTable* items, const Bytes& bytes, const Text& driverName);
  virtual bool applyStringLimits(ItemTable* items, const Bytes& bytes);
  virtual bool applyPopupBeforePrint(ItemTable* items, const Bytes& bytes, const Text& accountName, bool creationFlag);
  virtual void addPopupFieldItems(ItemTable& items, const Text& field, const Text& display, const Text& store);
  virtual bool applyPopupKindItems(CustomizationDocument& document, ItemTable* items, const Text& kind);
  virtual bool setPopupDisplay(const Text& value, ItemTable& items, const Text& name);
  virtual bool setPopupStore(const Text& value, ItemTable& items, const Text& name);
  virtual void releaseFieldHold(ItemTable& items, const Text& name);

  void buildPopupRules();
  const PopupRuleTable& rules() const { return rules_; }

 private:
  bool applyPopupSections(CustomizationDocument& document, ItemTable& items, bool creationFlag);
  void clearPopupFieldsRequired(CustomizationDocument& document, ItemTable& items);
  void applyStringLimitOverride(CustomizationDocument& document, ItemTable& items, const Text& name);
  // Adds an attribute item unless one of that name exists.
  static void addAttribute(ItemTable& items, const Text& name, const Text& value);

  Text accountName_;
  PopupRuleTable rules_;
};

}  // namespace capsdb
