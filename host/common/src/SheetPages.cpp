/*
 * Reads and drives a property sheet through its windows, as a user would see and use it. One half
 * describes tabs, buttons and controls as lines of text; the other finds controls by caption and
 * clicks, types, picks or scrolls. Both walk the visible child windows in z-order and go into
 * sub-screen areas, so a caption belongs to the field that comes after it in that order. Captions
 * are mostly compared with their mnemonic marks removed.
 */
#include "SheetPages.h"

#include "SettingNames.h"
#include "commctrl.h"
#include "vfw.h"
#include "tesnav/CommonPropertySheet.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"

namespace {

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

HWND tabOf(HWND frame) { return tesnav::ui::find(frame, {u"SysTabControl32", u"", -1}); }

std::u16string tabTitle(HWND tab, int index) {
  // Zeroed, with one unit less offered than it holds, so the title is always terminated; a tab
  // that does not answer gives an empty title and a long one is cut.
  char16_t title[256] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = title;
  item.cchTextMax = 255;
  SendMessageW(tab, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  return title;
}

// The player window of a clip's host window; null for other windows.
HWND clipPlayer(HWND control) {
  HWND child = GetWindow(control, GW_CHILD);
  return child && tesnav::ui::className(child) == MCIWND_WINDOW_CLASS ? child : nullptr;
}

// "Picture" for the owner-drawn statics that show pictures, "Clip" for the
// hosts of clip players, else the class.
std::u16string kindOf(HWND control) {
  const std::u16string name = tesnav::ui::className(control);
  // The static types are values within SS_TYPEMASK, not separate bits, so the masked style is
  // compared as a whole.
  if (name == u"Static" && (GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW) return u"Picture";
  if (name == u"Static" && clipPlayer(control)) return u"Clip";
  return name;
}

// What a clip's player does: "playing", "stopped" or "not ready".
std::u16string clipState(HWND player) {
  switch (SendMessageW(player, MCIWNDM_GETMODEW, 0, 0)) {
    case MCI_MODE_PLAY:
      return u"playing";
    case MCI_MODE_STOP:
      return u"stopped";
    default:
      return u"not ready";
  }
}

bool isCheckBox(HWND control) {
  // The low four bits hold the button type. Only the automatic check boxes and radio buttons
  // count; push buttons and group boxes share the class but have other types.
  const LONG_PTR kind = GetWindowLongPtrW(control, GWL_STYLE) & 0xF;
  return tesnav::ui::className(control) == u"Button" && (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON);
}

bool isList(const std::u16string& kind) {
  return kind == u"ComboBoxEx32" || kind == u"ListBox" || kind == u"SysListView32";
}

// What a control shows: its text, or a list box's or list view's selected entry.
std::u16string shownText(HWND control) {
  const std::u16string kind = tesnav::ui::className(control);
  // Asked before the class is looked at, since a clip's host is otherwise a plain control with its
  // own text.
  if (HWND player = clipPlayer(control)) return clipState(player);
  // A masked field shows what the user sees: one mark per character.
  if (kind == u"Edit" && (GetWindowLongPtrW(control, GWL_STYLE) & ES_PASSWORD))
    return std::u16string(tesnav::ui::text(control).size(), u'*');
  if (kind != u"ListBox" && kind != u"SysListView32") return tesnav::ui::text(control);
  const std::vector<std::u16string> entries = tesnav::ui::items(control);
  const int selected = tesnav::ui::selection(control);
  // With nothing selected the index is negative and the control shows as empty.
  return selected >= 0 && selected < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(selected)] : u"";
}

}  // namespace

std::vector<std::string> pageLines(HWND frame) {
  std::vector<std::string> lines;
  HWND tab = tabOf(frame);
  if (!tab) return lines;
  const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  const int current = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
  // Pages are numbered from 1 in the text, while the tab control counts from 0.
  for (int i = 0; i < count; ++i) lines.push_back("page " + std::to_string(i + 1) + ": " + narrow(tabTitle(tab, i)));
  if (HWND page = PropSheet_GetCurrentPageHwnd(frame)) {
    RECT rect{};
    // The client area, so the size given is in pixels and leaves out any border.
    GetClientRect(page, &rect);
    lines.push_back("start page: " + narrow(tabTitle(tab, current)) + " (" + std::to_string(rect.right - rect.left) +
                    " x " + std::to_string(rect.bottom - rect.top) + ")");
  }
  return lines;
}

std::vector<std::u16string> tabTitles(HWND frame) {
  std::vector<std::u16string> titles;
  HWND tab = tabOf(frame);
  // A frame without a tab control gives an empty list, and pageTitles then an empty string.
  const int count = tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) titles.push_back(tabTitle(tab, i));
  return titles;
}

std::string pageTitles(HWND frame) {
  std::string titles;
  for (const std::u16string& title : tabTitles(frame)) titles += (titles.empty() ? "" : ", ") + narrow(title);
  return titles;
}

// Gives for example "sheet buttons: OK | Cancel | Apply (disabled)". Hidden buttons are left out,
// and the separator changes after the first one shown, whichever that is.
std::string sheetButtonsLine(HWND frame) {
  std::string line = "sheet buttons:";
  const char* separator = " ";
  for (int id : {IDOK, IDCANCEL, IDC_PS_APPLYNOW, IDC_PS_HELP}) {
    HWND button = GetDlgItem(frame, id);
    if (!button || !IsWindowVisible(button)) continue;
    std::u16string text;
    for (char16_t c : tesnav::ui::text(button))
      if (c != u'&') text += c;
    line += separator + narrow(text) + (IsWindowEnabled(button) ? "" : " (disabled)");
    separator = " | ";
  }
  return line;
}

namespace {

// A window that holds controls of its own: the areas of sub-screens.
bool holdsControls(HWND window) {
  // Both are needed: a window with the style but no children is listed as a control itself.
  return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && GetWindow(window, GW_CHILD);
}

std::string tabLine(HWND tab) {
  std::string line;
  const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  const int current = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::string title = narrow(tabTitle(tab, i));
    // The current tab stands in square brackets, as in "[Paper] Finishing".
    line += (i ? " " : "") + (i == current ? "[" + title + "]" : title);
  }
  return line;
}

int columnCount(HWND listView) {
  int count = 0;
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  while (SendMessageW(listView, LVM_GETCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column))) ++count;
  return count;
}

// Each row of a list view, its cells joined by " | ".
std::vector<std::string> rowLines(HWND listView) {
  std::vector<std::string> rows;
  for (const std::vector<std::u16string>& cells : listViewCells(listView)) {
    std::string row;
    for (size_t j = 0; j < cells.size(); ++j) row += (j ? " | " : "") + narrow(cells[j]);
    rows.push_back(row);
  }
  return rows;
}

// The lines a control shows beyond its first: the items of a tree view (two
// spaces a level), the lines of a list box nobody picks from (the About
// page's text), the further lines of a multi-line text, and with rows the
// rows of a list view.
std::vector<std::string> furtherLines(HWND control, const std::u16string& kind, bool rows) {
  std::vector<std::string> lines;
  if (kind == u"ListBox") {
    // A list box with a selection already shows that entry on its first line through shownText, so
    // its items are listed only when nothing is selected.
    if (tesnav::ui::selection(control) < 0)
      for (const std::u16string& item : tesnav::ui::items(control)) lines.push_back(narrow(item));
    return lines;
  }
  if (kind == u"SysTreeView32") {
    for (const std::u16string& item : tesnav::ui::items(control)) lines.push_back(narrow(item));
    return lines;
  }
  if (kind == u"SysListView32") return rows ? rowLines(control) : lines;
  if (kind != u"Edit" || !(GetWindowLongPtrW(control, GWL_STYLE) & ES_MULTILINE)) return lines;
  const std::string text = narrow(shownText(control));
  // `start` stands on a line break and the text after it is taken up to the next. For
  // "a\r\nb\r\nc" it is 1, then 4, giving "b" and "c"; the first line, "a", is left to
  // addControlLines.
  for (size_t start = text.find("\r\n"); start != std::string::npos;) {
    const size_t next = text.find("\r\n", start + 2);
    lines.push_back(text.substr(start + 2, next == std::string::npos ? std::string::npos : next - start - 2));
    start = next;
  }
  return lines;
}

// Walks the children in z-order and calls itself for areas with controls of their own. Such an
// area gets no line, only a deeper indent for what it holds; a hidden one is skipped with all its
// contents.
void addControlLines(HWND parent, const std::string& indent, bool rows, std::vector<std::string>& lines) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (holdsControls(child)) {
      addControlLines(child, indent + "  ", rows, lines);
      continue;
    }
    const std::u16string kind = kindOf(child);
    std::string shown = kind == u"SysTabControl32" ? tabLine(child) : narrow(shownText(child));
    // Only the first line of an edit field goes here; furtherLines adds the rest below it.
    if (kind == u"Edit") shown = shown.substr(0, shown.find("\r\n"));
    std::string line = indent + narrow(kind) + ": " + shown;
    if (isCheckBox(child)) line += SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? " [x]" : " [ ]";
    if (kind == u"ScrollBar") {
      SCROLLINFO info{};
      info.cbSize = sizeof(SCROLLINFO);
      info.fMask = SIF_ALL;
      GetScrollInfo(child, SB_CTL, &info);
      // The last position a scroll bar can reach is its maximum less the page plus one: with nMax
      // 99 and nPage 20 that is 80.
      line += "at " + std::to_string(info.nPos) + " of " + std::to_string(info.nMax - int(info.nPage) + 1);
    }
    if (!IsWindowEnabled(child)) line += " (disabled)";
    lines.push_back(line);
    for (const std::string& further : furtherLines(child, kind, rows)) lines.push_back(indent + "  " + further);
  }
}

// The visible windows below the parent, sub-screen areas walked into, in z-order.
void visibleControls(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (holdsControls(child))
      visibleControls(child, out);
    else
      out.push_back(child);
  }
}

std::vector<HWND> visibleControls(HWND page) {
  std::vector<HWND> out;
  visibleControls(page, out);
  return out;
}

}  // namespace

std::vector<std::vector<std::u16string>> listViewCells(HWND listView) {
  std::vector<std::vector<std::u16string>> rows;
  const int columns = columnCount(listView);
  const int count = static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::vector<std::u16string> row;
    // A list view without columns still has an item text, so at least one cell is read for each
    // row.
    for (int j = 0; j < (columns ? columns : 1); ++j) {
      char16_t text[512] = {};
      LVITEMW item{};
      item.iSubItem = j;
      item.pszText = text;
      item.cchTextMax = 512;
      SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      row.push_back(text);
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> controlLines(HWND page, bool rows) {
  std::vector<std::string> lines;
  // A page that has the kListId control gives no lines at all, and neither does a null page.
  if (!page || GetDlgItem(page, tesnav::cpsui::kListId)) return lines;
  addControlLines(page, "  ", rows, lines);
  return lines;
}

// Drops the marks of keyboard shortcuts: "&Apply" gives "Apply", "Paper(&P)" gives "Paper", and "A
// && B" gives "A & B" because a doubled mark stands for a real one.
std::u16string withoutMnemonics(const std::u16string& caption) {
  std::u16string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // The third character must not be a mark itself, so "(&&)" is no shortcut and comes out as
    // "(&)".
    if (caption.compare(i, 2, u"(&") == 0 && i + 3 < caption.size() && caption[i + 2] != u'&' &&
        caption[i + 3] == u')') {
      // With the loop's own step this passes the four characters of "(&P)".
      i += 3;
    } else if (caption[i] != u'&') {
      out += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == u'&') {
      out += u'&';
      ++i;
    }
  }
  return out;
}

// Returns the title of the page turned to, with its marks as the tab holds them, or an empty
// string when no single tab fits or the sheet does not change page.
std::u16string turnTo(HWND frame, const std::u16string& title) {
  // Titles read as the tabs show them, without their mnemonic marks, and
  // are found as settings are: in any case, and loosely where one alone fits.
  const std::vector<std::u16string> shown = tabTitles(frame);
  std::vector<tesnav::cli::Named> titles;
  // One entry for each tab in tab order, so the index found is also the page index.
  for (const std::u16string& t : shown) titles.push_back({u"", withoutMnemonics(t)});
  const int index = tesnav::cli::findNamed(titles, withoutMnemonics(title));
  if (index < 0 || !PropSheet_SetCurSel(frame, nullptr, index)) return u"";
  return shown[static_cast<size_t>(index)];
}

namespace {

// Takes the first edit field or list after the caption, passing over anything between them. If no
// field follows one match, the next control with the same caption is tried.
HWND fieldUnder(HWND page, const std::u16string& caption) {
  const std::vector<HWND> controls = visibleControls(page);
  for (size_t i = 0; i < controls.size(); ++i) {
    if (withoutMnemonics(tesnav::ui::text(controls[i])) != withoutMnemonics(caption)) continue;
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const std::u16string kind = tesnav::ui::className(controls[j]);
      if (kind == u"Edit" || isList(kind)) return controls[j];
    }
  }
  return nullptr;
}

}  // namespace

// Looks through the whole page for the exact caption before trying again without mnemonic marks,
// so an exact match further down wins over a loose one above it. The first pass also takes the
// kind in front, as in "Button: OK".
bool clickCaption(HWND page, const std::u16string& caption) {
  for (HWND child : visibleControls(page)) {
    const std::u16string text = tesnav::ui::text(child);
    if (text == caption || kindOf(child) + u": " + text == caption) return tesnav::ui::click(child);
  }
  for (HWND child : visibleControls(page))
    if (withoutMnemonics(tesnav::ui::text(child)) == withoutMnemonics(caption)) return tesnav::ui::click(child);
  return false;
}

namespace {

// Why an edit field holds `held` after `typed` was typed into it, as the
// field's rule: its length limit, digits only, or the characters it does
// not take (counted, not shown, in a masked field).
std::string refusalOf(HWND field, const std::u16string& caption, const std::u16string& typed,
                      const std::u16string& held) {
  const std::string name = "\"" + narrow(withoutMnemonics(caption)) + "\"";
  const size_t limit = static_cast<size_t>(SendMessageW(field, EM_GETLIMITTEXT, 0, 0));
  // Blamed on the limit only if the field kept the beginning of the text: with a limit of 4,
  // "12345" held as "1234" qualifies.
  if (limit && typed.size() > limit && typed.compare(0, held.size(), held) == 0)
    return name + " takes at most " + std::to_string(limit) + " characters (" + std::to_string(typed.size()) +
           " were typed)";
  // The characters the field let through, in their order; the others it refused.
  std::u16string refused;
  // Steps through the held text alongside the typed one. For "1a2b" held as "12", the digits match
  // in turn and "ab" is left as refused, which leads to the digits-only message.
  size_t at = 0;
  for (char16_t c : typed) {
    if (at < held.size() && held[at] == c)
      ++at;
    else
      refused += c;
  }
  const auto digits = [](const std::u16string& t) {
    return t.find_first_not_of(u"0123456789") == std::u16string::npos;
  };
  const bool anyDigit = refused.find_first_of(u"0123456789") != std::u16string::npos;
  if (!refused.empty() && digits(held) && !anyDigit) return name + " takes digits only";
  // A masked field is answered with a count, so that what was typed into it does not appear in the
  // message.
  if (GetWindowLongPtrW(field, GWL_STYLE) & ES_PASSWORD)
    return name + " does not take " + std::to_string(refused.size()) + " of the characters typed";
  return name + " does not take the characters \"" + narrow(refused) + "\" of \"" + narrow(typed) + "\"";
}

}  // namespace

// Picks from a list or types into an edit field, then reports how it went. A missing field, a
// disabled one and a list without the entry all give NoField; Refused is for an edit field that
// did not keep the text as typed.
FieldEntry enterField(HWND page, const std::u16string& caption, const std::u16string& text) {
  HWND field = fieldUnder(page, caption);
  if (!field || !IsWindowEnabled(field)) return {FieldEntry::NoField, {}};
  if (isList(tesnav::ui::className(field))) {
    const std::vector<std::u16string> entries = tesnav::ui::items(field);
    // The entry of that text, else the first that begins with it and a blank ("Letter (8 1/2 x 11")").
    for (bool whole : {true, false})
      for (size_t i = 0; i < entries.size(); ++i)
        if (whole ? entries[i] == text : entries[i].rfind(text + u" ", 0) == 0)
          return {tesnav::ui::selectItem(field, static_cast<int>(i)) ? FieldEntry::Typed : FieldEntry::NoField, {}};
    return {FieldEntry::NoField, {}};
  }
  // Typing goes to the window with the focus, so this comes first; selecting everything then makes
  // the new text replace the old.
  SetFocus(field);
  SendMessageW(field, EM_SETSEL, 0, -1);
  tesnav::ui::type(text);
  // What the field did not take is refused whole, as a user who sees the
  // field keep less than was typed does not go on with it.
  const std::u16string held = tesnav::ui::text(field);
  if (held == text) return {FieldEntry::Typed, {}};
  return {FieldEntry::Refused, refusalOf(field, caption, text, held)};
}

bool enterText(HWND page, const std::u16string& caption, const std::u16string& text) {
  // True also when the field refused part of the text; callers that need to know that use
  // enterField.
  return enterField(page, caption, text).outcome != FieldEntry::NoField;
}

std::vector<PageField> pageFields(HWND page) {
  std::vector<PageField> fields;
  std::u16string caption;
  for (HWND control : visibleControls(page)) {
    const std::u16string kind = tesnav::ui::className(control);
    if (kind == u"Edit" || isList(kind)) {
      // Each caption serves one field: it is cleared after use, so a second field with no text of
      // its own before it is left out.
      if (!caption.empty()) fields.push_back({caption, tesnav::ui::text(control)});
      caption.clear();
    } else if (kind == u"Static" && !tesnav::ui::text(control).empty()) {
      // The last non-empty static before a field wins; buttons and other controls between them
      // leave the caption standing.
      caption = withoutMnemonics(tesnav::ui::text(control));
    }
  }
  return fields;
}

// Goes through the visible controls in order and picks the first entry that fits. Icon menu
// entries must match exactly, while tab titles are compared without mnemonic marks.
bool pickTab(HWND page, const std::u16string& caption) {
  for (HWND control : visibleControls(page)) {
    if (tesnav::ui::className(control) == u"SysListView32") {  // an icon menu
      const std::vector<std::u16string> entries = tesnav::ui::items(control);
      for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == caption) return tesnav::ui::selectItem(control, static_cast<int>(i));
    }
    if (tesnav::ui::className(control) != u"SysTabControl32") continue;
    const int count = static_cast<int>(SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (withoutMnemonics(tabTitle(control, i)) == withoutMnemonics(caption))
        return tesnav::ui::selectItem(control, i);
  }
  return false;
}

bool scrollArea(HWND page, int notches) {
  for (HWND control : visibleControls(page)) {
    if (tesnav::ui::className(control) != u"ScrollBar" || !IsWindowEnabled(control)) continue;
    // The pointer is put on the middle of the bar before the wheel turns, as a user's would be.
    const RECT bar = tesnav::ui::windowRect(control);
    tesnav::ui::setCursorPos((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
    // One notch is 120 and a negative wheel value scrolls down, so `notches` 3 sends -120 three
    // times and -2 sends 120 twice. Zero sends nothing but still returns true if an enabled bar
    // exists.
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) tesnav::ui::wheel(control, notches < 0 ? 120 : -120);
    return true;
  }
  return false;
}
