// Property sheets: pages described by PROPSHEETPAGEW, a sheet frame (a dialog
// holding a tab control, the pages and OK / Cancel / Apply) and the PSN_ / PSM_
// traffic between them. Pages are created when first shown. Notifications
// go to the pages as WM_NOTIFY with a PSHNOTIFY; a page answers through
// DWLP_MSGRESULT. The sheet keeps its state in DWLP_USER so that owners may
// subclass it with GWLP_USERDATA.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "../user/UserInternal.h"
#include "ComctlInternal.h"
#include "tesnav/SystemTexts.h"

// Turns page descriptions into a tabbed dialog and runs it modally or modelessly.
// CreatePropertySheetPageW copies a description into a heap object whose pointer is the page
// handle; PropertySheetW gathers the handles in a Sheet, sizes the frame from the page templates
// and creates it with sheetProc. WM_INITDIALOG stores the Sheet pointer in the frame, and
// commands, tab clicks, keys and PSM_ messages then find their state through it. A page change
// asks the old page (leave) before showing the new one (activate). The sheet owns its handles:
// modal ones are released after runModal, modeless ones in WM_DESTROY.
struct _PSP {
  std::vector<BYTE> bytes;  // the caller's description, dwSize bytes
  // Points into the module's resource or the caller's own memory; the template is not copied, so
  // it must stay valid as long as the handle.
  const void* tmpl = nullptr;
  std::u16string title;
  // The pointer goes stale if bytes is resized, so the buffer must keep its size once the handle
  // has been given out.
  PROPSHEETPAGEW* page() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};

namespace tesnav::comctl {

namespace {

// The window stays null until createPageWindow succeeds, and much of the code reads a null window
// as "the user has not seen this page".
struct PageSlot {
  HPROPSHEETPAGE page = nullptr;
  HWND window = nullptr;
  bool changed = false;
};

// The frame holds a raw pointer to this object, so it must not move or die while the frame can
// still look it up.
struct Sheet {
  PROPSHEETHEADERW header{};
  std::u16string caption;
  std::vector<PageSlot> pages;
  int current = -1;
  int start = 0;
  bool modeless = false;
  bool closed = false;
  bool saved = false;  // OK or Apply succeeded
  // A nonzero value replaces the plain 0 or 1 as the sheet's result.
  INT_PTR restart = 0;
  HWND frame = nullptr;
  HWND tab = nullptr;
  // Pixels in the frame's client coordinates, set by layout; pages are placed here as siblings of
  // the tab control.
  RECT pageRect{};
  int pageCx = 0, pageCy = 0;  // dialog units
};

// These are dialog units. PropertySheetW sizes the frame from them and layout places the controls
// with them, so both sums must change together.
constexpr int kMargin = 7;
constexpr int kButtonCx = 50;
constexpr int kButtonCy = 14;
constexpr int kGap = 4;

// Accepts a string or a resource id. Null and an id that cannot be loaded both give an empty
// string; a loaded string is cut at 255 characters by the buffer.
std::u16string resourceText(HINSTANCE instance, LPCWSTR text) {
  if (!text) return {};
  if (IS_INTRESOURCE(text)) {
    WCHAR buffer[256] = {};
    const int n = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<uintptr_t>(text)), buffer, 256);
    return std::u16string(buffer, n > 0 ? n : 0);
  }
  return text;
}

// Holding unique_ptrs keeps each Sheet at a fixed address when the vector grows, which the pointer
// in DWLP_USER depends on.
std::vector<std::unique_ptr<Sheet>>& modelessSheets() {
  static std::vector<std::unique_ptr<Sheet>> sheets;
  return sheets;
}

// Null before WM_INITDIALOG has stored the pointer and again after WM_DESTROY has cleared it, so
// callers must check.
Sheet* sheetOf(HWND frame) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(frame, DWLP_USER)); }

// PSN_ notification to one page; answers the page's DWLP_MSGRESULT.
LRESULT tell(Sheet& s, HWND page, UINT code, LPARAM param) {
  // A page without a window answers 0, which the callers take as consent: it neither blocks
  // leaving nor cancelling.
  if (!page || !IsWindow(page)) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.frame;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = param;
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Moves the page above the tab control, which covers the same area, and stretches or shrinks it to
// the common page size whatever its template says.
void placePage(Sheet& s, HWND page) {
  SetWindowPos(page, HWND_TOP, s.pageRect.left, s.pageRect.top, s.pageRect.right - s.pageRect.left,
               s.pageRect.bottom - s.pageRect.top, SWP_NOACTIVATE);
}

// Returns the existing window if there is one. On failure the slot stays empty, so the next
// activation tries again.
HWND createPageWindow(Sheet& s, int index) {
  PageSlot& slot = s.pages[index];
  if (slot.window) return slot.window;
  PROPSHEETPAGEW* psp = slot.page->page();
  // A zero answer to PSPCB_CREATE is the page's veto, and no dialog is created.
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp))
    return nullptr;
  user::pendingPageDialog = true;
  // The page's WM_INITDIALOG receives the sheet's own copy of the PROPSHEETPAGEW, not the
  // structure the caller passed in.
  HWND page = CreateDialogIndirectParamW(psp->hInstance, static_cast<LPCDLGTEMPLATEW>(slot.page->tmpl), s.frame,
                                         psp->pfnDlgProc, reinterpret_cast<LPARAM>(psp));
  // Cleared before the result is tested, so a failed creation does not leave the flag set for the
  // next dialog.
  user::pendingPageDialog = false;
  if (!page) return nullptr;
  // Indexed afresh instead of through slot: the page's WM_INITDIALOG may send PSM_ADDPAGE, whose
  // insert can reallocate the vector and leave that reference dangling.
  s.pages[index].window = page;
  placePage(s, page);
  return page;
}

int indexOfWindow(const Sheet& s, HWND page) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.pages[i].window == page) return static_cast<int>(i);
  return -1;
}

int indexOfPage(const Sheet& s, HPROPSHEETPAGE page) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.pages[i].page == page) return static_cast<int>(i);
  return -1;
}

// Shows page `index`: creates it if need be and sends PSN_SETACTIVE.
bool activate(Sheet& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.pages.size())) return false;
  HWND page = createPageWindow(s, index);
  if (!page) return false;
  const int previous = s.current;
  // Set before PSN_SETACTIVE so that a page asking for the current page from its handler gets
  // itself. TCM_SETCURSEL sends no TCN_ notifications, so the next line does not lead back here.
  s.current = index;
  SendMessageW(s.tab, TCM_SETCURSEL, index, 0);
  if (HWND help = GetDlgItem(s.frame, IDC_PS_HELP))
    EnableWindow(help, (s.pages[index].page->page()->dwFlags & PSP_HASHELP) != 0);
  tell(s, page, PSN_SETACTIVE, 0);
  if (!IsWindow(s.frame)) return false;
  // The old page is only hidden, which keeps the contents of its controls for a later visit.
  // Activating the page that is already current must not hide it.
  if (previous >= 0 && previous != index && s.pages[previous].window) ShowWindow(s.pages[previous].window, SW_HIDE);
  ShowWindow(page, SW_SHOW);
  HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
  // Focus stays on the tab control if it is there, so the arrow keys can go on walking along the
  // tabs.
  if (first && GetFocus() != s.tab) SetFocus(first);
  return true;
}

HWND currentPage(const Sheet& s) {
  return s.current >= 0 && s.current < static_cast<int>(s.pages.size()) ? s.pages[s.current].window : nullptr;
}

// Leaves the current page: false when its PSN_KILLACTIVE refuses.
bool leave(Sheet& s) {
  HWND page = currentPage(s);
  return !page || tell(s, page, PSN_KILLACTIVE, 0) == FALSE;
}

// The route for PSM_SETCURSEL and the keyboard. A tab click takes the same two steps, leave and
// activate, through TCN_SELCHANGING and TCN_SELCHANGE instead.
bool select(Sheet& s, int index) {
  if (index == s.current) return true;
  if (index < 0 || index >= static_cast<int>(s.pages.size())) return false;
  if (!leave(s)) {
    // Makes the marked tab agree with the page that refused to be left.
    SendMessageW(s.tab, TCM_SETCURSEL, s.current, 0);
    return false;
  }
  return activate(s, index);
}

// Apply is enabled exactly while some page is marked changed. A sheet with PSH_NOAPPLYNOW has no
// such button, and nothing happens.
void updateApply(Sheet& s) {
  HWND apply = GetDlgItem(s.frame, IDC_PS_APPLYNOW);
  if (!apply) return;
  const bool any = std::any_of(s.pages.begin(), s.pages.end(), [](const PageSlot& p) { return p.changed; });
  // Apply giving up the focus hands it to the default button (OK), as the
  // dialog manager moves it, before the button is disabled.
  if (!any && GetFocus() == apply)
    if (HWND ok = GetDlgItem(s.frame, IDOK)) SendMessageW(s.frame, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ok), TRUE);
  EnableWindow(apply, any);
}

// PSN_APPLY to every created page. False when one refuses (that page is shown
// unless it asks to keep the current one).
bool applyAll(Sheet& s, bool closing) {
  // The current page can refuse through PSN_KILLACTIVE before any page has been told to apply.
  if (!leave(s)) return false;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    HWND page = s.pages[i].window;
    // A page that was never created has no input to save and is skipped. Created pages are told
    // even if they are not marked changed.
    if (!page) continue;
    const LRESULT r = tell(s, page, PSN_APPLY, closing ? TRUE : FALSE);
    if (!IsWindow(s.frame)) return false;
    if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
      if (r == PSNRET_INVALID && static_cast<int>(i) != s.current) activate(s, static_cast<int>(i));
      // Pages before this one have already applied. If pages 0, 1 and 2 exist and 1 refuses, 0 has
      // saved, 2 is not asked, and the changed marks of all three stay, so Apply remains
      // available.
      return false;
    }
  }
  for (PageSlot& p : s.pages) p.changed = false;
  s.saved = true;
  updateApply(s);
  return true;
}

// A modal sheet ends with its result. A modeless one only sets the flag: its owner sees
// PSM_GETCURRENTPAGEHWND answer 0 and destroys the window itself.
void close(Sheet& s) {
  s.closed = true;
  if (!s.modeless) {
    // Saved stays set after an earlier Apply, so a sheet that was applied and then cancelled still
    // returns 1.
    const INT_PTR result = s.restart ? s.restart : (s.saved ? 1 : 0);
    EndDialog(s.frame, result);
  }
}

// Applies even when nothing is marked changed, and the sheet stays open if a page refuses.
void onOk(Sheet& s) {
  if (applyAll(s, true)) close(s);
}

void onApply(Sheet& s) {
  HWND apply = GetDlgItem(s.frame, IDC_PS_APPLYNOW);
  // The command can arrive without a mouse click, so the disabled state is checked here too.
  if (apply && !IsWindowEnabled(apply)) return;
  if (applyAll(s, false)) {
    // applyAll sent this page PSN_KILLACTIVE; since the sheet stays open, the page is told it is
    // active again.
    if (HWND page = currentPage(s)) tell(s, page, PSN_SETACTIVE, 0);
  }
}

// Only the current page may refuse, by a nonzero answer to PSN_QUERYCANCEL; after that the created
// pages get PSN_RESET. The close box works even when Cancel is disabled, or a sheet changed by
// PSM_CANCELTOCLOSE could not be closed that way.
void onCancel(Sheet& s, bool closeBox) {
  HWND cancel = GetDlgItem(s.frame, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel) && !closeBox) return;
  if (HWND page = currentPage(s); page && tell(s, page, PSN_QUERYCANCEL, 0)) return;
  for (PageSlot& p : s.pages)
    if (p.window) tell(s, p.window, PSN_RESET, closeBox ? TRUE : FALSE);
  close(s);
}

// Takes over the handle. The frame keeps the size computed at creation, so a larger page added
// later is fitted into the existing page area.
bool addPage(Sheet& s, HPROPSHEETPAGE page, int at) {
  if (!page) return false;
  at = std::clamp(at, 0, static_cast<int>(s.pages.size()));
  s.pages.insert(s.pages.begin() + at, PageSlot{page, nullptr, false});
  // Keeps current on the same page: with current 2, an insert at 1 makes it 3. With no current
  // page, -1 is below any position and stays.
  if (s.current >= at) ++s.current;
  if (s.tab) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(page->title.c_str());
    SendMessageW(s.tab, TCM_INSERTITEMW, at, reinterpret_cast<LPARAM>(&item));
  }
  return true;
}

void removePage(Sheet& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.pages.size())) return;
  // A copy, because the handle and the window are still needed after the slot has been erased.
  PageSlot slot = s.pages[index];
  if (index == s.current) {
    // Prefers the page after the removed one, else the one before. Removing 1 of three pages
    // activates 2, which the erase turns into 1; removing 2 activates 1, which stays 1. The
    // removed page is not asked with PSN_KILLACTIVE.
    const int next = index + 1 < static_cast<int>(s.pages.size()) ? index + 1 : index - 1;
    if (next >= 0) activate(s, next);
  }
  s.pages.erase(s.pages.begin() + index);
  if (s.current > index) --s.current;
  if (s.tab) SendMessageW(s.tab, TCM_DELETEITEM, index, 0);
  // The window goes before the handle because the page's dialog was given a pointer into the
  // handle's bytes.
  if (slot.window) DestroyWindow(slot.window);
  DestroyPropertySheetPage(slot.page);
  if (s.pages.empty()) s.current = -1;
}

// Must run inside WM_INITDIALOG, before a page is activated: it sets the tab window and pageRect
// that activation uses.
void layout(Sheet& s) {
  HWND frame = s.frame;
  // In dialog units until MapDialogRect converts it in place using the frame's font. For a 212 by
  // 188 page it runs from 7,7 to 227,217.
  RECT tabRect{kMargin, kMargin, kMargin + s.pageCx + 2 * kGap, kMargin + s.pageCy + 2 * kGap + 14};
  MapDialogRect(frame, &tabRect);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(frame, WM_GETFONT, 0, 0));
  // WS_CLIPSIBLINGS keeps the tab control from painting over the page, which is its sibling and
  // not its child.
  s.tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, tabRect.left,
                          tabRect.top, tabRect.right - tabRect.left, tabRect.bottom - tabRect.top, frame,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDC_PS_TABCONTROL)), nullptr, nullptr);
  SendMessageW(s.tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // TCM_ADJUSTRECT shrinks a rectangle in the tab control's own coordinates to its display area;
  // the offset then moves it into the frame's coordinates.
  RECT display{0, 0, tabRect.right - tabRect.left, tabRect.bottom - tabRect.top};
  SendMessageW(s.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  OffsetRect(&display, tabRect.left, tabRect.top);
  s.pageRect = display;
  // OK, Cancel, Apply (and Help) from the right edge of the tab control.
  struct Button {
    int id;
    std::u16string text;
    bool shown;
  };
  // Help shows when the sheet or any page has help; it is enabled for pages with PSP_HASHELP.
  bool help = (s.header.dwFlags & PSH_HASHELP) != 0;
  for (const PageSlot& p : s.pages) help = help || (p.page->page()->dwFlags & PSP_HASHELP);
  const Button buttons[] = {
      {IDOK, ui::systemText(ui::SystemText::Ok), true},
      {IDCANCEL, ui::systemText(ui::SystemText::Cancel), true},
      {IDC_PS_APPLYNOW, ui::systemText(ui::SystemText::Apply), !(s.header.dwFlags & PSH_NOAPPLYNOW)},
      {IDC_PS_HELP, ui::systemText(ui::SystemText::Help), help},
  };
  int count = 0;
  for (const Button& b : buttons) count += b.shown ? 1 : 0;
  // Right-aligns the shown buttons with the tab control. With a page width of 212 and three
  // buttons, x is 227 - 150 - 8 = 69, and the last button ends at 227 again.
  int x = kMargin + s.pageCx + 2 * kGap - count * kButtonCx - (count - 1) * kGap;
  const int y = kMargin + s.pageCy + 2 * kGap + 14 + kMargin;
  for (const Button& b : buttons) {
    if (!b.shown) continue;
    RECT r{x, y, x + kButtonCx, y + kButtonCy};
    MapDialogRect(frame, &r);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // No page is marked changed yet; updateApply enables the button on the first PSM_CHANGED.
    if (b.id == IDC_PS_APPLYNOW) style |= WS_DISABLED;
    HWND button = CreateWindowExW(0, u"Button", b.text.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top, frame,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(b.id)), nullptr, nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    x += kButtonCx + kGap;
  }
  SendMessageW(frame, DM_SETDEFID, IDOK, 0);
}

// The return value becomes the sender's answer: sheetProc stores it in DWLP_MSGRESULT.
LRESULT sheetMessage(Sheet& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PSM_SETCURSEL: {
      // A page handle in lParam takes precedence over the index in wParam. An unknown handle
      // becomes -1, which is no valid index.
      int index = lParam ? indexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<int>(wParam);
      return select(s, index) ? TRUE : FALSE;
    }
    case PSM_ADDPAGE:
      return addPage(s, reinterpret_cast<HPROPSHEETPAGE>(lParam), static_cast<int>(s.pages.size()));
    case PSM_REMOVEPAGE:
      removePage(s, lParam ? indexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(lParam)) : static_cast<int>(wParam));
      return 0;
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      const int i = indexOfWindow(s, reinterpret_cast<HWND>(wParam));
      if (i < 0) return 0;
      s.pages[i].changed = message == PSM_CHANGED;
      updateApply(s);
      return 0;
    }
    case PSM_RESTARTWINDOWS:
      // ID_PSRESTARTWINDOWS is 2 and ID_PSREBOOTSYSTEM is 3, so OR-ing them gives 3 in either
      // order and the request to reboot wins.
      s.restart |= ID_PSRESTARTWINDOWS;
      return 0;
    case PSM_REBOOTSYSTEM:
      s.restart |= ID_PSREBOOTSYSTEM;
      return 0;
    // For a page that has made a change Cancel can no longer undo. The close box still works,
    // since onCancel ignores the disabled button for it.
    case PSM_CANCELTOCLOSE: {
      if (HWND cancel = GetDlgItem(s.frame, IDCANCEL)) EnableWindow(cancel, FALSE);
      if (HWND ok = GetDlgItem(s.frame, IDOK)) SetWindowTextW(ok, u"Close");
      return 0;
    }
    case PSM_QUERYSIBLINGS:
      for (const PageSlot& p : s.pages) {
        if (!p.window) continue;
        // The first nonzero answer ends the round, and later pages do not see the query.
        if (LRESULT r = SendMessageW(p.window, PSM_QUERYSIBLINGS, wParam, lParam)) return r;
      }
      return 0;
    case PSM_APPLY:
      return applyAll(s, false) ? TRUE : FALSE;
    case PSM_PRESSBUTTON: {
      int id = 0;
      if (wParam == PSBTN_OK)
        id = IDOK;
      else if (wParam == PSBTN_CANCEL)
        id = IDCANCEL;
      else if (wParam == PSBTN_APPLYNOW)
        id = IDC_PS_APPLYNOW;
      else if (wParam == PSBTN_HELP)
        id = IDC_PS_HELP;
      HWND button = id ? GetDlgItem(s.frame, id) : nullptr;
      // A hidden or disabled button cannot be pressed this way. Sending WM_COMMAND to the frame
      // lets an owner that subclasses it see the press like a real click.
      if (button && IsWindowEnabled(button))
        SendMessageW(s.frame, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return 0;
    }
    case PSM_GETTABCONTROL:
      return reinterpret_cast<LRESULT>(s.tab);
    case PSM_GETCURRENTPAGEHWND:
      // The 0 after closing is the signal for a modeless owner's message loop to destroy the
      // sheet.
      return s.closed ? 0 : reinterpret_cast<LRESULT>(currentPage(s));
    case PSM_SETTITLEW: {
      std::u16string title = resourceText(s.header.hInstance, reinterpret_cast<LPCWSTR>(lParam));
      if (wParam & PSH_PROPTITLE) title = ui::propertiesTitle(title);
      SetWindowTextW(s.frame, title.c_str());
      return 0;
    }
    case PSM_HWNDTOINDEX:
      return indexOfWindow(s, reinterpret_cast<HWND>(wParam));
    case PSM_INDEXTOHWND: {
      const int i = static_cast<int>(wParam);
      return i >= 0 && i < static_cast<int>(s.pages.size()) ? reinterpret_cast<LRESULT>(s.pages[i].window) : 0;
    }
    case PSM_PAGETOINDEX:
      return indexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(lParam));
    case PSM_INDEXTOPAGE: {
      const int i = static_cast<int>(wParam);
      return i >= 0 && i < static_cast<int>(s.pages.size()) ? reinterpret_cast<LRESULT>(s.pages[i].page) : 0;
    }
    case PSM_GETRESULT:
      // Answers -1 while the sheet is open, and afterwards the same value that close gives a modal
      // sheet.
      return s.closed ? (s.restart ? s.restart : (s.saved ? 1 : 0)) : -1;
    default:
      return 0;
  }
}

// The dialog manager returns this value to the sender only if the dialog procedure answers TRUE.
// Set it after the work is done, as messages handled in between may overwrite it.
void setResult(HWND frame, LRESULT value) { SetWindowLongPtrW(frame, DWLP_MSGRESULT, value); }

// Folds ASCII letters only; other characters are compared as they are.
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Alt+letter: the controls of the sheet and its page first, then the page
// whose tab marks the letter.
bool sheetMnemonic(HWND frame, const MSG& msg) {
  const char16_t letter = upper(static_cast<char16_t>(msg.wParam));
  if (user::mnemonic(frame, msg.hwnd, letter)) return true;
  Sheet* s = sheetOf(frame);
  if (!s) return false;
  for (size_t i = 0; i < s->pages.size(); ++i)
    if (upper(user::mnemonicOf(s->pages[i].page->title)) == letter) {
      select(*s, static_cast<int>(i));
      // The key counts as used even if the current page refuses to be left.
      return true;
    }
  return false;
}

// Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and
// Ctrl+Page Up to the previous one (wrapping), as the user's tab click would.
bool sheetKey(HWND frame, const MSG& msg) {
  if (msg.message == WM_SYSCHAR) return sheetMnemonic(frame, msg);
  // GetKeyState is negative while a key is held down, so this passes only Ctrl combinations.
  if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0) return false;
  int step = 0;
  if (msg.wParam == VK_TAB) step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  if (msg.wParam == VK_NEXT) step = 1;
  if (msg.wParam == VK_PRIOR) step = -1;
  Sheet* s = step ? sheetOf(frame) : nullptr;
  // A page-switching key is swallowed even when there is no page to go to; other keys go on to
  // normal handling.
  if (!s || s->pages.empty()) return step != 0;
  const int n = static_cast<int>(s->pages.size());
  // The extra + n handles the negative remainder of C++: from page 0 of 3 going back, -1 % 3 is
  // -1, plus 3 gives 2. Going forward from page 2, 3 % 3 gives 0.
  select(*s, ((s->current + step) % n + n) % n);
  return true;
}

INT_PTR CALLBACK sheetProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Sheet& s = *reinterpret_cast<Sheet*>(lParam);
    // The frame and DWLP_USER are set first because layout, the callback and the first page can
    // already send the frame messages that need the Sheet.
    s.frame = frame;
    SetWindowLongPtrW(frame, DWLP_USER, lParam);
    // Captures the window and not the Sheet, so a key arriving after WM_DESTROY finds a null
    // pointer through sheetOf and not a freed object.
    user::setDialogKeyFilter(frame, [frame](const MSG& msg) { return sheetKey(frame, msg); });
    layout(s);
    for (size_t i = 0; i < s.pages.size(); ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<LPWSTR>(s.pages[i].page->title.c_str());
      SendMessageW(s.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // The owner's callback runs once the tabs and buttons exist but before the first page is
    // created.
    if ((s.header.dwFlags & PSH_USECALLBACK) && s.header.pfnCallback) s.header.pfnCallback(frame, PSCB_INITIALIZED, 0);
    // If the start page cannot be shown, page 0 is tried so that the sheet does not open empty.
    if (!activate(s, s.start) && !s.pages.empty() && s.start != 0) activate(s, 0);
    // FALSE keeps the dialog manager from setting its own default focus over the one activate
    // chose.
    return FALSE;
  }
  Sheet* sp = sheetOf(frame);
  if (!sp) return FALSE;
  Sheet& s = *sp;
  if (message >= PSM_SETCURSEL && message <= WM_USER + 140) {
    // The whole range counts as handled; a message sheetMessage does not know answers 0.
    setResult(frame, sheetMessage(s, message, wParam, lParam));
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          onOk(s);
          return TRUE;
        case IDCANCEL:
          onCancel(s, false);
          return TRUE;
        case IDC_PS_APPLYNOW:
          onApply(s);
          return TRUE;
        case IDC_PS_HELP:
          if (HWND page = currentPage(s)) tell(s, page, PSN_HELP, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        onCancel(s, true);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->hwndFrom != s.tab) return FALSE;
      if (header->code == TCN_SELCHANGING) {
        // The tab control reads TRUE as "do not change", the reverse of leave's result.
        setResult(frame, leave(s) ? FALSE : TRUE);
        return TRUE;
      }
      if (header->code == TCN_SELCHANGE) {
        // The tab has already moved and the old page has agreed in TCN_SELCHANGING, so activate is
        // called directly and the page is not asked twice.
        activate(s, static_cast<int>(SendMessageW(s.tab, TCM_GETCURSEL, 0, 0)));
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY: {
      for (PageSlot& p : s.pages) p.window = nullptr;
      SetWindowLongPtrW(frame, DWLP_USER, 0);
      // A modal sheet still belongs to PropertySheetW, which releases its pages after the modal
      // loop.
      if (!s.modeless) return FALSE;
      auto& list = modelessSheets();
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != sp) continue;
        for (PageSlot& p : (*it)->pages) DestroyPropertySheetPage(p.page);
        // This frees the object that s and sp refer to; neither may be used afterwards, and the
        // iterator is invalid too.
        list.erase(it);
        break;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Bytes of an in-memory template for the sheet frame (no items).
std::vector<BYTE> frameTemplate(const std::u16string& caption, int cx, int cy, bool contextHelp) {
  std::vector<BYTE> out;
  // Values are written low byte first, as the template format requires: 0x1234 becomes 34 12.
  auto word = [&](WORD v) { out.push_back(static_cast<BYTE>(v)), out.push_back(static_cast<BYTE>(v >> 8)); };
  auto dword = [&](DWORD v) { word(static_cast<WORD>(v)), word(static_cast<WORD>(v >> 16)); };
  auto text = [&](const std::u16string& t) {
    for (char16_t c : t) word(c);
    word(0);
  };
  // The fields must follow in exactly this order. WS_VISIBLE is left out, so the frame appears
  // only when PropertySheetW shows it, with its first page in place.
  dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER |
        (contextHelp ? DS_CONTEXTHELP : 0));
  dword(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | (contextHelp ? WS_EX_CONTEXTHELP : 0));
  // No items: layout creates the controls once the frame exists and dialog units can be converted.
  word(0);
  word(0), word(0), word(static_cast<WORD>(cx)), word(static_cast<WORD>(cy));
  word(0);  // menu
  word(0);  // class
  text(caption);
  // Point size and typeface must be present because the style has DS_SETFONT.
  word(8);
  text(u"MS Shell Dlg");
  return out;
}

}  // namespace

}  // namespace tesnav::comctl

using namespace tesnav::comctl;

extern "C" {

// Accepts shorter, older structures down to the V1 size. Dropping the template or the strings
// early is not equally harmless: the title is copied here, but an indirect template is used in
// place.
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) {
  if (!page || page->dwSize < PROPSHEETPAGEW_V1_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new _PSP;
  p->bytes.assign(reinterpret_cast<const BYTE*>(page), reinterpret_cast<const BYTE*>(page) + page->dwSize);
  // Pads a short structure with zeros so that page() may read each field; fields the caller did
  // not supply read as null.
  if (p->bytes.size() < sizeof(PROPSHEETPAGEW)) p->bytes.resize(sizeof(PROPSHEETPAGEW), 0);
  PROPSHEETPAGEW* copy = p->page();
  if (copy->dwFlags & PSP_DLGINDIRECT) {
    p->tmpl = copy->pResource;
  } else if (HRSRC found = FindResourceW(copy->hInstance, copy->pszTemplate, RT_DIALOG)) {
    p->tmpl = LockResource(LoadResource(copy->hInstance, found));
  }
  if (!p->tmpl) {
    // No reference has been counted and no callback made yet, so deleting the object undoes
    // everything.
    delete p;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Without PSP_USETITLE the tab shows the caption from the page's dialog template.
  p->title = (copy->dwFlags & PSP_USETITLE) ? resourceText(copy->hInstance, copy->pszTitle)
                                            : tesnav::user::templateFacts(p->tmpl).title;
  if ((copy->dwFlags & PSP_USEREFPARENT) && copy->pcRefParent) ++*copy->pcRefParent;
  if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback) copy->pfnCallback(nullptr, PSPCB_ADDREF, copy);
  return p;
}

// Undoes creation in reverse: the callback still sees the copy, then the parent's count drops, but
// not below zero, and last the memory goes.
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  if (!page) return FALSE;
  PROPSHEETPAGEW* copy = page->page();
  if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback) copy->pfnCallback(nullptr, PSPCB_RELEASE, copy);
  if ((copy->dwFlags & PSP_USEREFPARENT) && copy->pcRefParent && *copy->pcRefParent) --*copy->pcRefParent;
  delete page;
  return TRUE;
}

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
  if (!header || header->dwSize < offsetof(PROPSHEETHEADERW, pfnCallback)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  registerClasses();
  auto sheet = std::make_unique<Sheet>();
  Sheet& s = *sheet;
  // Copies no more than the caller supplied; the rest of the zero-initialised header stays zero.
  std::memcpy(&s.header, header, std::min<size_t>(header->dwSize, sizeof s.header));
  s.modeless = (header->dwFlags & PSH_MODELESS) != 0;
  for (UINT i = 0; i < header->nPages; ++i) {
    HPROPSHEETPAGE page = nullptr;
    if (header->dwFlags & PSH_PROPSHEETPAGE) {
      const auto* base = reinterpret_cast<const BYTE*>(header->ppsp);
      size_t offset = 0;
      // The entries are walked by their own dwSize, since a caller built for a shorter structure
      // packs them closer than sizeof(PROPSHEETPAGEW). For page 2 the offset is the sizes of
      // entries 0 and 1 added up.
      for (UINT k = 0; k < i; ++k) offset += reinterpret_cast<LPCPROPSHEETPAGEW>(base + offset)->dwSize;
      page = CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(base + offset));
    } else {
      page = header->phpage ? header->phpage[i] : nullptr;
    }
    if (!page) continue;
    s.pages.push_back(PageSlot{page, nullptr, false});
  }
  for (const PageSlot& p : s.pages) {
    const auto facts = tesnav::user::templateFacts(p.page->tmpl);
    // Width and height are maximised separately: pages of 200 by 150 and 180 by 190 give a 200 by
    // 190 area.
    s.pageCx = std::max(s.pageCx, facts.cx);
    s.pageCy = std::max(s.pageCy, facts.cy);
  }
  if (s.pageCx <= 0) s.pageCx = 212;
  if (s.pageCy <= 0) s.pageCy = 188;
  if (header->dwFlags & PSH_USEPSTARTPAGE) {
    // If no title matches, start keeps its initial 0.
    const std::u16string wanted = resourceText(header->hInstance, header->pStartPage);
    for (size_t i = 0; i < s.pages.size(); ++i)
      if (s.pages[i].page->title == wanted) s.start = static_cast<int>(i);
  } else if (header->nStartPage < s.pages.size()) {
    s.start = static_cast<int>(header->nStartPage);
  }
  s.caption = resourceText(header->hInstance, header->pszCaption);
  if (header->dwFlags & PSH_PROPTITLE) s.caption = tesnav::ui::propertiesTitle(s.caption);
  // With the fallback size of 212 by 188 this gives 234 by 245. Layout puts the buttons at y 224
  // with height 14, which leaves the margin of 7 below them.
  const int cx = kMargin + s.pageCx + 2 * kGap + kMargin;
  const int cy = kMargin + s.pageCy + 2 * kGap + 14 + kMargin + kButtonCy + kMargin;
  std::vector<BYTE> tmpl = frameTemplate(s.caption, cx, cy, !(header->dwFlags & PSH_NOCONTEXTHELP));
  // The callback may edit the template bytes in place, for instance the style, which is why it
  // runs before the frame is created.
  if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
    header->pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(tmpl.data()));
  HWND frame = CreateDialogIndirectParamW(header->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()),
                                          header->hwndParent, sheetProc, reinterpret_cast<LPARAM>(&s));
  auto release = [](Sheet& done) {
    for (PageSlot& p : done.pages) DestroyPropertySheetPage(p.page);
    done.pages.clear();
  };
  // The page handles were taken over, so they are released on failure as well; the caller must not
  // destroy them again.
  if (!frame) {
    release(s);
    return -1;
  }
  // Moving the unique_ptr leaves the Sheet where it is, so the pointer already stored in the frame
  // stays valid.
  if (s.modeless) {
    // The sheet lives until its window is destroyed (see WM_DESTROY).
    modelessSheets().push_back(std::move(sheet));
    ShowWindow(frame, SW_SHOW);
    return reinterpret_cast<INT_PTR>(frame);
  }
  ShowWindow(frame, SW_SHOW);
  const INT_PTR result = tesnav::user::runModal(frame, header->hwndParent);
  // The handles must outlive the modal loop, because pages use their copied descriptions while it
  // runs.
  release(s);
  return result;
}
}
