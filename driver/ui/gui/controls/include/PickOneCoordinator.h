// The coordinator of a pick-one feature: shows the feature's options in one
// choice control (through the control's adapter), keeps the selection equal
// to the feature's value and writes the user's choice back.
#pragma once
#include <memory>
#include <vector>

#include "FeatureCoordinator.h"

class ControlAdapter;

struct RadioOption {
  std::u16string name;
  bool unavailable = false;
  bool operator==(const RadioOption& other) const { return name == other.name && unavailable == other.unavailable; }
};

class PickOneCoordinator : public FeatureCoordinator {
 public:
  static std::shared_ptr<PickOneCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                    HWND screen);
  PickOneCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen)
      : FeatureCoordinator(std::move(name), std::move(model), screen) {}

  std::u16string getClassName() override { return u"PickOneCoordinator"; }
  // Marks the option record stale: the next applyItem refills the control.
  void onUpdated() override;
  int32_t onControlEvent() override;
  void applyItem(const CdbItemRecord& item) override;
  void restoreValue() override;
  virtual void setControlAdapter(const std::shared_ptr<ControlAdapter>& adapter);
  virtual std::shared_ptr<ControlAdapter> getControlAdapter() { return adapter_; }

 private:
  std::shared_ptr<ControlAdapter> adapter_;
  bool itemUnavailable_ = false;
  std::vector<RadioOption> options_;
  bool stale_ = true;
};
