// The watermark dialog's window: the framework's modal sub-dialog with the
// plug-in's watermark store. OK asks about edits not saved into the list
// and commits the list; Cancel reverts the list to its last saved state.
#pragma once

#include <memory>

#include "SubDialog.h"

class WatermarkStore;

class WatermarkDialog : public SubDialog {
 public:
  WatermarkDialog(std::u16string name, const GuiContext& context, HWND owner, std::shared_ptr<WatermarkStore> store)
      : SubDialog(std::move(name), context, owner), store_(std::move(store)) {}

  // Stays open (false) when an item is invalid or the close question says so.
  bool pressOk() override;
  void pressCancel() override;

  const std::shared_ptr<WatermarkStore>& store() const { return store_; }

 private:
  std::shared_ptr<WatermarkStore> store_;
};
