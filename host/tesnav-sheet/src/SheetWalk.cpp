/*
 * Goes through an open property sheet page by page and gathers what the layout check and the
 * typing check find. The walk turns to a page, looks at it, clicks its dialog-opening buttons,
 * then does the same for the other entries of its menus. The dialogs come back through onModal,
 * called from outside, so the place is noted before each click for the dialog to be told under. A
 * flag parts the two ways in: modal dialogs are handled only during a walk, dialogs shown without
 * waiting only outside one. Lines and fault count add up for the caller to read afterwards.
 */
#include "SheetWalk.h"

#include "SheetPages.h"
#include "TypingCheck.h"
#include "commctrl.h"
#include "tesnav/CommonPropertySheet.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"

namespace {

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

std::u16string withoutMarks(const std::u16string& caption) {
  std::u16string out;
  for (char16_t c : caption)
    if (c != u'&') out += c;
  return out;
}

bool holdsControls(HWND window) {
  return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && GetWindow(window, GW_CHILD);
}

void shownWindows(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // A hidden container is passed over with all it holds, so controls of sub-screens not shown
    // now stay out.
    if (!IsWindowVisible(child)) continue;
    out.push_back(child);
    if (holdsControls(child)) shownWindows(child, out);
  }
}

std::vector<HWND> shownWindows(HWND parent) {
  std::vector<HWND> out;
  shownWindows(parent, out);
  return out;
}

// A list view that picks the sub-screen shown beside it: an icon menu.
bool isIconMenu(HWND control) {
  if (tesnav::ui::className(control) != u"SysListView32") return false;
  for (HWND sibling = GetWindow(GetParent(control), GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT))
    if (sibling != control && holdsControls(sibling)) return true;
  return false;
}

// A button that opens a dialog: one that says so ("...") or a balloon.
bool opensDialog(HWND control) {
  if (tesnav::ui::className(control) != u"Button" || !IsWindowEnabled(control)) return false;
  // The button type is a number in the low bits, not a set of flags, so it is masked out and
  // compared whole.
  const UINT type = static_cast<UINT>(GetWindowLongPtrW(control, GWL_STYLE)) & BS_TYPEMASK;
  if (type == BS_OWNERDRAW) return true;
  return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) &&
         tesnav::ui::text(control).find(u"...") != std::u16string::npos;
}

// The button that closes a dialog without changing anything.
int closingId(HWND modal) {
  // The order matters: a Yes/No question has no Cancel and gets No, a plain notice gets OK. With
  // none of the three, Cancel is sent all the same.
  for (int id : {IDCANCEL, IDNO, IDOK})
    if (GetDlgItem(modal, id)) return id;
  return IDCANCEL;
}

}  // namespace

void SheetWalk::tell(const std::string& where, const std::vector<std::string>& faults) {
  for (const std::string& fault : faults) lines_.push_back("fault: " + where + ": " + fault);
  faults_ += faults.size();
}

void SheetWalk::look(HWND window, const std::string& where, const std::vector<HWND>& sheetButtons) {
  lines_.push_back("walk: " + where);
  tell(where, check_.faults(window, sheetButtons));
  tell(where, typingFaults(window));
}

void SheetWalk::walk(HWND frame, const std::u16string& title) {
  // Set before the first page turn, since onModal declines any dialog that comes up while this is
  // false.
  walking_ = true;
  tell("sheet", check_.titleFaults(frame, title));
  const std::vector<std::u16string> titles = tabTitles(frame);
  // Apply answers to its letter on every page, so no page may take it.
  std::vector<HWND> sheetButtons;
  if (HWND apply = GetDlgItem(frame, IDC_PS_APPLYNOW)) sheetButtons.push_back(apply);
  for (size_t i = 0; i < titles.size(); ++i) {
    tell(narrow(titles[i]), check_.textFaults(titles[i]));
    // A page the sheet does not turn to is skipped; only its title has been checked by then.
    if (!PropSheet_SetCurSel(frame, nullptr, static_cast<int>(i))) continue;
    if (HWND page = PropSheet_GetCurrentPageHwnd(frame)) walkPage(page, narrow(titles[i]), sheetButtons);
  }
  walking_ = false;
}

void SheetWalk::walkPage(HWND page, const std::string& where, const std::vector<HWND>& sheetButtons) {
  look(page, where, sheetButtons);
  openDialogs(page, where);
  // Each other tab and icon of the page's menus, with the sub-screen it shows.
  for (HWND menu : shownWindows(page)) {
    const bool tabs = tesnav::ui::className(menu) == u"SysTabControl32";
    if (!tabs && !isIconMenu(menu)) continue;
    const std::vector<std::u16string> entries = tesnav::ui::items(menu);
    const int first = tesnav::ui::selection(menu);
    for (size_t i = 0; i < entries.size(); ++i) {
      // The entry picked at the start was looked at with the page itself. With three tabs and the
      // second picked, entries 0 and 2 are visited and 1 is picked again at the end; with none
      // picked (-1), all are visited and none is restored.
      if (static_cast<int>(i) == first || !tesnav::ui::selectItem(menu, static_cast<int>(i))) continue;
      const std::string place = where + " > " + narrow(withoutMarks(entries[i]));
      look(page, place, sheetButtons);
      openDialogs(page, place);
    }
    if (first >= 0) tesnav::ui::selectItem(menu, first);
  }
}

void SheetWalk::openDialogs(HWND page, const std::string& where) {
  // Collected before the first click, because a click can change the page; each button is tested
  // again when its turn comes.
  std::vector<HWND> buttons;
  for (HWND control : shownWindows(page))
    if (opensDialog(control)) buttons.push_back(control);
  for (HWND button : buttons) {
    if (!IsWindow(button) || !IsWindowVisible(button) || !IsWindowEnabled(button)) continue;
    place_ = where + " > " + narrow(withoutMarks(tesnav::ui::text(button)));
    tesnav::ui::click(button);
    tesnav::ui::pumpUntilIdle();
  }
  place_.clear();
}

bool SheetWalk::onModal(HWND modal) {
  if (!walking_) return false;
  // Counts the calls for this dialog: the first (0) checks it, 0 and 1 send the closing button, 2
  // to 4 send OK, and from 5 on the dialog is ended outright.
  const int tried = tries_[modal]++;
  if (tried == 0) {
    const std::u16string title = tesnav::ui::text(modal);
    const std::string where = (place_.empty() ? std::string("dialog") : place_) + " > " + narrow(title);
    tell(where, check_.titleFaults(modal, title));
    look(modal, where);
  }
  // A dialog that stays after Cancel (it asks first) is given OK, then ended.
  if (tried > 4)
    EndDialog(modal, IDCANCEL);
  else
    SendMessageW(modal, WM_COMMAND, tried < 2 ? closingId(modal) : IDOK, 0);
  return true;
}

void SheetWalk::onShown(HWND dialog) {
  if (walking_) return;  // the walk looks at the dialogs it opens itself
  const std::u16string title = tesnav::ui::text(dialog);
  const std::string where = "shown > " + narrow(title);
  tell(where, check_.titleFaults(dialog, title));
  look(dialog, where);
}
