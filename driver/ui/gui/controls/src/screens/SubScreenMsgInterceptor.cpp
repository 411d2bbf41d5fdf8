/*
 * Stands in the parent's component tree for a sub-screen: it passes messages and painting on to
 * it, and creates its windows on the first show.
 */
#include "SubScreenMsgInterceptor.h"

#include <new>

#include "MakeShared.h"
#include "SubScreen.h"

std::shared_ptr<SubScreenMsgInterceptor> SubScreenMsgInterceptor::create(const std::u16string& name, HWND parent,
                                                                         std::shared_ptr<SubScreen> target) {
  auto* raw = new (std::nothrow) SubScreenMsgInterceptor(name, parent, std::move(target));
  if (!raw) throw BadAllocation("Bad Allocation : GuiContainer.");
  return std::shared_ptr<SubScreenMsgInterceptor>(raw);
}

bool SubScreenMsgInterceptor::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (GuiComponent::onCommand(window, message, wParam, lParam, result)) return true;
  if (!target_) return false;
  try {
    const bool handled = target_->handleMessage(window, message, wParam, lParam, result);
    // A dialog procedure's real answer lies in DWLP_MSGRESULT. The sub-screen left it on its inner
    // window, so it is copied to the window the message came to.
    if (HWND inner = handled ? target_->innerWindow() : nullptr)
      SetWindowLongPtrW(window, DWLP_MSGRESULT, GetWindowLongPtrW(inner, DWLP_MSGRESULT));
    return handled;
  } catch (...) {
    return false;
  }
}

void SubScreenMsgInterceptor::paint(HDC dc) {
  if (target_) target_->paintDecorations(dc);
}

void SubScreenMsgInterceptor::show() {
  // The windows are made once, before the base class shows anything, since createWindows must not
  // run twice.
  if (!shown_) {
    shown_ = true;
    if (target_) target_->createWindows();
  }
  GuiComponent::show();
}
