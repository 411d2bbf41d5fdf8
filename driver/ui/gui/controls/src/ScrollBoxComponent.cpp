/*
 * Runs a scroll bar whose position is held in a hidden number box. Scroll messages and the mouse
 * wheel reach onCommand, which hands them to onScroll; that works out the new position, moves the
 * thumb and the box together, and notifies the owner once the move is large enough. info_ mirrors
 * the bar's range, page and thumb, and its limits bound each new position. Most state changes are
 * passed on to the number box as well, which is then hidden again.
 */
#include "ScrollBoxComponent.h"

#include <algorithm>
#include <new>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "MakeShared.h"

std::shared_ptr<ScrollBoxComponent> ScrollBoxComponent::create(const std::u16string& name, const ItemRect& rect,
                                                               const ItemRect& valueRect, HWND parent,
                                                               std::weak_ptr<Coordinator> owner,
                                                               const std::shared_ptr<ControlIdPool>& pool,
                                                               MetaDataIF* textSource) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    auto box = makeShared(new ScrollBoxComponent(name, rect, id, parent, owner, pool, textSource));
    box->valueBox_ = ValueEditBoxComponent::create(name, valueRect, parent, owner, pool, textSource);
    if (!box->valueBox_) return nullptr;
    // The position is kept in the number box; it is never shown.
    box->valueBox_->setHidden();
    return box;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

ScrollBoxComponent::ScrollBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                       std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                       MetaDataIF* textSource)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource) {
  // The scroll functions read the structure's size from this field, so it is set before any of
  // them is called.
  info_.cbSize = 28;
}

ScrollBoxComponent::~ScrollBoxComponent() { valueBox_.reset(); }  // empties valueBox_ before the box ends

HWND ScrollBoxComponent::createWindow() {
  return makeWindow(WS_EX_NOPARENTNOTIFY, u"SCROLLBAR", text(), style() | WS_CHILD | WS_VISIBLE);
}

// Without a window the values simply stay in info_; only the fields named by mask are sent to the
// bar.
void ScrollBoxComponent::applyInfo(UINT mask) {
  if (!getHwnd()) return;
  info_.fMask = mask;
  SetScrollInfo(getHwnd(), SB_CTL, &info_, TRUE);
}

// With a window present, this puts the bar back to 0 to 100 with a page of 1, so a range or page
// set earlier has to be set again afterwards.
void ScrollBoxComponent::updateText() {
  GuiComponent::updateText();
  if (getHwnd()) {
    info_.nMin = 0;
    info_.nMax = 100;
    info_.nPage = 1;
    // SIF_DISABLENOSCROLL greys the bar, instead of removing it, when there is nothing to scroll.
    applyInfo(SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL);
  }
  valueBox_->updateText();
  valueBox_->setSilent(true);
  // Later moves are measured from here, so the value the box already holds does not count as
  // movement.
  lastNotified_ = valueBox_->getValue();
}

void ScrollBoxComponent::show() {
  GuiComponent::show();
  valueBox_->show();
  // This must come after show(), so that the number box ends up hidden; hide, setEnabled and
  // setDisabled keep the same order.
  valueBox_->setHidden();
}

void ScrollBoxComponent::hide() {
  GuiComponent::hide();
  valueBox_->hide();
  valueBox_->setHidden();
}

void ScrollBoxComponent::setStyle(uint32_t bits, bool replace) {
  GuiComponent::setStyle(bits, replace);
  valueBox_->setStyle(bits, replace);
}

void ScrollBoxComponent::clearStyle(uint32_t bits) {
  GuiComponent::clearStyle(bits);
  valueBox_->clearStyle(bits);
}

void ScrollBoxComponent::addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler) {
  GuiComponent::addMessageHandler(predicate, handler);
  valueBox_->addMessageHandler(predicate, handler);
}

void ScrollBoxComponent::setHidden() {
  GuiComponent::setHidden();
  valueBox_->setHidden();
}

void ScrollBoxComponent::setEnabled() {
  GuiComponent::setEnabled();
  valueBox_->setEnabled();
  valueBox_->setHidden();
}

void ScrollBoxComponent::setDisabled() {
  GuiComponent::setDisabled();
  valueBox_->setDisabled();
  valueBox_->setHidden();
}

std::u16string ScrollBoxComponent::nameOfWindow(HWND window) {
  std::u16string own = GuiComponent::nameOfWindow(window);
  return own.empty() ? valueBox_->nameOfWindow(window) : own;
}

// The two ends may come in either order for the bar. A step of 0 asks onScroll to work one out at
// the next scroll.
void ScrollBoxComponent::setRange(int32_t first, int32_t second, int32_t step, int32_t decimals) {
  step_ = step;
  info_.nMin = std::min(first, second);
  info_.nMax = std::max(first, second);
  applyInfo(SIF_RANGE);
  valueBox_->setRange(first, second, decimals);
}

// Takes the height of the given window, in pixels, as the page size. The window is remembered even
// if the bar does not exist yet, because the wheel also works over it. Returns 0 only when its
// rectangle cannot be read.
int32_t ScrollBoxComponent::setPageWindow(HWND window) {
  pageWindow_ = window;
  if (!getHwnd()) return 1;
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return 0;
  info_.nPage = static_cast<UINT>(std::max<LONG>(0, rect.bottom - rect.top));
  applyInfo(SIF_PAGE);
  return 1;
}

int32_t ScrollBoxComponent::getPosition() { return valueBox_->getValue(); }

// The lower end wins if the page leaves no room: with nMin 0 and a last position of -50, a request
// for 30 gives 0.
int32_t ScrollBoxComponent::limit(int32_t position) const {
  return std::max(info_.nMin, std::min(position, lastPosition()));
}

void ScrollBoxComponent::setPosition(int32_t position) {
  position = limit(position);
  setThumb(position);
  valueBox_->setValue(position);
}

void ScrollBoxComponent::setThumb(int32_t position) {
  // Skipping an unchanged position avoids a needless redraw of the bar.
  if (!getHwnd() || position == info_.nPos) return;
  info_.nPos = position;
  applyInfo(SIF_POS);
}

bool ScrollBoxComponent::overWindow(HWND window, POINT point) const {
  RECT rect{};
  if (!window || !GetWindowRect(window, &rect)) return false;
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

bool ScrollBoxComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (GuiComponent::onCommand(window, message, wParam, lParam, result)) return true;
  if (!valueBox_) return false;  // ending
  bool handled = false;
  try {
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && isEnabled() && lParam &&
        GetWindowLongPtrW(reinterpret_cast<HWND>(lParam), GWLP_ID) == getControlId()) {
      onScroll(LOWORD(wParam));
      result = 0;
      handled = true;
    } else if (message == WM_MOUSEWHEEL && isEnabled()) {
      // Screen coordinates are signed, as a monitor left of or above the main one has negative
      // ones: a low word of 0xFFF6 is -10.
      const POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      if (overWindow(getHwnd(), point) || overWindow(pageWindow_, point)) {
        // A positive wheel delta means turned away from the user, which scrolls up.
        onScroll(static_cast<int16_t>(HIWORD(wParam)) <= 0 ? SB_PAGEDOWN : SB_PAGEUP);
        result = 0;
        handled = true;
      }
    }
    // The number box sees the message even if it was handled above. When the box consumes it, the
    // thumb follows its value, but only if validate() returns 0.
    if (valueBox_->onCommand(window, message, wParam, lParam, result)) {
      if (valueBox_->validate() == 0) setThumb(valueBox_->getValue());
      return true;
    }
  } catch (...) {
  }
  return handled;
}

void ScrollBoxComponent::onScroll(int32_t code) {
  try {
    if (step_ == 0) {
      // One twentieth of the positions a page can start at, at least 1.
      const int32_t positions = lastPosition() - info_.nMin;
      // With 200 positions the step is 10; with 15 the division gives 0, so it becomes 1. The
      // result is kept in step_ until setRange replaces it.
      step_ = std::max(1, positions / 20);
    }
    int32_t position = valueBox_->getValue();
    switch (code) {
      case SB_LINEUP:
      case SB_PAGEUP:
        position -= step_;
        break;
      case SB_LINEDOWN:
      case SB_PAGEDOWN:
        position += step_;
        break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        if (getHwnd()) {
          // Asks only for the live drag position, which leaves the other fields of info_ alone. It
          // is read in full 32 bits, whereas the scroll message carries just 16.
          info_.fMask = SIF_TRACKPOS;
          GetScrollInfo(getHwnd(), SB_CTL, &info_);
          position = info_.nTrackPos;
        }
        break;
      case SB_TOP:
        position = info_.nMin;
        break;
      case SB_BOTTOM:
        position = lastPosition();
        break;
      default:
        break;
    }
    position = limit(position);
    setPosition(position);
    const int32_t moved = position > lastNotified_ ? position - lastNotified_ : lastNotified_ - position;
    // The thumb and box have already moved; only the notification is held back. With a step of 10
    // and the last notice at 40, 47 is silent and 50 notifies. lastNotified_ stays put meanwhile,
    // so small moves add up, and reaching either end notifies at once.
    if (moved < step_ && position != info_.nMin && position != lastPosition()) return;
    lastNotified_ = position;
    if (std::shared_ptr<Coordinator> owner = ownerCoordinator()) owner->onNotify(0, nullptr);
  } catch (...) {
  }
}
