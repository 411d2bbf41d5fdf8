/*
 * Wraps a Win32 button that is a check box or a radio button, depending on its style bits. The
 * checked state is kept by the window itself and is read and changed by messages. A user's click
 * arrives through onCommandNotification and a click from code through toggle, and both inform the
 * owner. CheckBoxAdapter translates the state to and from the texts "on" and "off".
 */
#include "TwoStateButtonComponent.h"

#include <new>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "LangDB.h"
#include "MakeShared.h"
#include "MetaDataIF.h"

TwoStateButtonComponent::TwoStateButtonComponent(std::u16string name, const ItemRect& rect, uint16_t controlId,
                                                 HWND parent, std::weak_ptr<Coordinator> owner,
                                                 std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource)
    : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource) {
  setLabelMode(true);
}

std::shared_ptr<TwoStateButtonComponent> TwoStateButtonComponent::create(const std::u16string& name,
                                                                         const ItemRect& rect, HWND parent,
                                                                         std::weak_ptr<Coordinator> owner,
                                                                         const std::shared_ptr<ControlIdPool>& pool,
                                                                         MetaDataIF* textSource) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    return makeShared(new TwoStateButtonComponent(name, rect, id, parent, std::move(owner), pool, textSource));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

HWND TwoStateButtonComponent::createWindow() {
  // A radio button is a stop for Tab only while it is checked (the button
  // marks itself so): its group is one stop.
  const bool radio = (style() & 0x9) != 0;
  // The auto kinds change their own state when clicked, so the click handler has nothing to do but
  // inform the owner.
  const DWORD kind = radio ? BS_AUTORADIOBUTTON : (WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX);
  return makeWindow(WS_EX_NOPARENTNOTIFY, u"Button", text(), style() | kind | 0x50000000);
}

void TwoStateButtonComponent::onCommandNotification(int32_t code) {
  if (code != BN_CLICKED) return;
  if (auto owner = ownerCoordinator()) owner->onNotify(0, nullptr);
}

void TwoStateButtonComponent::showWithCaption(const std::u16string& section) {
  try {
    show();
    std::u16string caption;
    if (textSource())
      if (LangDB* lang = textSource()->getLangDB(0))
        if (const char16_t* wording = lang->getOptionWording(section.c_str(), getName().c_str(), 2)) caption = wording;
    // The caption is still empty if the text source, its language database or the wording is
    // missing; the component's name then stands in.
    if (caption.empty()) caption = getName();
    if (getHwnd()) SetWindowTextW(getHwnd(), caption.c_str());
  } catch (...) {
  }
}

void TwoStateButtonComponent::check() { SendMessageW(getHwnd(), BM_SETCHECK, BST_CHECKED, 0); }

void TwoStateButtonComponent::uncheck() { SendMessageW(getHwnd(), BM_SETCHECK, BST_UNCHECKED, 0); }

// Sets the state without informing the owner, since BM_SETCHECK raises no BN_CLICKED. A button
// already in the wanted state gets no message.
void TwoStateButtonComponent::setChecked(bool checked) {
  if (!getHwnd()) return;
  const bool now = SendMessageW(getHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (now == checked) return;
  if (checked)
    check();
  else
    uncheck();
}

// The button is looked up by its id among the parent's children, so that id must be unique there.
bool TwoStateButtonComponent::isChecked() { return IsDlgButtonChecked(parentWindow(), getControlId()) != 0; }

// Does nothing without an owner or while disabled. The owner is informed last, so that it reads
// the new state; checking also takes the focus, unchecking does not.
void TwoStateButtonComponent::toggle() {
  auto owner = ownerCoordinator();
  if (!owner || !isEnabled()) return;
  if (isChecked()) {
    uncheck();
  } else {
    check();
    setFocus();
  }
  owner->onNotify(0, nullptr);
}

// Values other than "on" and "off" leave the box as it is.
void CheckBoxAdapter::setValue(const std::u16string& value) {
  if (!box_) return;
  if (value == u"on" && !box_->isChecked())
    box_->check();
  else if (value == u"off" && box_->isChecked())
    box_->uncheck();
}

std::u16string CheckBoxAdapter::getValue() {
  // Without a box the value is empty, which differs from "off".
  if (!box_) return {};
  return box_->isChecked() ? u"on" : u"off";
}

void CheckBoxAdapter::activate() {
  if (box_) box_->toggle();
}
