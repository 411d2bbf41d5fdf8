// The coordinator of a string feature (a job name, a user name): the item's
// limits configure the edit box, its value fills it, and what the user types
// goes back to the model.
#pragma once
#include <memory>

#include "FeatureCoordinator.h"

class EditBoxAdapter;

class StringCoordinator : public FeatureCoordinator {
 public:
  static std::shared_ptr<StringCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                   HWND screen);
  StringCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen)
      : FeatureCoordinator(std::move(name), std::move(model), screen) {}

  std::u16string getClassName() override { return u"StringCoordinator"; }
  void onUpdated() override;
  int32_t onControlEvent() override;
  void applyItem(const CdbItemRecord& item) override;
  void restoreValue() override;
  // Kept once.
  virtual void setControlAdapter(const std::shared_ptr<EditBoxAdapter>& adapter);

 private:
  std::shared_ptr<EditBoxAdapter> adapter_;
};
