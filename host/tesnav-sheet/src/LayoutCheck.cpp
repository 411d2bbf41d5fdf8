#include "LayoutCheck.h"

#include <algorithm>
#include <cwctype>

#include "SheetPages.h"
#include "commctrl.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"

namespace {

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

// The start of a text on one line, its line ends as " / ".
std::string excerpt(const std::u16string& text) {
  std::u16string line;
  for (char16_t c : text.substr(0, 100))
    if (c == u'\n')
      line += u" / ";
    else if (c != u'\r')
      line += c;
  return narrow(line);
}

DWORD styleOf(HWND control) { return static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)); }

// A window that holds controls of its own: the areas of sub-screens.
bool holdsControls(HWND window) {
  return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && GetWindow(window, GW_CHILD);
}

// The visible controls below the parent, areas walked into; with the areas themselves when asked.
void visibleControls(HWND parent, std::vector<HWND>& out, std::vector<HWND>* areas) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (!holdsControls(child)) {
      out.push_back(child);
      continue;
    }
    if (areas) areas->push_back(child);
    visibleControls(child, out, areas);
  }
}

bool isButton(HWND control, UINT type) {
  return tesnav::ui::className(control) == u"Button" && (styleOf(control) & BS_TYPEMASK) == type;
}

bool isCheckOrRadio(HWND control) {
  const UINT type = styleOf(control) & BS_TYPEMASK;
  return tesnav::ui::className(control) == u"Button" &&
         (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
          type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

bool isPushButton(HWND control) { return isButton(control, BS_PUSHBUTTON) || isButton(control, BS_DEFPUSHBUTTON); }

// A static that shows its text (not a picture, frame or rule).
bool isTextStatic(HWND control) {
  if (tesnav::ui::className(control) != u"Static") return false;
  const UINT type = styleOf(control) & SS_TYPEMASK;
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// A control that draws a frame other controls sit in: group boxes, frames and tab controls.
bool nests(HWND control) {
  if (isButton(control, BS_GROUPBOX)) return true;
  if (tesnav::ui::className(control) == u"SysTabControl32") return true;
  if (tesnav::ui::className(control) != u"Static") return false;
  const UINT type = styleOf(control) & SS_TYPEMASK;
  return (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || type >= SS_ETCHEDHORZ;
}

// A field a caption names, which takes the focus through the caption's mnemonic.
bool isField(HWND control) {
  const std::u16string kind = tesnav::ui::className(control);
  return kind == u"Edit" || kind == u"ComboBox" || kind == u"ComboBoxEx32" || kind == u"ListBox" ||
         kind == u"SysListView32" || kind == u"SysTreeView32" || kind == u"msctls_trackbar32";
}

// The text as drawn: "&" marks out, "&&" as one "&".
std::u16string shownCaption(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

char16_t mnemonic(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return static_cast<char16_t>(std::towupper(text[i + 1]));
    ++i;
  }
  return 0;
}

RECT clientOnScreen(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool meets(const RECT& a, const RECT& b) {
  RECT both{};
  return IntersectRect(&both, &a, &b) != FALSE;
}

std::string describe(HWND control) {
  std::u16string text = shownCaption(tesnav::ui::text(control));
  const std::u16string kind = tesnav::ui::className(control);
  if (kind == u"ComboBox" || kind == u"ComboBoxEx32") {
    const std::vector<std::u16string> entries = tesnav::ui::items(control);
    const int selected = tesnav::ui::selection(control);
    text = selected >= 0 && selected < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(selected)] : u"";
  }
  const std::u16string shown = text.substr(0, text.find(u'\r'));
  return narrow(tesnav::ui::className(control)) + " \"" + narrow(shown) + "\"";
}

// A character of Japanese or Chinese text: a line may break before and after it.
bool breaksAround(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// A sentence of Japanese text takes no blanks, round a name put into it
// ("ウォーターマークの種類は選べません") as anywhere else: a blank between two
// characters of Japanese text with a kana of a sentence (a particle, an
// ending) beside it. Names of two words ("太字 斜体") keep theirs.
bool isHiragana(char16_t c) { return c >= 0x3041 && c <= 0x309F; }

bool hasBlankInJapanese(const std::u16string& text) {
  for (size_t at = 0; (at = text.find(u' ', at)) != std::u16string::npos;) {
    const size_t end = text.find_first_not_of(u' ', at);
    if (at > 0 && end != std::u16string::npos && breaksAround(text[at - 1]) && breaksAround(text[end]) &&
        (isHiragana(text[at - 1]) || isHiragana(text[end])))
      return true;
    at = end == std::u16string::npos ? text.size() : end;
  }
  return false;
}

// What a line breaks between, and whether a blank stands before it.
struct Piece {
  std::u16string text;
  bool blank;
};

std::vector<Piece> piecesOf(const std::u16string& line) {
  std::vector<Piece> pieces;
  bool blank = false, open = false;
  for (char16_t c : line) {
    if (c == u' ') {
      blank = true, open = false;
      continue;
    }
    if (breaksAround(c) || !open) pieces.push_back({u"", blank});
    pieces.back().text += c;
    open = !breaksAround(c);
    blank = false;
  }
  return pieces;
}

// Measures texts in the font a control draws with.
class TextMeter {
 public:
  explicit TextMeter(HWND control) : control_(control), dc_(GetDC(control)) {
    LRESULT font = SendMessageW(control, WM_GETFONT, 0, 0);
    if (HWND combo = reinterpret_cast<HWND>(SendMessageW(control, CBEM_GETCOMBOCONTROL, 0, 0));
        combo && tesnav::ui::className(control) == u"ComboBoxEx32")
      font = SendMessageW(combo, WM_GETFONT, 0, 0);
    old_ = SelectObject(dc_, font ? reinterpret_cast<HFONT>(font) : GetStockObject(DEFAULT_GUI_FONT));
  }
  ~TextMeter() {
    SelectObject(dc_, old_);
    ReleaseDC(control_, dc_);
  }
  TextMeter(const TextMeter&) = delete;
  TextMeter& operator=(const TextMeter&) = delete;

  int width(const std::u16string& text) const {
    SIZE size{0, 0};
    if (!text.empty()) GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  int lineHeight() const {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight > 0 ? metrics.tmHeight : 13;
  }
  // The lines a text breaks into within `room`: at blanks, and between the
  // characters of Japanese text, which has no blanks and breaks between any
  // two of its characters; a word wider than the room counts as cut (false).
  bool wrap(const std::u16string& text, int room, int& lines) const {
    lines = 0;
    for (size_t start = 0; start <= text.size();) {
      const size_t end = std::min(text.find(u'\n', start), text.size());
      std::u16string line;
      ++lines;
      for (const Piece& piece : piecesOf(text.substr(start, end - start))) {
        if (width(piece.text) > room) return false;
        const std::u16string joint = line.empty() || !piece.blank ? u"" : u" ";
        if (!line.empty() && width(line + joint + piece.text) > room) {
          ++lines;
          line = piece.text;
        } else {
          line += joint + piece.text;
        }
      }
      start = end + 1;
    }
    return true;
  }

 private:
  HWND control_;
  HDC dc_;
  HGDIOBJ old_;
};

int clientWidth(HWND control) {
  RECT rect{};
  GetClientRect(control, &rect);
  return rect.right - rect.left;
}

int clientHeight(HWND control) {
  RECT rect{};
  GetClientRect(control, &rect);
  return rect.bottom - rect.top;
}

// The room a drop-down list has for its entries: the field less the arrow,
// and less the image where its entries carry one.
int dropDownRoom(HWND control) {
  int room = clientWidth(control) - 3 - 17;
  if (HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(control, CBEM_GETIMAGELIST, 0, 0))) {
    int cx = 0, cy = 0;
    if (tesnav::ui::className(control) == u"ComboBoxEx32" && ImageList_GetIconSize(images, &cx, &cy)) room -= cx + 3;
  }
  return room;
}

// Where a report list draws the text of a row's cell, in its client: a cell
// keeps to its column, the first after the row's check box and picture.
RECT listCellRect(HWND list, int row, int column) {
  int left = 0;
  for (int c = 0; c < column; ++c) left += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
  const int right = left + static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
  if (column > 0) return RECT{left + 4, 0, right - 2, 0};
  left += 2;
  const LPARAM extended = SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  if (extended & LVS_EX_CHECKBOXES) left += 16;
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  int cx = 0, cy = 0;
  auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  if (images && SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && item.iImage >= 0 &&
      ImageList_GetIconSize(images, &cx, &cy))
    left += cx + 2;
  return RECT{left, 0, right, 0};
}

// A report list's cells: a text wider than its column's room (or than what
// of the column the list shows) is drawn cut with "...".
void addListCellCuts(HWND list, const TextMeter& meter, std::vector<std::string>& out) {
  if ((styleOf(list) & LVS_TYPEMASK) != LVS_REPORT) return;
  const std::vector<std::vector<std::u16string>> rows = listViewCells(list);
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t column = 0; column < rows[row].size(); ++column) {
      const RECT cell = listCellRect(list, static_cast<int>(row), static_cast<int>(column));
      const int room = std::min(cell.right, clientWidth(list)) - cell.left;
      const std::u16string& text = rows[row][column];
      if (text.empty() || meter.width(text) <= room) continue;
      out.push_back("cut: " + describe(list) + " shows \"" + narrow(text) + "\", " +
                    std::to_string(meter.width(text)) + " px in " + std::to_string(room));
      return;
    }
}

// "cut" faults: the texts of the control that do not fit where it draws them.
void addCutFaults(HWND control, std::vector<std::string>& out) {
  const TextMeter meter(control);
  const std::u16string kind = tesnav::ui::className(control);
  const std::u16string text = shownCaption(tesnav::ui::text(control));
  auto cut = [&](const std::u16string& what, int room) {
    out.push_back("cut: " + describe(control) + (what == text ? "" : " shows \"" + narrow(what) + "\"") + ", " +
                  std::to_string(meter.width(what)) + " px in " + std::to_string(room));
  };
  if (kind == u"SysListView32") return addListCellCuts(control, meter, out);
  if (text.empty() && kind != u"ComboBox" && kind != u"ComboBoxEx32" && kind != u"ListBox") return;
  if (isTextStatic(control)) {
    const UINT type = styleOf(control) & SS_TYPEMASK;
    int lines = 0;
    const bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    if (!wraps && meter.width(text) > clientWidth(control)) cut(text, clientWidth(control));
    if (wraps && (!meter.wrap(text, clientWidth(control), lines) || lines * meter.lineHeight() > clientHeight(control)))
      out.push_back("cut: " + describe(control) + " needs " + std::to_string(lines) + " lines of " +
                    std::to_string(meter.lineHeight()) + " px in " + std::to_string(clientWidth(control)) + " x " +
                    std::to_string(clientHeight(control)));
  } else if (isCheckOrRadio(control)) {
    if (meter.width(text) > clientWidth(control) - 17) cut(text, clientWidth(control) - 17);
  } else if (isPushButton(control)) {
    if (meter.width(text) > clientWidth(control) - 6) cut(text, clientWidth(control) - 6);
  } else if (isButton(control, BS_GROUPBOX)) {
    if (meter.width(text) > clientWidth(control) - 16) cut(text, clientWidth(control) - 16);
  } else if (kind == u"ComboBox" || kind == u"ComboBoxEx32") {
    for (const std::u16string& entry : tesnav::ui::items(control))
      if (meter.width(entry) > dropDownRoom(control)) return cut(entry, dropDownRoom(control));
  } else if (kind == u"Edit" && (styleOf(control) & ES_READONLY)) {
    // A field that shows a text: a line that neither wraps nor scrolls sideways is cut at its edge.
    const DWORD style = styleOf(control);
    const std::u16string shown = tesnav::ui::text(control);
    // Its lines below its bottom edge are cut unless it scrolls up and down.
    const int lines = static_cast<int>(SendMessageW(control, EM_GETLINECOUNT, 0, 0));
    if ((style & ES_MULTILINE) && !(style & WS_VSCROLL) && lines * meter.lineHeight() > clientHeight(control) - 2)
      out.push_back("cut: " + describe(control) + " shows " + std::to_string(lines) + " lines of " +
                    std::to_string(meter.lineHeight()) + " px in " + std::to_string(clientHeight(control) - 2) +
                    " and cannot scroll");
    const bool wraps = (style & ES_MULTILINE) && !(style & ES_AUTOHSCROLL);
    if (wraps || (style & WS_HSCROLL)) return;
    for (size_t start = 0; start < shown.size();) {
      const size_t end = std::min(shown.find(u'\n', start), shown.size());
      std::u16string line = shown.substr(start, end - start);
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      if (meter.width(line) > clientWidth(control) - 2) return cut(line, clientWidth(control) - 2);
      start = end + 1;
    }
  } else if (kind == u"ListBox") {
    const std::vector<std::u16string> entries = tesnav::ui::items(control);
    const int room = clientWidth(control) - 4;
    for (const std::u16string& entry : entries)
      if (entry.find(u'\t') == std::u16string::npos && meter.width(entry) > room) return cut(entry, room);
    const int itemHeight = static_cast<int>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0));
    const int shown = itemHeight > 0 ? clientHeight(control) / itemHeight : 0;
    if (!(styleOf(control) & WS_VSCROLL) && static_cast<int>(entries.size()) > shown)
      out.push_back("cut: " + describe(control) + " shows " + std::to_string(shown) + " of its " +
                    std::to_string(entries.size()) + " entries and cannot scroll");
  }
}

// The texts a control shows besides its caption: entries, cells, tabs.
std::vector<std::u16string> shownTexts(HWND control) {
  const std::u16string kind = tesnav::ui::className(control);
  std::vector<std::u16string> texts;
  if (kind == u"Static" && !isTextStatic(control)) return texts;
  if (kind == u"Edit" && !(styleOf(control) & ES_READONLY)) return texts;
  if (kind == u"SysListView32") {
    for (const std::vector<std::u16string>& row : listViewCells(control))
      texts.insert(texts.end(), row.begin(), row.end());
    return texts;
  }
  if (kind == u"SysTreeView32") {
    for (std::u16string item : tesnav::ui::items(control)) {
      item.erase(0, item.find_first_not_of(u' '));
      if (!item.empty() && item.back() == u' ') item.pop_back();
      texts.push_back(item);
    }
    return texts;
  }
  // Lists and tab rows show their entries, not their window text.
  if (kind != u"ListBox" && kind != u"SysTabControl32") texts.push_back(shownCaption(tesnav::ui::text(control)));
  if (kind == u"ComboBox" || kind == u"ComboBoxEx32" || kind == u"ListBox" || kind == u"SysTabControl32") {
    const std::vector<std::u16string> entries = tesnav::ui::items(control);
    texts.insert(texts.end(), entries.begin(), entries.end());
  }
  return texts;
}

// A caption: a button's, or a static's that names the field after it (a
// static drawn without prefixes is a note, which answers to no letter).
bool isCaption(HWND control, HWND next) {
  if (isPushButton(control) || isCheckOrRadio(control)) {
    const int id = GetDlgCtrlID(control);
    return id != IDOK && id != IDCANCEL && id != IDHELP && !tesnav::ui::text(control).empty();
  }
  return isTextStatic(control) && !(styleOf(control) & SS_NOPREFIX) && next && isField(next) &&
         !tesnav::ui::text(control).empty();
}

void addMnemonicFaults(const std::vector<HWND>& controls, const std::vector<HWND>& sheetButtons,
                       std::vector<std::string>& out) {
  std::vector<std::pair<char16_t, HWND>> taken;
  for (HWND button : sheetButtons)
    if (const char16_t letter = mnemonic(tesnav::ui::text(button))) taken.push_back({letter, button});
  for (size_t i = 0; i < controls.size(); ++i) {
    HWND control = controls[i];
    if (!isCaption(control, i + 1 < controls.size() ? controls[i + 1] : nullptr)) continue;
    const char16_t letter = mnemonic(tesnav::ui::text(control));
    if (!letter) {
      out.push_back("no mnemonic: " + describe(control));
      continue;
    }
    for (const auto& [other, holder] : taken)
      if (other == letter)
        out.push_back("mnemonic " + narrow(std::u16string(1, letter)) + " twice: " + describe(holder) + " and " +
                      describe(control));
    taken.push_back({letter, control});
  }
}

// The room of the area a control lies in: the window's client cut by the
// client of each area between them; `scrolled` when one of those areas
// has a scroll bar beside it, which scrolls its controls up and down.
RECT roomOf(HWND window, HWND control, bool& scrolled) {
  scrolled = false;
  RECT room = clientOnScreen(window);
  for (HWND up = GetParent(control); up && up != window; up = GetParent(up)) {
    const RECT area = clientOnScreen(up);
    IntersectRect(&room, &room, &area);
    for (HWND sibling = GetWindow(GetParent(up), GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT))
      scrolled = scrolled || (tesnav::ui::className(sibling) == u"ScrollBar" && IsWindowVisible(sibling));
  }
  return room;
}

// What shows of a control: its rectangle within the room of its area.
RECT shownRect(HWND window, HWND control) {
  bool scrolled = false;
  const RECT room = roomOf(window, control, scrolled), rect = tesnav::ui::windowRect(control);
  RECT shown{};
  IntersectRect(&shown, &rect, &room);
  return shown;
}

// A balloon icon: the owner-drawn button beside a control that tells why
// the control, or some of its choices, cannot be chosen.
bool isBalloon(HWND control) { return isButton(control, BS_OWNERDRAW); }

// The tab order follows the layout: the next stop lies further along the
// row, lower down, or in a column to the right. Tab passes over disabled
// controls. A balloon comes right after the control it explains, wherever
// beside it it sits: a caption's mnemonic moves to the first stop after the
// caption, so a balloon between a caption and its field would take the
// field's letter; and while the control is disabled the balloon stands in
// its place.
void addTabOrderFaults(HWND window, const std::vector<HWND>& controls, std::vector<std::string>& out) {
  HWND last = nullptr;
  for (size_t i = 0; i < controls.size(); ++i) {
    HWND control = controls[i];
    // Controls scrolled out of sight are met when the area scrolls to them.
    const RECT shown = shownRect(window, control);
    if (!(styleOf(control) & WS_TABSTOP) || !IsWindowEnabled(control) || IsRectEmpty(&shown)) continue;
    if (isBalloon(control) && i > 0 && controls[i - 1] == last) continue;
    if (last) {
      const RECT a = tesnav::ui::windowRect(last), b = tesnav::ui::windowRect(control);
      const bool sameRow = std::abs(b.top - a.top) <= 8;
      const bool back = sameRow ? b.left < a.left - 4 : b.top < a.top && b.left <= a.left;
      if (back) out.push_back("tab order: " + describe(control) + " comes after " + describe(last));
    }
    last = control;
  }
}

// Whether a control lies within the room of its area: an area that scrolls
// holds it above or below what shows.
bool placedWithin(HWND window, HWND control) {
  const RECT rect = tesnav::ui::windowRect(control);
  bool scrolled = false;
  const RECT room = roomOf(window, control, scrolled);
  if (scrolled && !meets(rect, room)) return true;
  RECT within = room;
  if (scrolled) within.top = std::min(rect.top, room.top), within.bottom = std::max(rect.bottom, room.bottom);
  return inside(rect, within);
}

// The balloons hidden now beside controls that show, in areas that show:
// each shows when its control is held, and must then lie within its page
// like every other control. (A balloon hidden with its control shows only
// where the page makes room for the control.)
void hiddenBalloons(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    HWND before = GetWindow(child, GW_HWNDPREV);
    if (holdsControls(child) && IsWindowVisible(child))
      hiddenBalloons(child, out);
    else if (!IsWindowVisible(child) && isBalloon(child) && before && IsWindowVisible(before))
      out.push_back(child);
  }
}

void addPlacementFaults(HWND window, const std::vector<HWND>& controls, std::vector<std::string>& out) {
  std::vector<RECT> tabRows;
  for (HWND control : controls) {
    if (tesnav::ui::className(control) != u"SysTabControl32") continue;
    const int count = static_cast<int>(SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      RECT item{};
      if (!SendMessageW(control, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) continue;
      MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&item), 2);
      tabRows.push_back(item);
    }
  }
  for (HWND control : controls) {
    const RECT rect = tesnav::ui::windowRect(control);
    if (!placedWithin(window, control)) out.push_back("outside: " + describe(control) + " leaves its page");
    if (tesnav::ui::className(control) == u"SysTabControl32") continue;
    for (const RECT& tab : tabRows)
      if (meets(rect, tab)) {
        out.push_back("under the tab strip: " + describe(control));
        break;
      }
  }
}

void addHiddenBalloonFaults(HWND window, std::vector<std::string>& out) {
  std::vector<HWND> balloons;
  hiddenBalloons(window, balloons);
  for (HWND balloon : balloons)
    if (!placedWithin(window, balloon))
      out.push_back("outside: " + describe(balloon) + " would leave its page when it shows");
}

void addOverlapFaults(HWND window, const std::vector<HWND>& controls, std::vector<std::string>& out) {
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const RECT a = shownRect(window, controls[i]), b = shownRect(window, controls[j]);
      if (!meets(a, b)) continue;
      if ((nests(controls[i]) && inside(b, a)) || (nests(controls[j]) && inside(a, b))) continue;
      out.push_back("overlap: " + describe(controls[i]) + " and " + describe(controls[j]));
    }
}

// Whether a field shows itself live: a drop-down list with images draws its
// field with its inner combo box, so that one tells.
bool fieldLive(HWND field) {
  HWND combo = tesnav::ui::className(field) == u"ComboBoxEx32"
                   ? reinterpret_cast<HWND>(SendMessageW(field, CBEM_GETCOMBOCONTROL, 0, 0))
                   : nullptr;
  return IsWindowEnabled(combo ? combo : field) != FALSE;
}

// A caption and the field it names are enabled and disabled together.
void addEnablingFaults(const std::vector<HWND>& controls, std::vector<std::string>& out) {
  for (size_t i = 0; i + 1 < controls.size(); ++i) {
    HWND caption = controls[i], field = controls[i + 1];
    if (!isTextStatic(caption) || !isField(field) || tesnav::ui::text(caption).empty()) continue;
    const bool captionOn = IsWindowEnabled(caption) != FALSE;
    if (captionOn != fieldLive(field))
      out.push_back(std::string(captionOn ? "live caption over a disabled field: " : "greyed caption over a live field: ") +
                    describe(caption) + " and " + describe(field));
  }
}

// A window that says something: a control other than its push buttons and
// balloons shows a text (a reasons box that opens empty says nothing).
void addEmptyFaults(HWND window, const std::vector<HWND>& controls, std::vector<std::string>& out) {
  for (HWND control : controls) {
    if (isPushButton(control) || isBalloon(control)) continue;
    for (const std::u16string& text : shownTexts(control))
      if (text.find_first_not_of(u" \r\n") != std::u16string::npos) return;
  }
  out.push_back("empty: \"" + narrow(tesnav::ui::text(window)) + "\" shows no text but its buttons'");
}

bool isWordingKey(const std::u16string& text) {
  const size_t underscore = text.find(u'_');
  if (underscore == std::u16string::npos || underscore == 0 || underscore + 1 == text.size()) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'; });
}

// Splits at any of the separators, leaving out empty pieces.
std::vector<std::u16string> split(const std::u16string& text, const std::vector<std::u16string>& separators) {
  std::vector<std::u16string> out{text};
  for (const std::u16string& separator : separators) {
    std::vector<std::u16string> next;
    for (const std::u16string& piece : out)
      for (size_t start = 0;;) {
        const size_t at = piece.find(separator, start);
        const std::u16string part = piece.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start);
        if (!part.empty()) next.push_back(part);
        if (at == std::u16string::npos) break;
        start = at + separator.size();
      }
    out = next;
  }
  return out;
}

}  // namespace

LayoutCheck::LayoutCheck(std::set<std::u16string> names) : names_(std::move(names)) {}

std::vector<std::string> LayoutCheck::textFaults(const std::u16string& text) const {
  std::vector<std::string> out;
  std::set<std::u16string> told;
  auto tell = [&](const std::u16string& name) {
    if (told.insert(name).second)
      out.push_back("name: \"" + narrow(name) + "\" in \"" + excerpt(text) + "\"");
  };
  // The phrases a name can stand for ("Staple: topleft", "finisher is
  // notinstalled"), then single words that are wording keys ("page_finishing").
  for (std::u16string phrase : split(text, {u": ", u" is not ", u" is ", u", ", u"\r", u"\n", u"\t"})) {
    while (!phrase.empty() && (phrase.back() == u':' || phrase.back() == u' ')) phrase.pop_back();
    if (names_.count(phrase)) tell(phrase);
  }
  for (const std::u16string& word : split(text, {u" ", u"(", u")", u",", u":", u"\n", u"\t"}))
    if (isWordingKey(word)) tell(word);
  for (size_t at = 0; (at = text.find_first_of(u"$%", at)) != std::u16string::npos; ++at) {
    const char16_t next = at + 1 < text.size() ? text[at + 1] : 0;
    const bool mark = text[at] == u'$' ? (next >= u'a' && next <= u'z') : (next == u's' || next == u'd');
    if (mark) {
      out.push_back("placeholder: \"" + excerpt(text) + "\"");
      break;
    }
  }
  if (text.find(u"\\n") != std::u16string::npos || text.find(u"\\x") != std::u16string::npos)
    out.push_back("escape: \"" + excerpt(text) + "\"");
  return out;
}

std::vector<std::string> LayoutCheck::titleFaults(HWND window, const std::u16string& title) const {
  std::vector<std::string> out = textFaults(title);
  const int room = window ? tesnav::ui::captionRoom(window) : -1;
  if (room >= 0) {
    HDC dc = GetWindowDC(window);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &size);
    ReleaseDC(window, dc);
    if (size.cx > room)
      out.push_back("cut: the title \"" + narrow(title) + "\", " + std::to_string(size.cx) + " px in " +
                    std::to_string(room));
  }
  return out;
}

std::vector<std::string> LayoutCheck::faults(HWND window, const std::vector<HWND>& sheetButtons) const {
  std::vector<HWND> controls, areas;
  visibleControls(window, controls, &areas);
  std::vector<std::string> out;
  for (HWND control : controls) {
    // A name a list repeats (its text and its entry) is told once.
    std::set<std::string> told;
    for (const std::u16string& text : shownTexts(control)) {
      for (const std::string& fault : textFaults(text))
        if (told.insert(fault).second) out.push_back(fault);
      // A balloon draws its icon, not its text.
      if (!isBalloon(control) && hasBlankInJapanese(text))
        out.push_back("blank: \"" + excerpt(text) + "\" has a blank inside Japanese text");
    }
    addCutFaults(control, out);
  }
  addEmptyFaults(window, controls, out);
  std::vector<HWND> placed = controls;
  placed.insert(placed.end(), areas.begin(), areas.end());
  addPlacementFaults(window, placed, out);
  addHiddenBalloonFaults(window, out);
  addOverlapFaults(window, controls, out);
  addMnemonicFaults(controls, sheetButtons, out);
  addEnablingFaults(controls, out);
  addTabOrderFaults(window, controls, out);
  return out;
}
