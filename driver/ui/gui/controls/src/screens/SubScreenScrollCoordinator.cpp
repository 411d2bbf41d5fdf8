/*
 * Turns scroll bar notifications into movement of the sub-screen, which it does not keep alive:
 * target_ is locked for each call.
 */
#include "SubScreenScrollCoordinator.h"

#include "ScrollBoxComponent.h"

std::shared_ptr<SubScreen::ScrollCoordinator> SubScreen::ScrollCoordinator::create(const std::u16string& name,
                                                                                   HWND window) {
  return createCoordinator<ScrollCoordinator>(name, window);
}

void SubScreen::ScrollCoordinator::setScrollBar(std::shared_ptr<ScrollBoxComponent> scrollBar) {
  if (!scrollBar_) scrollBar_ = std::move(scrollBar);
}

void SubScreen::ScrollCoordinator::onNotify(int32_t, void*) {
  try {
    std::shared_ptr<SubScreen> target = target_.lock();
    // The sign flips because moving down the bar moves the content up.
    if (target && scrollBar_) target->scrollTo(-scrollBar_->getPosition());
  } catch (...) {
  }
}
