/*
 * Shows a page of controls inside another screen, scrolled within a fixed rectangle. An outer
 * child window clips, and an inner one, which can be taller, holds the content and is moved to
 * scroll. createWindows makes both, with the frame and scroll bar, and must run before rebuild,
 * which fills the inner window and calls layout to size it. Scrolling ends in scrollTo, whether it
 * starts at the bar or at a focus change. Both windows share one procedure, which answers painting
 * and the wheel here and passes control notifications from inner to outer to parent, so the
 * holding screen answers them.
 */
#include "SubScreen.h"

#include <algorithm>
#include <stdexcept>

#include "Command.h"
#include "CommandInvoker.h"
#include "DataModel.h"
#include "DialogUnitScale.h"
#include "LayoutRepository.h"
#include "MakeShared.h"
#include "MessagePredicate.h"
#include "PushButtonComponent.h"
#include "ScreenComponent.h"
#include "ScrollBoxComponent.h"
#include "StaticComponent.h"
#include "SubScreenScrollCoordinator.h"
#include "VisualTheme.h"

namespace {

// In layout units, so pixel arithmetic has to pass it through ScaleDialogY first. The code that
// paints the title has its own constant of the same value, and the two must agree or the bands no
// longer fill the space createWindows leaves.
constexpr int32_t kTitleBarHeight = 30;
constexpr int32_t kScrollBarWidth = 20;
// In pixels, unlike the two sizes above: it is used unscaled with the pixel content height, as the
// bar's step and as the margin above a focused control.
constexpr int32_t kScrollStep = 25;
// Owner-drawn items' notifications to their parent.
constexpr UINT kMeasureItem = 0x002C;
constexpr UINT kDeleteItem = 0x002D;
constexpr UINT kCompareItem = 0x0039;

// Finds the object through the window's user data and hands the message on. Exceptions stop here
// because they must not unwind through the system code that calls a window procedure.
LRESULT CALLBACK subScreenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    // createChildWindow stores a ScreenWindow pointer, so the value is read back as that type and
    // only then cast down to SubScreen. Reading it directly as SubScreen would break if the base
    // were not at the start of the object.
    auto* screen = reinterpret_cast<ScreenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!screen) throw std::runtime_error("obj is NULL.");
    return static_cast<SubScreen*>(screen)->onWindowMessage(window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

// What a control sends its parent about itself: only these go on to the
// screen that holds the sub-screen; the windows' own messages (creation,
// destruction, sizing, hit tests) stay with them.
bool isControlNotification(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case kMeasureItem:
    case kCompareItem:
    case kDeleteItem:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return true;
    default:
      // The WM_CTLCOLOR messages have consecutive numbers, so one range covers message boxes,
      // edits, lists, buttons, dialogs, scroll bars and statics.
      return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
  }
}

}  // namespace

// Only computes the geometry; windows come later in createWindows. The parent is kept in parent_,
// which has to be locked before each use, so a parent that has gone is a normal case in the
// methods below.
SubScreen::SubScreen(const GuiContext& context, int32_t x, int32_t y, int32_t width, int32_t height,
                     const std::shared_ptr<ScreenWindow>& parent, std::shared_ptr<ControlIdPool> pool, uint32_t flags,
                     bool buildsItself)
    : ScreenWindow(u"", context, ScreenType::kSubScreen, buildsItself), parent_(parent), flags_(flags) {
  // One unit is left free on the left and right for the frame. With x 10 and width 100 the content
  // gets x 11 and width 98, and createWindows puts the frame back at 10 with width 100. In
  // pixelRect_ the inset is one real pixel, taken after scaling.
  layoutRect_ = {x + 1, y, width - 2, height, 0};
  pixelRect_ = {ScaleDialogX(x) + 1, ScaleDialogY(y), ScaleDialogX(width) - 2, ScaleDialogY(height), 0};
  setControlIdPool(std::move(pool));
}

// The content goes first, while its windows still exist. The inner window goes before the outer,
// since destroying the outer would take its child along with our procedure still attached. The
// system's brush is shared and is not deleted.
SubScreen::~SubScreen() {
  try {
    ScreenWindow::teardown();
    releaseWindow(innerWindow_, innerOldProc_);
    releaseWindow(outerWindow_, outerOldProc_);
    if (backgroundBrush_ && !systemBrush_) DeleteObject(backgroundBrush_);
  } catch (...) {
  }
}

// Puts the old procedure back and clears the user data before destroying, so the messages
// DestroyWindow sends no longer reach this object. A handle that is null or already destroyed is
// left alone.
void SubScreen::releaseWindow(HWND& window, WNDPROC oldProc) {
  if (!window || !IsWindow(window)) return;
  if (oldProc) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
  window = nullptr;
}

void SubScreen::openDialog(const std::u16string& dialogName) {
  try {
    // Runs before the repository check, so the commit takes place even where no dialog can be
    // opened.
    commit(true);
    const GuiContext context = guiContext();
    if (!context.getLayoutRepository()) return;
    runNamedDialog(dialogName, context, parentWindow_, dataModel());
  } catch (...) {
  }
}

std::u16string SubScreen::getControlName(HWND control) {
  std::u16string name = ScreenWindow::getControlName(control);
  // The Restore button sits in the parent window beside the content, so it is asked separately
  // when the base class finds no name.
  if (name.empty() && restoreButton_) name = restoreButton_->nameOfWindow(control);
  return name;
}

// The lock belongs to the holding screen. It is a toggle, so calls have to come in pairs, as they
// do at the start and end of rebuild.
void SubScreen::toggleUpdateLock() {
  if (std::shared_ptr<ScreenWindow> parent = parent_.lock()) parent->toggleUpdateLock();
}

// Offers the message to the Restore button and the scroll bar, which lie outside the content. Both
// are asked even if the first has handled it, and they share the one result.
bool SubScreen::onOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  try {
    bool handled = restoreButton_ && restoreButton_->onCommand(window, message, wParam, lParam, result);
    if (scrollBar_ && scrollBar_->onCommand(window, message, wParam, lParam, result)) handled = true;
    return handled;
  } catch (...) {
    return false;
  }
}

bool SubScreen::pressOk() {
  std::shared_ptr<ScreenWindow> parent = parent_.lock();
  // With no parent left there is nobody to refuse, so the answer is true.
  return parent ? parent->pressOk() : true;
}

void SubScreen::pressCancel() {
  if (std::shared_ptr<ScreenWindow> parent = parent_.lock()) parent->pressCancel();
}

// Draws on the parent's surface: the title lies above pixelRect_, which is in parent coordinates.
// Colours are loaded first because both painters use them, and the bands come before the text,
// which would otherwise be covered.
void SubScreen::paintDecorations(HDC dc) {
  try {
    if (!(flags_ & TitleBar)) return;
    loadTitleBarColours();
    paintTitleBars(dc);
    paintTitle(dc);
  } catch (...) {
  }
}

void SubScreen::selectContent(const std::u16string& name) {
  try {
    // Choosing the content already shown must cost nothing, because the coordinator repeats its
    // choice at each update and a rebuild would throw the controls away.
    if (name == getName()) return;
    setName(name);
    rebuild();
  } catch (...) {
  }
}

// Makes a static control and replaces its procedure with ours, returning the former one through
// oldProc for later forwarding and release. WS_EX_CONTROLPARENT lets Tab move into the controls
// inside.
HWND SubScreen::createChildWindow(WNDPROC& oldProc, HWND parent, const Rect& rect) {
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_NOPARENTNOTIFY, u"Static", u"",
                                WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, rect.x, rect.y, rect.width, rect.height,
                                parent, nullptr, nullptr, nullptr);
  if (!window) return nullptr;
  // The font is handed down from parent to outer to inner window; paintTitle later reads it back
  // from the inner one.
  SendMessageW(window, WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), 1);
  oldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subScreenWindowProc)));
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<ScreenWindow*>(this)));
  return window;
}

// Meant to run once: it shrinks the stored rectangles in place, so a second run would move the
// content down by another title bar.
void SubScreen::createWindows() {
  try {
    std::shared_ptr<ScreenWindow> parent = parent_.lock();
    parentWindow_ = parent ? parent->getWindow() : nullptr;
    if (flags_ & TitleBar) {
      // The title's space is cut from the top of the content. A layout y of 50 and height of 200
      // become 80 and 170, and the title is painted in the 30 units above the new top.
      pixelRect_.y += ScaleDialogY(kTitleBarHeight);
      pixelRect_.height -= ScaleDialogY(kTitleBarHeight);
      layoutRect_.y += kTitleBarHeight;
      layoutRect_.height -= kTitleBarHeight;
    }
    if (flags_ & Frame) {
      const ItemRect around{layoutRect_.x - 1, layoutRect_.y - 1, layoutRect_.width + 2, layoutRect_.height + 2, 0};
      frame_ = StaticComponent::create(u"", around, parentWindow_, controlIdPool(), metaData(),
                                       StaticComponent::BlackFrame, u"", false);
      if (frame_) frame_->updateText();
    }
    outerWindow_ = createChildWindow(outerOldProc_, parentWindow_, pixelRect_);
    innerWindow_ = createChildWindow(innerOldProc_, outerWindow_, {0, 0, pixelRect_.width, pixelRect_.height, 0});
    // The bar needs the coordinator when it is created and the coordinator needs the bar to read
    // its position, so the coordinator comes first and is given the bar afterwards.
    scrollCoordinator_ = ScrollCoordinator::create(u"", parentWindow_);
    const ItemRect barRect{layoutRect_.x + layoutRect_.width - kScrollBarWidth, layoutRect_.y, kScrollBarWidth,
                           layoutRect_.height, SBS_VERT};
    scrollBar_ =
        ScrollBoxComponent::create(u"", barRect, {}, parentWindow_, scrollCoordinator_, controlIdPool(), metaData());
    if (scrollBar_ && scrollCoordinator_) {
      scrollCoordinator_->setScrollBar(scrollBar_);
      // shared_from_this requires that a shared pointer already owns this object, so this cannot
      // move into the constructor.
      scrollCoordinator_->setTarget(std::static_pointer_cast<SubScreen>(shared_from_this()));
      scrollBar_->updateText();
      // Without the tab stop the keyboard passes over the bar; ensureFocusVisible scrolls for
      // keyboard users instead.
      if (HWND bar = scrollBar_->getHwnd())
        SetWindowLongPtrW(bar, GWL_STYLE, GetWindowLongPtrW(bar, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_TABSTOP));
      scrollBar_->setPageWindow(outerWindow_);
    }
    if (isThemed())
      backgroundBrush_ = CreateTabBackgroundBrush(
          backgroundOwner_ && backgroundOwner_->getHwnd() ? backgroundOwner_->getHwnd() : parentWindow_, outerWindow_);
    // Reached both without a theme and when no themed brush could be made. The flag tells the
    // destructor that this brush is not ours.
    if (!backgroundBrush_) {
      backgroundBrush_ = GetSysColorBrush(COLOR_BTNFACE);
      systemBrush_ = true;
    }
  } catch (...) {
  }
}

// A command that runs the operation on this sub-screen while it lives.
std::shared_ptr<CommandBinding> SubScreen::commandOnSelf(void (SubScreen::*operation)()) {
  // The target arrives untyped and was bound as a ScreenWindow, so it has to be cast back through
  // that type before SubScreen.
  auto command = makeShared(new TargetCommand([operation](const AnyRef& target) {
    (static_cast<SubScreen*>(static_cast<ScreenWindow*>(target.get()))->*operation)();
  }));
  return bindCommand(command, std::static_pointer_cast<ScreenWindow>(shared_from_this()));
}

bool SubScreen::build(HWND window) {
  try {
    if (!ScreenWindow::build(window)) return false;
    // The old button and its invoker are dropped on each build, so they are not left over from the
    // previous content.
    restoreButton_.reset();
    restoreInvoker_.reset();
    if (flags_ & RestoreButton) {
      restoreInvoker_ =
          CommandInvoker::create(u"restoredefaults", dataModel(), commandOnSelf(&SubScreen::restoreDefaultsHere));
      // In the title band: 138 units wide and ending 10 before the right edge (148 - 138). Its top
      // is 26 above the content and its height 22, which leaves 4 units free above and below in a
      // band of 30.
      const ItemRect rect{layoutRect_.x + layoutRect_.width - 148, layoutRect_.y - 26, 138, 22, 0};
      restoreButton_ = PushButtonComponent::create(u"restoredefaults", rect, parentWindow_, restoreInvoker_,
                                                   controlIdPool(), metaData());
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Replaces the content by that of the current name. The commit comes while the old controls still
// exist, then teardown, build, text update and layout follow in that order, since layout measures
// the finished controls.
void SubScreen::rebuild() {
  try {
    toggleUpdateLock();
    commit(true);
    setBusy(true);
    teardown();
    setBusy(false);
    setBusy(true);
    build(innerWindow_);
    if (restoreButton_) restoreButton_->updateText();
    if (root() && dataModel()) {
      root()->updateText();
      // Focus changes in the new content call ensureFocusVisible. The handler is added on each
      // rebuild because the root it belongs to is new.
      if (auto content = std::dynamic_pointer_cast<GuiComponent>(root()))
        content->addMessageHandler(MessagePredicates::isSetFocus, commandOnSelf(&SubScreen::ensureFocusVisible));
      dataModel()->notifyUpdate();
      layout();
    }
    setBusy(false);
    if (dataModel()) dataModel()->refresh(true, true);
    if (innerWindow_) {
      const RECT content{0, 0, pixelRect_.width, contentHeight_};
      InvalidateRect(innerWindow_, &content, TRUE);
    }
    if ((flags_ & TitleBar) && parentWindow_) {
      // The title shows the content's name and is painted on the parent, so the inner window's
      // repaint does not reach it. The strip is the title's height, directly above the content and
      // slightly wider on both sides.
      const RECT title{pixelRect_.x - 1, pixelRect_.y - ScaleDialogY(kTitleBarHeight),
                       pixelRect_.x + pixelRect_.width + 2, pixelRect_.y};
      InvalidateRect(parentWindow_, &title, FALSE);
    }
    toggleUpdateLock();
  } catch (...) {
    // A failure halfway must not leave the screen marked as busy.
    setBusy(false);
  }
}

// The lower edge of the content in pixels, or 0 without content, which makes layout choose the
// form without a scroll bar.
int32_t SubScreen::contentBottom() const {
  auto content = std::dynamic_pointer_cast<GuiComponent>(root());
  return content ? content->getRect().bottom : 0;
}

// Puts the window directly behind the other in the stacking order, which is also the order in
// which Tab visits siblings.
void SubScreen::placeAfter(HWND window, HWND after) {
  if (window && after) SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

// SetWindowPos can only insert behind a window, so this inserts behind the sibling ahead of the
// target, or at the top if there is none. In the order A, B, C, placing C before B puts it behind
// A and gives A, C, B.
void SubScreen::placeBefore(HWND window, HWND before) {
  if (!window || !before || window == before) return;
  HWND previous = GetWindow(before, GW_HWNDPREV);
  if (previous != window) SetWindowPos(window, previous ? previous : HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

// Scrolls back to the top, decides whether a bar is needed, sizes both windows and sets the Tab
// order. Content is measured after the reset, so an earlier scroll position cannot carry over.
void SubScreen::layout() {
  try {
    if (root() && innerWindow_) {
      int32_t visibleWidth = pixelRect_.width;
      if (scrollBar_) scrollBar_->setPosition(0);
      scrollTo(0);
      const int32_t bottom = contentBottom();
      if (pixelRect_.height < bottom) {
        // Ten pixels of room below the last control. With a height of 300 and a bottom of 420 the
        // inner window becomes 430 high; a bottom of 300 or less fits and hides the bar.
        contentHeight_ = bottom + 10;
        visibleWidth -= ScaleDialogX(kScrollBarWidth);
        if (scrollBar_) {
          scrollBar_->show();
          scrollBar_->setEnabled();
          scrollBar_->setRange(0, contentHeight_, kScrollStep, 0);
        }
      } else {
        contentHeight_ = pixelRect_.height;
        if (scrollBar_) scrollBar_->setHidden();
      }
      RECT before{}, after{};
      GetWindowRect(innerWindow_, &before);
      SetWindowPos(outerWindow_, nullptr, pixelRect_.x, pixelRect_.y, visibleWidth, pixelRect_.height, SWP_NOZORDER);
      SetWindowPos(innerWindow_, nullptr, 0, 0, visibleWidth, contentHeight_, SWP_NOZORDER | SWP_SHOWWINDOW);
      GetWindowRect(innerWindow_, &after);
      // The offset is how far the inner window moved on screen during the two calls above. Once
      // one is found it is kept, because later layouts start from a position that already contains
      // the correction.
      if (!offsetsMeasured_) {
        clientOffsetX_ = after.left - before.left;
        clientOffsetY_ = after.top - before.top;
      }
      if (clientOffsetX_ != 0 || clientOffsetY_ != 0) {
        SetWindowPos(outerWindow_, nullptr, pixelRect_.x - clientOffsetX_, pixelRect_.y - clientOffsetY_,
                     visibleWidth + clientOffsetX_, clientOffsetY_ + pixelRect_.height, SWP_NOZORDER);
        SetWindowPos(innerWindow_, nullptr, -clientOffsetX_, -clientOffsetY_, visibleWidth + clientOffsetX_,
                     clientOffsetY_ + contentHeight_, SWP_NOZORDER);
        offsetsMeasured_ = true;
      }
    }
    // The menu, then the Restore button, the content, its frame and scroll
    // bar: Tab meets them as the layout reads, the menu's tabs or icons
    // before what they show. A tab row's display area, under the content,
    // shows the content through (it leaves its inside unpainted).
    HWND button = restoreButton_ ? restoreButton_->getHwnd() : nullptr;
    if (button) placeAfter(outerWindow_, button);
    if (scrollBar_) placeAfter(scrollBar_->getHwnd(), outerWindow_);
    // Placed after the bar but directly behind the content, so the frame slips in ahead of the
    // bar.
    if (frame_) placeAfter(frame_->getHwnd(), outerWindow_);
    HWND menu = menuComponent_ ? menuComponent_->getHwnd() : nullptr;
    placeBefore(menu, button ? button : outerWindow_);
    // The view is back at the top, so the control that last had the focus may need scrolling to
    // again.
    lastFocus_ = nullptr;
  } catch (...) {
  }
}

// Takes zero or a negative offset: a bar position of 100 arrives as -100 and puts the inner
// window's top 100 pixels above the outer's. An unchanged offset returns early, so it does not
// matter if the bar's notification and a direct call both arrive.
void SubScreen::scrollTo(int32_t offset) {
  if (offset == scrollOffset_) return;
  scrollOffset_ = offset;
  if (!innerWindow_) return;
  SetWindowPos(innerWindow_, nullptr, -clientOffsetX_, offset - clientOffsetY_, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  // In the inner window's own coordinates, where an offset of -100 makes the visible part start at
  // 100.
  const RECT area{-clientOffsetX_, -offset - clientOffsetY_, pixelRect_.width, contentHeight_ - offset};
  InvalidateRect(innerWindow_, &area, FALSE);
}

void SubScreen::ensureFocusVisible() {
  try {
    if (!scrollBar_) return;
    HWND focus = GetFocus();
    // The same focus is handled once, so a user who then scrolls away by hand is not pulled back.
    if (!focus || focus == lastFocus_) return;
    HWND parent = GetParent(focus);
    // Accepts children and grandchildren of the inner window, such as the edit field inside a
    // combo box.
    if (parent != innerWindow_ && (!parent || GetParent(parent) != innerWindow_)) return;
    lastFocus_ = focus;
    RECT rect{};
    GetWindowRect(focus, &rect);
    RECT inOuter = rect;
    MapWindowPoints(nullptr, outerWindow_, reinterpret_cast<POINT*>(&inOuter), 2);
    // Visibility is judged in outer coordinates, the scroll target below in inner ones, which do
    // not change with the scroll position.
    if (inOuter.top >= 0 && inOuter.bottom <= pixelRect_.height) return;
    RECT inInner = rect;
    MapWindowPoints(nullptr, innerWindow_, reinterpret_cast<POINT*>(&inInner), 2);
    // A control at 400 in the content asks for position 375, which shows it 25 pixels below the
    // top. The position is then read back, so the window follows what the bar actually took.
    scrollBar_->setPosition(inInner.top - kScrollStep);
    scrollTo(-scrollBar_->getPosition());
  } catch (...) {
  }
}

LRESULT SubScreen::onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool inner = window == innerWindow_;
  // One step up the chain: a notification from the inner window is sent to the outer, comes
  // through here again and goes on to the parent.
  const HWND forward = inner ? outerWindow_ : parentWindow_;
  const WNDPROC oldProc = inner ? innerOldProc_ : outerOldProc_;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint and EndPaint are needed for the outer window too, though it draws nothing,
      // because otherwise its area stays invalid and WM_PAINT keeps coming.
      HDC dc = BeginPaint(window, &paint);
      if (inner && root()) root()->paint(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      if (inner) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Moves the brush origin against the scroll, so the background pattern stands still
        // relative to the outer window while the content slides over it.
        SetBrushOrgEx(dc, 0, -scrollOffset_, nullptr);
        const RECT area{0, -scrollOffset_, pixelRect_.width, contentHeight_ - scrollOffset_};
        FillRect(dc, &area, backgroundBrush_);
      }
      // Claims the erase for the outer window as well, which is left unpainted to avoid flicker.
      return 1;
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE:
    case WM_QUERYUISTATE:
      return CallWindowProcW(oldProc, window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
      if (scrollBar_ && scrollBar_->isEnabled()) {
        LRESULT result = 0;
        // The wheel works anywhere over the content: the message is passed to the bar as if it had
        // arrived there.
        scrollBar_->onCommand(scrollBar_->getHwnd(), message, wParam, lParam, result);
        return result;
      }
      break;
    default:
      break;
  }
  // Sent rather than posted because the reply counts, for instance the brush returned for a
  // WM_CTLCOLOR message.
  if (isControlNotification(message) && forward) return SendMessageW(forward, message, wParam, lParam);
  return CallWindowProcW(oldProc, window, message, wParam, lParam);
}
