// The watermark name list of the dialog (wmk_namelist in a combo box):
// picking a name selects that stored watermark and shows its values, the
// positions the user set excepted.
#pragma once

#include "PickOneCoordinator.h"

class WatermarkStore;

class WatermarkNamelistCoordinator : public PickOneCoordinator {
 public:
  static std::shared_ptr<WatermarkNamelistCoordinator> create(const std::u16string& name,
                                                              std::shared_ptr<DataModel> model, HWND window,
                                                              std::shared_ptr<WatermarkStore> store);
  WatermarkNamelistCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND window,
                               std::shared_ptr<WatermarkStore> store)
      : PickOneCoordinator(std::move(name), std::move(model), window), store_(std::move(store)) {}

  std::u16string getClassName() override { return u"WatermarkNamelistCoordinator"; }
  // 0 accepted, 1 refused by the data model, 2 the name shown already.
  int32_t onControlEvent() override { return onSelect(); }
  virtual int32_t onSelect();

 private:
  std::shared_ptr<WatermarkStore> store_;
};
