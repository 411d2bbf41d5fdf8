// Shows one of several groups of controls by the value of a feature: the
// group registered under the current value, else the one under
// "@otherwise"; every other group is hidden. Without the feature (or while
// it is invisible) the group of the smallest value is shown.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Coordinator.h"

class GuiComponent;

class DisplaySwitcher : public Coordinator {
 public:
  static std::shared_ptr<DisplaySwitcher> create(const std::u16string& feature, std::shared_ptr<DataModel> model,
                                                 HWND screen);
  DisplaySwitcher(std::u16string feature, std::shared_ptr<DataModel> model, HWND screen)
      : Coordinator(std::move(feature), std::move(model), screen) {}

  // A refresh re-shows every group: the next value change switches again.
  void update() override { lastValue_.reset(); }
  void onNotify(int32_t, void*) override {}
  void onValueChanged() override;
  std::u16string getClassName() override { return u"DisplaySwitcher"; }
  // The first group registered under a value stays; a group may be empty.
  virtual void addMember(const std::u16string& value, const std::shared_ptr<GuiComponent>& component);
  // False when the value is the one last switched to.
  virtual bool setLastValue(const std::u16string& value);

 private:
  void showOnly(const std::shared_ptr<GuiComponent>& shown);

  std::map<std::u16string, std::shared_ptr<GuiComponent>> members_;
  // Unset until the first switch and while the feature is missing.
  std::optional<std::u16string> lastValue_;
};
