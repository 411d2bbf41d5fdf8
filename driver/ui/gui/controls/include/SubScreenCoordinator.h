// Ties a menu (a tab row or an icon list) to the content its sub-screen
// shows: the menu offers the content names, and picking another entry
// switches the content once the current one's input is valid; otherwise
// the menu goes back to the current entry.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Coordinator.h"

class ControlAdapter;
class SubScreen;

class SubScreenCoordinator : public Coordinator {
 public:
  static std::shared_ptr<SubScreenCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                      HWND window, std::shared_ptr<SubScreen> subScreen,
                                                      std::vector<std::u16string> names, std::u16string first);
  SubScreenCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND window,
                       std::shared_ptr<SubScreen> subScreen, std::vector<std::u16string> names, std::u16string first)
      : Coordinator(std::move(name), std::move(model), window),
        names_(std::move(names)),
        current_(std::move(first)),
        subScreen_(std::move(subScreen)) {}

  void update() override;
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"SubScreenCoordinator"; }
  // Kept once.
  virtual void setSwitcher(std::shared_ptr<ControlAdapter> switcher);

  const std::u16string& current() const { return current_; }

 private:
  std::shared_ptr<ControlAdapter> switcher_;
  std::vector<std::u16string> names_;
  std::u16string current_;
  std::shared_ptr<SubScreen> subScreen_;
};
