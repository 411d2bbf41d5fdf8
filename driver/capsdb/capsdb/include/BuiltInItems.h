// Items the database builds itself: the import-name item and the device
// portal button.
#pragma once

#include <functional>

#include "CapsItem.h"

namespace capsdb {

// Asks the device for the import name; false when it cannot be had.
using ImportNameFetcher = std::function<bool(Text& name)>;

// "wimportname": fetched from the device once, on the first read.
class ImportNameItem : public CapsItem {
 public:
  explicit ImportNameItem(ImportNameFetcher fetcher);
  const Text& getCurrentValue() override;
  Text getCurrentValueCopy() override { return getCurrentValue(); }
  // Device-linked: a set is accepted and dropped.
  bool setValue(const Text&, int32_t) override { return true; }
  using CapsItem::setValue;
  ItemDescriptionPtr getDescription() override;
  Text getKind() const override { return u"string"; }
  bool serialize(StreamWriter&) override { return true; }
  Text getDataValueText(int32_t) override { return getCurrentValue(); }
  virtual Text getOwnDefault() const { return defaultValue_; }

 private:
  ImportNameFetcher fetcher_;
  bool pending_ = true;
};

// "btn_deviceportal": disabled while "wimportname" is empty, as found when
// the button is described.
std::unique_ptr<CapsItem> makeDevicePortalItem(ItemTable& table);

}  // namespace capsdb
