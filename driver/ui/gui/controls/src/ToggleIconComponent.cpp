/*
 * Makes an image behave like a button: releasing the left mouse button over it while it is enabled
 * runs the adapter, and the hand cursor shows that it can be clicked. onCommand lets the image box
 * base go first and looks only at messages the base did not handle. Whether the mouse is over the
 * icon is decided by hitTest.
 */
#include "ToggleIconComponent.h"

#include <new>
#include <stdexcept>

#include "ControlAdapter.h"
#include "ControlIdPool.h"
#include "MakeShared.h"

ToggleIconComponent::ToggleIconComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                         std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                         MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                                         std::shared_ptr<ControlAdapter> adapter, bool transparent)
    : ImageBoxComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource,
                        std::move(storage), u"", transparent),
      adapter_(std::move(adapter)) {}

std::shared_ptr<ToggleIconComponent> ToggleIconComponent::create(
    const std::u16string& name, const ItemRect& rect, HWND parent, std::weak_ptr<Coordinator> owner,
    const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
    std::shared_ptr<ControlAdapter> adapter, bool transparent) {
  try {
    // The throw is caught below, so a missing text source gives a null pointer, and no control id
    // has been taken yet.
    if (!textSource) throw std::invalid_argument("metadata is NULL.");
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    return makeShared(new ToggleIconComponent(name, rect, id, parent, std::move(owner), pool, textSource,
                                              std::move(storage), std::move(adapter), transparent));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

bool ToggleIconComponent::onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (ImageBoxComponent::onCommand(window, message, wParam, lParam, result)) return true;
  try {
    // Mouse coordinates are signed 16-bit values: without the cast, -5 would arrive as 65531.
    const int32_t x = static_cast<int16_t>(LOWORD(lParam));
    const int32_t y = static_cast<int16_t>(HIWORD(lParam));
    switch (message) {
      case WM_SETCURSOR: {
        // WM_SETCURSOR carries no position, so the cursor is asked for and converted to the
        // parent's client coordinates.
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(parentWindow(), &cursor);
        if (!hitTest(cursor.x, cursor.y) || !isEnabled()) return false;
        // Reporting the message as handled with a result of 1 keeps default processing from
        // putting the class cursor back over the hand.
        result = 1;
        return true;
      }
      case WM_LBUTTONUP:
        if (hitTest(x, y) && isEnabled()) activate();
        [[fallthrough]];
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK:
        if (hitTest(x, y) && isEnabled()) setHandCursor();
        result = 0;
        // The message stays unhandled even after a hit, so it is open to further processing.
        return false;
      default:
        return false;
    }
  } catch (...) {
    return false;
  }
}

void ToggleIconComponent::activate() {
  if (!adapter_) return;
  setHandCursor();
  adapter_->activate();
}

// The hand is a shared system cursor and must not be destroyed.
void ToggleIconComponent::setHandCursor() { SetCursor(LoadCursorW(nullptr, IDC_HAND)); }
