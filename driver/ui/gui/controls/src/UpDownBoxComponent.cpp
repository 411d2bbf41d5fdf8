/*
 * Joins a number field, buddy_, with a Win32 up-down control whose arrows step the number. The
 * field owns the value: getValue reads it there, while setValue and setRange update the arrows as
 * well. Showing, hiding, moving, enabling and message handlers are passed on to both parts. A
 * press on an arrow arrives as WM_NOTIFY in onCommand and goes through onDeltaPos, which sets the
 * new value and informs the owner.
 */
#include "UpDownBoxComponent.h"

#include <algorithm>
#include <new>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "MakeShared.h"
#include "win/comctl.h"

std::shared_ptr<UpDownBoxComponent> UpDownBoxComponent::create(const std::u16string& name, const ItemRect& rect,
                                                               HWND parent, std::weak_ptr<Coordinator> owner,
                                                               const std::shared_ptr<ControlIdPool>& pool,
                                                               MetaDataIF* textSource) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    auto box = makeShared(new UpDownBoxComponent(name, rect, id, parent, owner, pool, textSource));
    // The field shares the name and rectangle but takes a control id of its own. Its create can
    // return null, which is why the other methods test buddy_. owner is copied, not moved, in the
    // line above because it is needed again here.
    box->buddy_ = ValueEditBoxComponent::create(name, rect, parent, owner, pool, textSource);
    return box;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

UpDownBoxComponent::UpDownBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                       std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                       MetaDataIF* textSource)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource),
      layoutWidth_(rect.width) {}

UpDownBoxComponent::~UpDownBoxComponent() { buddy_.reset(); }  // empties buddy_ before the field ends

// The arrows are as wide as a scroll bar at the right end of the rectangle:
// attached to the number field they take only that much of its width.
HWND UpDownBoxComponent::createWindow() {
  const ItemRect& place = pixelRect();
  // The arrows are never wider than the rectangle. With x 10, width 100 and a 17-pixel scroll bar
  // they start at 10 + 100 - 17 = 93.
  const int32_t arrows = std::min<int32_t>(GetSystemMetrics(SM_CXVSCROLL), place.width);
  HWND window =
      CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, u"msctls_updown32", text().c_str(), style() | 0x50800024,
                      place.x + place.width - arrows, place.y, arrows, place.height, parentWindow(),
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(getControlId())), nullptr, nullptr);
  if (window && buddy_ && buddy_->getHwnd())
    SendMessageW(window, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy_->getHwnd()), 0);
  if (window && buddy_) {
    // The range goes before the position because the control forces a position into its current
    // range.
    SendMessageW(window, UDM_SETRANGE32, static_cast<WPARAM>(buddy_->minimum()), buddy_->maximum());
    SendMessageW(window, UDM_SETPOS32, 0, buddy_->getValue());
  }
  return window;
}

void UpDownBoxComponent::show() {
  // The field comes first because createWindow attaches the arrows only to a field that already
  // has a window.
  if (buddy_) buddy_->show();
  GuiComponent::show();
}

void UpDownBoxComponent::updateText() {
  try {
    GuiComponent::updateText();
    if (buddy_) buddy_->updateText();
    // The number is shown by the field, so the arrows window carries no text.
    storeText(u"");
    if (!getHwnd()) return;
    SetWindowTextW(getHwnd(), u"");
    RECT rect{};
    GetWindowRect(getHwnd(), &rect);
    // Both corners are converted from screen to parent coordinates, as SetWindowPos expects for a
    // child window.
    MapWindowPoints(nullptr, parentWindow(), reinterpret_cast<POINT*>(&rect), 2);
    // Puts the arrows back at the right end: a width of 100 with arrows 17 wide gives a shift of
    // 83.
    const int32_t shift = pixelRect().width - (rect.right - rect.left);
    SetWindowPos(getHwnd(), nullptr, pixelRect().x + shift, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } catch (...) {
  }
}

bool UpDownBoxComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  try {
    if (GuiComponent::onCommand(window, message, wParam, lParam, result)) return true;
    if (message == WM_NOTIFY && wParam == getControlId() && lParam) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (static_cast<int32_t>(header->code) == static_cast<int32_t>(UDN_DELTAPOS)) {
        // The notification data has this larger type only for UDN_DELTAPOS, so the code must be
        // checked before the cast.
        const auto* step = reinterpret_cast<const NMUPDOWN*>(lParam);
        onDeltaPos(step->iPos, step->iDelta);
        result = 0;
        return true;
      }
    }
    // What the arrows do not handle is offered to the field, which gets its own edit notifications
    // this way.
    return buddy_ && buddy_->onCommand(window, message, wParam, lParam, result);
  } catch (...) {
    return false;
  }
}

void UpDownBoxComponent::moveBy(int32_t dx, int32_t dy) {
  GuiComponent::moveBy(dx, dy);
  if (buddy_) buddy_->moveBy(dx, dy);
}

void UpDownBoxComponent::addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler) {
  GuiComponent::addMessageHandler(predicate, handler);
  // Registered on both parts, so a handler works whichever of the two windows receives the
  // message.
  if (buddy_) buddy_->addMessageHandler(predicate, handler);
}

RECT UpDownBoxComponent::getRect() {
  const RECT own = GuiComponent::getRect();
  const RECT field = buddy_ ? buddy_->getRect() : RECT{};
  RECT both{};
  // UnionRect ignores an empty rectangle, so a missing field adds nothing.
  UnionRect(&both, &own, &field);
  return both;
}

void UpDownBoxComponent::hide() {
  GuiComponent::hide();
  if (buddy_) buddy_->hide();
}

void UpDownBoxComponent::setHidden() {
  GuiComponent::setHidden();
  if (buddy_) buddy_->setHidden();
}

void UpDownBoxComponent::setEnabled() {
  GuiComponent::setEnabled();
  if (buddy_) buddy_->setEnabled();
}

void UpDownBoxComponent::setDisabled() {
  GuiComponent::setDisabled();
  if (buddy_) buddy_->setDisabled();
}

std::u16string UpDownBoxComponent::nameOfWindow(HWND window) {
  std::u16string name = GuiComponent::nameOfWindow(window);
  // A window that is not the component's own may belong to the field.
  if (name.empty() && buddy_) name = buddy_->nameOfWindow(window);
  return name;
}

void UpDownBoxComponent::onDeltaPos(int32_t, int32_t delta) {
  try {
    if (!buddy_) return;
    // Steps from the number in the field, not from the position the control reports. The sum is
    // made in 64 bits: 2147483647 plus 1 would overflow an int32_t, but here it is clamped back to
    // 2147483647.
    const int64_t value = static_cast<int64_t>(buddy_->getValue()) + delta;
    setValue(static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
    // The owner is informed after the value is set, so it reads the new one.
    if (auto owner = ownerCoordinator()) owner->onNotify(0, nullptr);
    buddy_->selectAll();
  } catch (...) {
  }
}

void UpDownBoxComponent::setRange(int32_t a, int32_t b, int32_t decimals) {
  // The limits may come in either order: 10 and 0 give the range 0 to 10.
  const int32_t minimum = std::min(a, b);
  const int32_t maximum = std::max(a, b);
  if (getHwnd()) SendMessageW(getHwnd(), UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
  if (buddy_) buddy_->setRange(minimum, maximum, decimals);
}

int32_t UpDownBoxComponent::getValue() { return buddy_ ? buddy_->getValue() : 0; }

void UpDownBoxComponent::setValue(int32_t value) {
  if (getHwnd()) SendMessageW(getHwnd(), UDM_SETPOS32, 0, value);
  if (buddy_) buddy_->setValue(value);
}
