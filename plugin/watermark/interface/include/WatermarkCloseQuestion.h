// What the watermark dialog asks when it is closed with OK while its values
// differ from the selected stored watermark: save them (Update for a user
// watermark, Add as a new one for a preset), drop them, or stay open.
#pragma once

#include <memory>
#include <string>

#include "windows.h"

class DataModel;
class MetaDataIF;
class WatermarkStore;

class WatermarkCloseQuestion {
 public:
  static constexpr int kSaved = IDYES;   // continue after Yes
  static constexpr int kDropped = IDNO;  // continue after No
  static constexpr int kStayOpen = IDCANCEL;

  WatermarkCloseQuestion(std::shared_ptr<DataModel> model, HWND window, MetaDataIF* metaData,
                         std::shared_ptr<WatermarkStore> store)
      : model_(std::move(model)), window_(window), metaData_(metaData), store_(std::move(store)) {}

  // A setting of the selected entry (its identity aside: type, name and text
  // ids) differs from the dialog's value.
  bool hasUnsavedChanges();
  // The dialog's value text of the setting; empty without such an item.
  std::u16string getCurrentValue(const std::u16string& name);
  // Yes saves and reloads (kSaved, or kStayOpen when the save was refused and
  // warned about), No reloads the stored values (kDropped), Cancel kStayOpen.
  int confirmClose();

 private:
  std::shared_ptr<DataModel> model_;
  HWND window_;
  MetaDataIF* metaData_;
  std::shared_ptr<WatermarkStore> store_;
};
