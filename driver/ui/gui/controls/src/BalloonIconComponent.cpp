/*
 * Draws a picture button by answering WM_DRAWITEM and passes a click on to the owning coordinator.
 * The constructor's flag coordinatorDriven_ decides what shows and hides it: when it is false the
 * icon follows setEnabled and setDisabled in reverse, when it is true those two do nothing and
 * showIcon and hideIcon do the work. The first updateText also sets up the hand cursor and needs
 * the object to be held by a shared_ptr by then.
 */
#include "BalloonIconComponent.h"

#include <new>
#include <stdexcept>

#include "Command.h"
#include "ControlIdPool.h"
#include "Coordinator.h"
#include "MakeShared.h"

BalloonIconComponent::BalloonIconComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                           std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                           MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                                           bool coordinatorDriven)
    : ImageBoxComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource,
                        std::move(storage), u"balloon", true),
      coordinatorDriven_(coordinatorDriven) {
  setMargin(1);
}

std::shared_ptr<BalloonIconComponent> BalloonIconComponent::create(const std::u16string& name, const ItemRect& rect,
                                                                   HWND parent, std::weak_ptr<Coordinator> owner,
                                                                   const std::shared_ptr<ControlIdPool>& pool,
                                                                   MetaDataIF* textSource,
                                                                   std::shared_ptr<LocalStorage> storage,
                                                                   bool coordinatorDriven) {
  try {
    // The throw ends in the catch-all below, so a missing textSource gives the caller a null
    // pointer, while running out of memory is passed on as an exception.
    if (!textSource) throw std::invalid_argument("metadata is NULL.");
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    return makeShared(new BalloonIconComponent(name, rect, id, parent, std::move(owner), pool, textSource,
                                               std::move(storage), coordinatorDriven));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

HWND BalloonIconComponent::createWindow() {
  return makeWindow(WS_EX_NOPARENTNOTIFY, u"Button", text(), style() | 0x5003400B);
}

// Every other WM_DRAWITEM paints; the one between erases the icon's area, so
// the next paint lands on a fresh background.
bool BalloonIconComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (GuiComponent::onCommand(window, message, wParam, lParam, result)) return true;
  try {
    const auto* drawn = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // lParam points to a DRAWITEMSTRUCT only for WM_DRAWITEM, so the message has to be tested
    // before CtlID is read.
    if (message != WM_DRAWITEM || !drawn || drawn->CtlID != getControlId()) return false;
    const DRAWITEMSTRUCT& item = *drawn;
    if (!drawn_) {
      drawn_ = true;
      paintItem(item.hDC);
      drawFocus(item);
    } else {
      drawn_ = false;
      invalidate(true);
    }
    result = 1;
    return true;
  } catch (...) {
    return false;
  }
}

void BalloonIconComponent::onCommandNotification(int32_t code) {
  if (code != BN_CLICKED) return;
  if (auto owner = ownerCoordinator()) owner->onNotify(0, nullptr);
}

void BalloonIconComponent::updateText() {
  GuiComponent::updateText();
  try {
    if (cursorHandled_) return;
    // Set before the handler is added, so a later updateText does not add a second one, even if
    // this attempt throws.
    cursorHandled_ = true;
    addMessageHandler(
        MessagePredicates::isCursorOrMouse,
        bindCommand(makeShared(new TargetCommand([](const AnyRef& target) {
                      // The target arrives as an untyped pointer, so it goes back to GuiComponent
                      // first and only then down to the derived class.
                      static_cast<BalloonIconComponent*>(static_cast<GuiComponent*>(target.get()))->setHandCursor();
                    })),
                    std::static_pointer_cast<void>(shared_from_this())));
    // The default answer to WM_SETCURSOR sets the window class cursor, which would replace the
    // hand.
    suppressMessage(WM_SETCURSOR);
  } catch (...) {
  }
}

void BalloonIconComponent::setEnabled() {
  if (!coordinatorDriven_) setHidden();
}

void BalloonIconComponent::setDisabled() {
  if (!coordinatorDriven_) GuiComponent::setEnabled();
}

void BalloonIconComponent::showIcon() {
  // The call names GuiComponent because this class's own setEnabled does nothing while
  // coordinatorDriven_ is true.
  if (coordinatorDriven_) GuiComponent::setEnabled();
}

void BalloonIconComponent::hideIcon() {
  if (coordinatorDriven_) setHidden();
}

void BalloonIconComponent::drawFocus(const DRAWITEMSTRUCT& item) {
  if (!(item.itemState & ODS_FOCUS)) return;
  RECT client{};
  GetClientRect(getHwnd(), &client);
  // DrawFocusRect inverts pixels, so a second call on the same spot removes the frame; it relies
  // on a freshly erased background.
  DrawFocusRect(item.hDC, &client);
}

void BalloonIconComponent::setHandCursor() { SetCursor(LoadCursorW(nullptr, IDC_HAND)); }
