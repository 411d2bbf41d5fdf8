/*
 * Runs a dialog box, modal or modeless, from a template built in memory. Both ways of starting
 * pass the object to subDialogProc, which stores it in the window and forwards messages to it.
 * build() sizes the window and pushes a local-storage snapshot; pressOk() drops that snapshot
 * after committing, while pressCancel() restores it. startRun() has to reset the flags before each
 * run, because pressCancel() acts once per run.
 */
#include "SubDialog.h"

#include <algorithm>

#include <cstring>
#include <new>

#include "Command.h"
#include "ControlIdPool.h"
#include "DataModel.h"
#include "DialogUnitScale.h"
#include "FeatureAccess.h"
#include "InputChecker.h"
#include "LocalStorage.h"
#include "MakeShared.h"
#include "Wordings.h"

namespace {

// Messages that arrive before WM_INITDIALOG find no stored pointer and return 0. The catch keeps
// C++ exceptions from unwinding into the system code that calls this.
INT_PTR CALLBACK subDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  try {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    auto* dialog = reinterpret_cast<SubDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (dialog) {
      dialog->handleMessage(window, message, wParam, lParam, result);
      // Centring waits until the dialog has handled the message, since centreOnOwner() does
      // nothing while getWindow() is null.
      if (message == WM_INITDIALOG) dialog->centreOnOwner();
    }
  } catch (...) {
  }
  return result;
}

HINSTANCE instanceOf(HWND owner) {
  return owner ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)) : nullptr;
}

// Stores the low 16 bits, low byte first: 0x1234 becomes 0x34, 0x12.
void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

}  // namespace

SubDialog::SubDialog(std::u16string name, const GuiContext& context, HWND owner, bool buildsItself)
    : ScreenWindow(std::move(name), context, ScreenType::kDialog, buildsItself), owner_(owner) {}

SubDialog::~SubDialog() {
  if (template_) GlobalFree(template_);
  closeCommand_.reset();
}

const DLGTEMPLATE* SubDialog::getTemplate() {
  try {
    // The block is made once and kept until the destructor, so a later setSize() does not reach
    // it; build() applies the current size to the window instead.
    if (!template_) {
      template_ = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 256);
      if (!template_) throw BadAllocation("GlobalAlloc() is Failed.");
      auto* bytes = static_cast<uint8_t*>(template_);
      // Offsets follow DLGTEMPLATE. The zeroed gaps mean no controls, position 0,0, no menu, the
      // default class and no title; 8 is the point size, and the font name with its terminator
      // fills bytes 26 to 39.
      put32(bytes + 0, kStyle);
      put32(bytes + 4, kExStyle);
      put16(bytes + 14, static_cast<uint32_t>(width_));
      put16(bytes + 16, static_cast<uint32_t>(height_));
      put16(bytes + 24, 8);
      const char16_t font[] = u"Tahoma";
      for (size_t i = 0; i < sizeof font / sizeof font[0]; ++i) put16(bytes + 26 + 2 * i, font[i]);
    }
    return static_cast<const DLGTEMPLATE*>(template_);
  } catch (...) {
    return nullptr;
  }
}

void SubDialog::startRun() {
  // Without clearing closing_, a dialog cancelled in one run would ignore pressCancel() in the
  // next.
  result_ = false;
  closing_ = false;
}

void SubDialog::doModal() {
  try {
    if (getWindow()) return;
    const DLGTEMPLATE* dialogTemplate = getTemplate();
    if (!dialogTemplate) return;
    startRun();
    modeless_ = false;
    DialogBoxIndirectParamW(instanceOf(owner_), dialogTemplate, owner_, subDialogProc, reinterpret_cast<LPARAM>(this));
    forgetWindow();
  } catch (...) {
  }
}

HWND SubDialog::showModeless() {
  try {
    if (!getWindow()) {
      const DLGTEMPLATE* dialogTemplate = getTemplate();
      if (!dialogTemplate) return nullptr;
      startRun();
      modeless_ = true;
      // The stripped style is written back into the template, where build() reads it again to work
      // out the frame.
      auto* bytes = static_cast<uint8_t*>(template_);
      uint32_t style = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
      put32(bytes, style & ~kModelessStrip);
      if (HWND window = CreateDialogIndirectParamW(instanceOf(owner_), dialogTemplate, owner_, subDialogProc,
                                                   reinterpret_cast<LPARAM>(this))) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        SetFocus(window);
      }
    }
    return getWindow();
  } catch (...) {
    return nullptr;
  }
}

void SubDialog::closeModeless() {
  try {
    HWND window = getWindow();
    if (!window) return;
    DestroyWindow(window);
    // The snapshot this run pushed is dropped: a modeless run neither keeps
    // nor undoes anything through it.
    if (modeless_ && localStorage() && localStorage()->snapshotCount() > 0) localStorage()->dropState();
    modeless_ = false;
    forgetWindow();
  } catch (...) {
  }
}

void SubDialog::setSize(int32_t layoutWidth, int32_t layoutHeight) {
  // MulDiv rounds to nearest and keeps a 64-bit product: a layout width of 300 with measuredX 8
  // and designX 6 gives 400.
  const DialogUnitScale& scale = ModuleDialogUnitScale();
  width_ = MulDiv(layoutWidth, scale.measuredX, scale.designX);
  height_ = MulDiv(layoutHeight, scale.measuredY, scale.designY);
}

void SubDialog::setContextHelp(bool on) {
  HWND window = getWindow();
  if (on || !window) return;
  SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~static_cast<LONG_PTR>(DS_CONTEXTHELP));
  SetWindowLongPtrW(window, GWL_EXSTYLE,
                    GetWindowLongPtrW(window, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
}

void SubDialog::centreOnOwner() {
  HWND window = getWindow();
  HWND reference = owner_ ? owner_ : GetDesktopWindow();
  if (!reference || reference == window || !window) return;
  RECT r{}, d{};
  GetWindowRect(reference, &r);
  GetWindowRect(window, &d);
  // Centred, but kept on the screen where it can (a dialog wider than a
  // window near the screen's edge).
  RECT screen{};
  GetWindowRect(GetDesktopWindow(), &screen);
  // The low edge wins when the dialog is larger than the screen. On a screen from 0 to 1920, a
  // 300-wide dialog asked to sit at 1800 is moved to 1620.
  const auto onScreen = [](int at, int size, LONG low, LONG high) {
    return std::max(static_cast<int>(low), std::min(at, static_cast<int>(high) - size));
  };
  // Half the difference of the sizes is added to the owner's edge: an owner from 100 to 900 and a
  // 300-wide dialog give 350.
  const int x = onScreen((d.left - d.right + r.left + r.right) / 2, d.right - d.left, screen.left, screen.right);
  const int y = onScreen((d.top - d.bottom + r.top + r.bottom) / 2, d.bottom - d.top, screen.top, screen.bottom);
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

bool SubDialog::build(HWND window) {
  try {
    if (!pageFeatureAccess() && sessionFeatureAccess())
      setPageFeatureAccess(makeShared(new FeatureAccess(sessionFeatureAccess()->getMetaDataAdapter())));
    if (!controlIdPool()) setControlIdPool(makeShared(new ControlIdPool(1000, 0x7FFF, 0xFFFF)));
    if (!ScreenWindow::build(window)) return false;
    SetWindowTextW(window, wordingOf(metaData(), getName(), getName()).c_str());
    // width_ and height_ describe the client area; AdjustWindowRect() adds the frame that belongs
    // to the template's style.
    RECT rect{0, 0, width_, height_};
    const auto* bytes = static_cast<const uint8_t*>(template_);
    const DWORD style =
        bytes ? (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24) : kStyle;
    AdjustWindowRect(&rect, style, FALSE);
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
    // Pushed last, so a build that fails earlier leaves no snapshot behind.
    if (localStorage()) localStorage()->pushState();
    return true;
  } catch (...) {
    teardown();
    return false;
  }
}

bool SubDialog::onOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  try {
    if (message == WM_CLOSE) {
      if (closeCommand_) closeCommand_->execute();
      pressCancel();
      result = 0;
      return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
      // Esc arrives as IDCANCEL; sending WM_CLOSE takes it through the same closeCommand_ and
      // cancel steps.
      SendMessageW(window, WM_CLOSE, 0, 0);
      result = 0;
      return true;
    }
  } catch (...) {
  }
  return false;
}

bool SubDialog::pressOk() {
  try {
    // A missing checker counts as a failed check, and the dialog stays open.
    if (!inputChecker() || !inputChecker()->check(true)) return false;
    if (!confirmEntries()) return false;
    result_ = true;
    commit(true);
    EndDialog(getWindow(), 1);
    if (localStorage() && localStorage()->snapshotCount() > 0) localStorage()->dropState();
    notifySheetChanged(owner_);
    return true;
  } catch (...) {
    return false;
  }
}

void SubDialog::pressCancel() {
  try {
    // Repeat calls stop here, for instance when closeCommand_ has already cancelled, so the
    // snapshot is restored just once per run.
    if (closing_) return;
    closing_ = true;
    if (localStorage() && localStorage()->snapshotCount() > 0) localStorage()->restoreState();
    if (dataModel()) dataModel()->revertToSnapshot();
    EndDialog(getWindow(), 0);
  } catch (...) {
  }
}
