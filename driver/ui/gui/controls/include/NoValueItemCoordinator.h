// The coordinator of a group that only follows its feature's state in the
// model (hidden, disabled, enabled): push buttons named after a feature.
#pragma once
#include "FeatureCoordinator.h"

class NoValueItemCoordinator : public FeatureCoordinator {
 public:
  static std::shared_ptr<NoValueItemCoordinator> create(const std::u16string& feature, std::shared_ptr<DataModel> model,
                                                        HWND screen);
  using FeatureCoordinator::FeatureCoordinator;

  std::u16string getClassName() override { return u"NoValueItemCoordinator"; }
  void onUpdated() override {}
  int32_t onControlEvent() override { return 2; }
  void applyItem(const CdbItemRecord&) override {}
  void restoreValue() override {}
};
