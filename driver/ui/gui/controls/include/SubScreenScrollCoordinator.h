// Ties a sub-screen's scroll bar to the position of its content: a moved
// scroll bar moves the content to the bar's position.
#pragma once
#include <memory>

#include "Coordinator.h"
#include "SubScreen.h"

class ScrollBoxComponent;

class SubScreen::ScrollCoordinator : public Coordinator {
 public:
  static std::shared_ptr<ScrollCoordinator> create(const std::u16string& name, HWND window);
  ScrollCoordinator(std::u16string name, HWND window) : Coordinator(std::move(name), nullptr, window) {}

  void update() override {}
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"SubScreen::ScrollCoordinator"; }
  // Kept once.
  virtual void setScrollBar(std::shared_ptr<ScrollBoxComponent> scrollBar);
  virtual void setTarget(const std::shared_ptr<SubScreen>& target) { target_ = target; }

 private:
  std::shared_ptr<ScrollBoxComponent> scrollBar_;
  std::weak_ptr<SubScreen> target_;
};
