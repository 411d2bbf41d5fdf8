// The place of a sub-screen in its parent screen's component tree: a
// component without a window that creates the sub-screen's windows when it
// is first shown, passes the parent's messages on to the sub-screen and
// lets it paint its decorations on the parent's window.
#pragma once
#include <memory>

#include "GuiComponent.h"

class SubScreen;

class SubScreenMsgInterceptor : public GuiComponent {
 public:
  // Fails with "Bad Allocation : GuiContainer." when it cannot be allocated.
  static std::shared_ptr<SubScreenMsgInterceptor> create(const std::u16string& name, HWND parent,
                                                         std::shared_ptr<SubScreen> target);
  SubScreenMsgInterceptor(std::u16string name, HWND parent, std::shared_ptr<SubScreen> target)
      : GuiComponent(std::move(name), {}, kNoControlId, parent, {}, nullptr, nullptr), target_(std::move(target)) {}

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void paint(HDC dc) override;
  void show() override;
  HWND createWindow() override { return nullptr; }
  std::u16string getClassName() const override { return u"SubScreenMsgInterceptor"; }

  const std::shared_ptr<SubScreen>& target() const { return target_; }

 private:
  std::shared_ptr<SubScreen> target_;
  bool shown_ = false;
};
