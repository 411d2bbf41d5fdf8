/*
 * Wraps one child window of a dialog, which is created on the first show() and not in the
 * constructor. Two things are tracked apart: state_ says enabled, disabled or hidden, and shown_
 * says whether the component is on display at all; the window follows state_ only while shown_ is
 * set. Commands arrive from the parent through onCommand(), and other messages through a replaced
 * window procedure that runs the registered handlers. Most entry points swallow exceptions, so a
 * failing call leaves the dialog running.
 */
#include "GuiComponent.h"

#include "Command.h"
#include "ControlIdPool.h"
#include "Coordinator.h"
#include "GuiContainer.h"
#include "DialogUnitScale.h"
#include "LangDB.h"
#include "MetaDataIF.h"

#include <stdexcept>

GuiComponent::GuiComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                           std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                           MetaDataIF* textSource)
    : owner_(std::move(owner)),
      parent_(parent),
      controlId_(controlId),
      name_(std::move(name)),
      pool_(std::move(pool)),
      textSource_(textSource) {
  // The layout rectangle is in dialog units, which scale differently across and down, so x and
  // width use one factor and y and height the other.
  pixels_.x = ScaleDialogX(rect.x);
  pixels_.width = ScaleDialogX(rect.width);
  pixels_.y = ScaleDialogY(rect.y);
  pixels_.height = ScaleDialogY(rect.height);
  pixels_.style = rect.style;
}

// The order matters: the old window procedure goes back first, so the messages sent by
// DestroyWindow no longer reach this dying object, and the id is released only once no window uses
// it. IsWindow covers a window that was already destroyed along with its parent.
GuiComponent::~GuiComponent() {
  try {
    unsubclass();
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (pool_ && controlId_ != kNoControlId) pool_->release(controlId_);
  } catch (...) {
  }
}

// The void pointer must have been made from a ScreenComponent pointer, since the static cast
// cannot check that. A ScreenComponent of another kind gives null.
std::shared_ptr<GuiComponent> asGuiComponent(const std::shared_ptr<void>& value) {
  return std::dynamic_pointer_cast<GuiComponent>(std::static_pointer_cast<ScreenComponent>(value));
}

HWND GuiComponent::makeWindow(DWORD exStyle, const char16_t* className, const std::u16string& text, DWORD windowStyle) {
  // For a child window the menu argument carries the control id, which is what onCommand() later
  // finds in the low word of wParam.
  return CreateWindowExW(exStyle, className, text.c_str(), windowStyle, pixels_.x, pixels_.y, pixels_.width,
                         pixels_.height, parent_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId_)), nullptr,
                         nullptr);
}

bool GuiComponent::onCommand(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  try {
    // With wParam 0x00010065 the id is 0x65 (101) and the notification code is 1. Returning false
    // lets the caller offer the message to another component.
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
    // Text already set wins, then the wording found under the name, then the name itself. The
    // choice is stored in text_, so later calls skip the lookup unless the text is emptied.
    if (text_.empty() && textSource_)
      if (LangDB* lang = textSource_->getLangDB(0))
        if (const char16_t* wording = lang->getWording(name_.c_str(), labelMode_ ? 2 : 0)) text_ = wording;
    if (text_.empty()) text_ = name_;
    if (window_) {
      // Handlers added before the window existed could not hook it then, so that is made up for
      // here.
      if (!handlers_.empty()) subclass();
      SetWindowTextW(window_, text_.c_str());
    }
  } catch (...) {
  }
}

bool GuiComponent::hitTest(int32_t x, int32_t y) {
  if (!window_) return false;
  RECT rect{};
  GetWindowRect(window_, &rect);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&rect), 2);
  // The point is in the parent's client coordinates and all four edges count as inside: with left
  // 10 and right 50, both x = 10 and x = 50 hit.
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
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
      // A new window starts with the system font, so it is given the one its parent uses.
      if (window_) SendMessageW(window_, WM_SETFONT, SendMessageW(parent_, WM_GETFONT, 0, 0), TRUE);
    }
    if (window_ && !shown_) {
      applyState();
      invalidate(true);
    }
    // Set even if no window could be made, so that replaceWindow() knows to apply the state to a
    // window supplied later.
    shown_ = true;
  } catch (...) {
  }
}

// state_ is left alone, so the next show() brings the window back enabled, disabled or hidden as
// before.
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

// Before the first show() this only records the state: setDisabled() followed by show() creates
// the window and then greys it through applyState().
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
  // An empty argument matches anything, so two empty arguments return this component.
  if ((name.empty() || name == name_) && (className.empty() || className == getClassName())) return shared_from_this();
  return nullptr;
}

// The name is compared with the component's own name, but the class name with that of the owner.
// An owner that has already gone gives null.
std::shared_ptr<Coordinator> GuiComponent::findOwner(const std::u16string& className, const std::u16string& name) {
  std::shared_ptr<Coordinator> owner = owner_.lock();
  if (!owner || !(name.empty() || name == name_) || !(className.empty() || className == owner->getClassName()))
    return nullptr;
  return owner;
}

std::u16string GuiComponent::nameOfWindow(HWND window) { return window && window == window_ ? name_ : u""; }

void GuiComponent::moveBy(int32_t dx, int32_t dy) {
  try {
    pixels_.x += dx;
    pixels_.y += dy;
    // Passing the window just above this one as the insert position keeps the stacking order. For
    // the topmost window GetWindow gives null, which is the same as HWND_TOP.
    if (window_)
      SetWindowPos(window_, GetWindow(window_, GW_HWNDPREV), pixels_.x, pixels_.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  } catch (...) {
  }
}

// A single component has no children to step through, so only a null child means "move on from
// here"; the parent container then continues after this component.
void GuiComponent::focusNext(const std::shared_ptr<GuiComponent>& child) {
  try {
    if (child) return;
    if (auto parent = parentContainer_.lock()) parent->focusNext(shared_from_this());
  } catch (...) {
  }
}

RECT GuiComponent::getRect() {
  // The area comes from the stored pixels and not from the window, and anything not on display
  // reports an empty rectangle, which containers leave out of their own.
  if (!isShown() || isHidden() || pixels_.width <= 0 || pixels_.height <= 0) return RECT{};
  return RECT{pixels_.x, pixels_.y, pixels_.x + pixels_.width, pixels_.y + pixels_.height};
}

void GuiComponent::setStyle(uint32_t bits, bool replace) {
  try {
    // The kept style serves windows created later. The live window is changed separately, because
    // its style also holds bits added at creation.
    setKeptStyle(replace ? bits : style() | bits);
    if (!window_) return;
    const LONG_PTR current = GetWindowLongPtrW(window_, GWL_STYLE);
    SetWindowLongPtrW(window_, GWL_STYLE, replace ? LONG_PTR(bits) : (current | LONG_PTR(bits)));
  } catch (...) {
  }
}

void GuiComponent::clearStyle(uint32_t bits) {
  try {
    if (window_) SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) & ~LONG_PTR(bits));
  } catch (...) {
  }
}

void GuiComponent::addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler) {
  try {
    if (!predicate) return;
    subclass();
    // Handlers sharing a test are grouped under it, so the test runs once per message however many
    // handlers it has.
    for (HandlerEntry& entry : handlers_)
      if (entry.predicate == predicate) {
        entry.handlers.push_back(handler);
        return;
      }
    handlers_.push_back({predicate, {handler}});
  } catch (...) {
  }
}

// Keeps the message from the control's original procedure; handlers whose test accepts it still
// run, and the result is 0.
void GuiComponent::suppressMessage(UINT message) {
  try {
    subclass();
    suppressed_.insert(message);
  } catch (...) {
  }
}

// A set previousProc_ marks the window as hooked, so a second call cannot save our own procedure
// as the original. The object pointer is stored before the procedure is switched, as
// componentWindowProc() needs it from its first message on.
void GuiComponent::subclass() {
  if (!window_ || previousProc_) return;
  previousProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window_, GWLP_WNDPROC));
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GuiComponent::componentWindowProc));
}

void GuiComponent::unsubclass() {
  if (!window_ || !previousProc_) return;
  if (IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  }
  // Cleared even when the window is gone, or a replacement window could never be hooked.
  previousProc_ = nullptr;
}

// The old window is unhooked while window_ still refers to it, but it is not destroyed here.
void GuiComponent::replaceWindow(HWND window) {
  unsubclass();
  window_ = window;
  if (!window_) return;
  if (!handlers_.empty()) subclass();
  if (shown_) applyState();
}

LRESULT GuiComponent::dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The original procedure runs first, so handlers see the control after it has dealt with the
  // message. They cannot change the result.
  LRESULT result = 0;
  if (previousProc_ && !suppressed_.count(message))
    result = CallWindowProcW(previousProc_, window, message, wParam, lParam);
  // A handler may add handlers; the ones present when the message came run.
  // The tests are plain functions of the message, so they are asked first
  // and only the handlers they pick are held.
  std::vector<std::shared_ptr<CommandBinding>> picked;
  for (const HandlerEntry& entry : handlers_)
    if (entry.predicate(message, wParam, lParam))
      picked.insert(picked.end(), entry.handlers.begin(), entry.handlers.end());
  for (const auto& handler : picked)
    if (handler) handler->execute();
  return result;
}

LRESULT CALLBACK GuiComponent::componentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An exception must not travel through the system code that called this procedure, so every
  // failure, a null object pointer included, ends as 0.
  try {
    auto* component = reinterpret_cast<GuiComponent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!component) throw std::invalid_argument("obj is NULL.");
    return component->dispatch(window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}
void keepWholeGui(std::shared_ptr<GuiComponent>& held, const std::shared_ptr<GuiComponent>& component) {
  try {
    if (!component) throw std::invalid_argument("whole_gui is NULL.");
    if (!held) held = component;
  } catch (...) {
  }
}
