// The coordinator of a range feature (copies, zoom): gives the item's limits
// and decimals to the up-down box, shows the current value and writes the
// user's value back as an integer text.
#pragma once
#include <memory>

#include "FeatureCoordinator.h"

class UpDownBoxHook;

class RangeCoordinator : public FeatureCoordinator {
 public:
  static std::shared_ptr<RangeCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                  HWND screen);
  RangeCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen)
      : FeatureCoordinator(std::move(name), std::move(model), screen) {}

  std::u16string getClassName() override { return u"RangeCoordinator"; }
  void onUpdated() override;
  // 1 for a value outside the item's limits, 2 for the current value.
  int32_t onControlEvent() override;
  void applyItem(const CdbItemRecord& item) override;
  void restoreValue() override;
  // Kept once.
  virtual void setControlAdapter(const std::shared_ptr<UpDownBoxHook>& hook);

 private:
  std::shared_ptr<UpDownBoxHook> hook_;
};

// The digits of a magnification (1: 0, 10: 1, 100: 2).
int32_t decimalsOfMagnification(int32_t magnification);
