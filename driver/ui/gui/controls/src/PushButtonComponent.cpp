/*
 * Wraps a Windows push button whose click is passed to the owning coordinator. create supplies the
 * control id, createWindow makes the window, and onCommandNotification runs the owner's command
 * and then looks after the keyboard focus.
 */
#include "PushButtonComponent.h"

#include <new>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "GuiContainer.h"
#include "MakeShared.h"

PushButtonComponent::PushButtonComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                         std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                         MetaDataIF* textSource)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource) {
  setLabelMode(true);
}

// An id is drawn from the pool only if the caller gave kNoControlId. Running out of memory is
// passed on to the caller; any other failure gives a null pointer.
std::shared_ptr<PushButtonComponent> PushButtonComponent::create(const std::u16string& name, const ItemRect& rect,
                                                                 HWND parent, std::weak_ptr<Coordinator> owner,
                                                                 const std::shared_ptr<ControlIdPool>& pool,
                                                                 MetaDataIF* textSource, uint16_t controlId) {
  try {
    uint16_t id = controlId;
    if (id == kNoControlId && pool) id = static_cast<uint16_t>(pool->acquire());
    return makeShared(new PushButtonComponent(name, rect, id, parent, std::move(owner), pool, textSource));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

HWND PushButtonComponent::createWindow() {
  return makeWindow(WS_EX_NOPARENTNOTIFY, u"Button", text(), style() | 0x50030000);
}

void PushButtonComponent::onCommandNotification(int32_t code) {
  try {
    if (code != BN_CLICKED) return;
    auto owner = ownerCoordinator();
    if (!owner) return;
    // The component may go with its screen while the command runs.
    auto self = shared_from_this();
    // With TRUE as the last argument, the first one is the window to focus, so the button has the
    // focus before the command runs.
    SendMessageW(parentWindow(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(getHwnd()), TRUE);
    owner->onNotify(0, nullptr);
    // The command may have disabled this very button; the focus then moves on, as a disabled
    // window takes no keys.
    if (!isEnabled())
      if (auto container = parentContainer()) container->focusNext(self);
  } catch (...) {
  }
}
