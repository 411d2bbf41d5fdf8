#include "GuiComponent.h"

#include <stdexcept>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "DialogUnitScale.h"
#include "LangDB.h"
#include "MetaDataIF.h"

GuiComponent::GuiComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                           std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                           MetaDataIF* textSource)
    : owner_(std::move(owner)),
      parent_(parent),
      controlId_(controlId),
      name_(std::move(name)),
      pool_(std::move(pool)),
      textSource_(textSource) {
  pixels_.x = ScaleDialogX(rect.x);
  pixels_.width = ScaleDialogX(rect.width);
  pixels_.y = ScaleDialogY(rect.y);
  pixels_.height = ScaleDialogY(rect.height);
  pixels_.style = rect.style;
}

GuiComponent::~GuiComponent() {
  try {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (pool_ && controlId_ != kNoControlId) pool_->release(controlId_);
  } catch (...) {
  }
}

std::shared_ptr<GuiComponent> asGuiComponent(const std::shared_ptr<void>& value) {
  return std::dynamic_pointer_cast<GuiComponent>(std::static_pointer_cast<ScreenComponent>(value));
}

HWND GuiComponent::makeWindow(DWORD exStyle, const char16_t* className, const std::u16string& text,
                              DWORD windowStyle) {
  return CreateWindowExW(exStyle, className, text.c_str(), windowStyle, pixels_.x, pixels_.y, pixels_.width,
                         pixels_.height, parent_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId_)),
                         nullptr, nullptr);
}

bool GuiComponent::onCommand(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  try {
    if (message != WM_COMMAND || LOWORD(wParam) != controlId_ || !isEnabled()) return false;
    onCommandNotification(HIWORD(wParam));
    result = 0;
    return true;
  } catch (...) {
    return false;
  }
}

void GuiComponent::updateText() {
  try {
    show();
    if (text_.empty() && textSource_)
      if (LangDB* lang = textSource_->getLangDB(0))
        if (const char16_t* wording = lang->getWording(name_.c_str(), labelMode_ ? 2 : 0)) text_ = wording;
    if (text_.empty()) text_ = name_;
    if (window_) SetWindowTextW(window_, text_.c_str());
  } catch (...) {
  }
}

void GuiComponent::invalidate(bool erase) {
  if (!window_) return;
  RECT rect{};
  GetWindowRect(window_, &rect);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&rect), 2);
  InvalidateRect(parent_, &rect, erase ? TRUE : FALSE);
}

void GuiComponent::applyState() {
  switch (state_) {
    case Enabled:
      ShowWindow(window_, SW_SHOWNORMAL);
      EnableWindow(window_, TRUE);
      break;
    case Disabled:
      ShowWindow(window_, SW_SHOWNORMAL);
      EnableWindow(window_, FALSE);
      break;
    case Hidden:
      ShowWindow(window_, SW_HIDE);
      break;
  }
}

void GuiComponent::show() {
  try {
    if (!window_) {
      window_ = createWindow();
      if (window_) SendMessageW(window_, WM_SETFONT, SendMessageW(parent_, WM_GETFONT, 0, 0), TRUE);
    }
    if (window_ && !shown_) {
      applyState();
      invalidate(true);
    }
    shown_ = true;
  } catch (...) {
  }
}

void GuiComponent::hide() {
  if (!window_ || !shown_) return;
  EnableWindow(window_, FALSE);
  ShowWindow(window_, SW_HIDE);
  shown_ = false;
}

void GuiComponent::setHidden() {
  if (window_ && shown_ && state_ != Hidden) ShowWindow(window_, SW_HIDE);
  state_ = Hidden;
}

void GuiComponent::setEnabled() {
  if (window_ && shown_ && state_ != Enabled) {
    ShowWindow(window_, SW_SHOWNORMAL);
    EnableWindow(window_, TRUE);
  }
  state_ = Enabled;
}

void GuiComponent::setDisabled() {
  if (window_ && shown_ && state_ != Disabled) {
    ShowWindow(window_, SW_SHOWNORMAL);
    EnableWindow(window_, FALSE);
  }
  state_ = Disabled;
}

void GuiComponent::setText(const std::u16string& text) {
  if (window_) SetWindowTextW(window_, text.c_str());
  text_ = text;
}

bool GuiComponent::setFocus() {
  if (!window_ || !isEnabled()) return false;
  SetFocus(window_);
  return true;
}

std::shared_ptr<GuiComponent> GuiComponent::findComponent(const std::u16string& className, const std::u16string& name) {
  if ((name.empty() || name == name_) && (className.empty() || className == getClassName())) return shared_from_this();
  return nullptr;
}

std::shared_ptr<Coordinator> GuiComponent::findOwner(const std::u16string& className, const std::u16string& name) {
  std::shared_ptr<Coordinator> owner = owner_.lock();
  if (!owner || !(name.empty() || name == name_) || !(className.empty() || className == owner->getClassName()))
    return nullptr;
  return owner;
}

std::u16string GuiComponent::nameOfWindow(HWND window) { return window && window == window_ ? name_ : u""; }

void keepWholeGui(std::shared_ptr<GuiComponent>& held, const std::shared_ptr<GuiComponent>& component) {
  try {
    if (!component) throw std::invalid_argument("whole_gui is NULL.");
    if (!held) held = component;
  } catch (...) {
  }
}
