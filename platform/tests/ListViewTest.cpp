/*
 * Sends messages and simulated mouse and key input to list views and checks what they answer,
 * report and paint. A parent window procedure appends the notifications it gets to a global log,
 * and a test compares that log with the order it expects, so a log must be cleared before the step
 * under test. The report-view tests share one builder, which makes two columns and three rows with
 * known texts and item data. Geometry is asked from the control where possible, so that clicks hit
 * a row whatever its height is.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commctrl.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"

namespace {

// Filled by parentProc and shared by the tests of this process, so a test that reads it clears it
// first.
std::vector<std::string> g_log;
// Row whose state changes parentProc refuses; -1 matches no row. The value outlives a test, so a
// test that depends on it sets it before acting.
int g_refuseItem = -1;

// Each of the four codes becomes one text holding the row, so the order of calls can be compared
// as a list of strings. A state change reads old>new, with both states as decimal numbers.
LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(l);
    // This cast is made before the code is known. The fields are read only under the four codes
    // below, whose structures all have iItem in this place.
    const auto* n = reinterpret_cast<const NMLISTVIEW*>(l);
    switch (hdr->code) {
      case LVN_ITEMCHANGING:
        g_log.push_back("CHANGING:" + std::to_string(n->iItem) + ":" + std::to_string(n->uOldState) + ">" +
                        std::to_string(n->uNewState));
        // A nonzero answer to LVN_ITEMCHANGING forbids the change. The comparison gives 1 for the
        // refused row and 0 for the others; the attempt is logged in both cases.
        return n->iItem == g_refuseItem;
      case LVN_ITEMCHANGED:
        g_log.push_back("CHANGED:" + std::to_string(n->iItem));
        return 0;
      case NM_CLICK:
        g_log.push_back("CLICK:" + std::to_string(n->iItem));
        return 0;
      case NM_DBLCLK:
        g_log.push_back("DBLCLK:" + std::to_string(n->iItem));
        return 0;
      default:
        return 0;
    }
  }
  return DefWindowProcW(h, m, w, l);
}

// Several tests call this with the same class name, so the result of the registration is not
// checked; the window only needs the class to exist.
HWND makeParent() {
  InitCommonControls();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = parentProc;
  wc.lpszClassName = u"ListParent";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, u"ListParent", u"List", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr, nullptr,
                         nullptr);
}

// Builds the rows Letter, A4 and Legal with the item data 10, 9 and 8. Columns are 120 wide, so
// the first divider lies at x = 120 and both columns together (240) fit into the width of 300.
HWND makeReport(HWND parent) {
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"",
                              0x50830000u | LVS_REPORT | LVS_NOSORTHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0,
                              300, 180, parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  // A mask of 0 in wParam means that every extended style bit is taken from lParam, so this sets
  // the whole value.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, 0x14420 | LVS_EX_CHECKBOXES);
  const char16_t* heads[] = {u"Name", u"Size"};
  for (int c = 0; c < 2; ++c) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<LPWSTR>(heads[c]);
    col.cx = 120;
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
  }
  const char16_t* names[] = {u"Letter", u"A4", u"Legal"};
  const char16_t* sizes[] = {u"8.5 x 11", u"210 x 297", u"8.5 x 14"};
  for (int i = 0; i < 3; ++i) {
    // Zeroed anew for each row: an insertion needs iSubItem 0, and the steps below leave it at 1.
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(names[i]);
    // Falls while the row number rises, so sorting by this value in ascending order turns the rows
    // round.
    item.lParam = 10 - i;
    EXPECT_EQ(i, SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The second column is a subitem of the row just inserted, set with LVM_SETITEM. The item data
    // belongs to the whole row, so only the text is named here.
    item.mask = LVIF_TEXT;
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(sizes[i]);
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  return list;
}

// Gives a point in the list's client coordinates, fit for a simulated click. The row must exist,
// because the result of the message is not checked.
POINT rowCentre(HWND list, int index) {
  // The message reads from left which part of the item is wanted, then overwrites all four fields
  // with the rectangle.
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(ListView, UserSelectionAndCheckBoxesNotifyInWindowsOrder) {
  g_log.clear();
  g_refuseItem = -1;
  HWND parent = makeParent();
  HWND list = makeReport(parent);
  EXPECT_EQ(static_cast<LRESULT>(0x14420 | LVS_EX_CHECKBOXES), SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  POINT p = rowCentre(list, 0);
  tesnav::ui::click(list, p.x, p.y);
  p = rowCentre(list, 2);
  tesnav::ui::click(list, p.x, p.y);
  // INDEXTOSTATEIMAGEMASK shifts the image number up by 12 bits, so an unchecked row has state
  // 4096. Bit 1 is the focus and bit 2 the selection: sel is 4096 | 3 = 4099, and selOnly is 4096
  // | 1 = 4097, which is the focus without the selection.
  const std::string unchecked = std::to_string(INDEXTOSTATEIMAGEMASK(1));
  const std::string sel = std::to_string(INDEXTOSTATEIMAGEMASK(1) | 3);
  const std::string selOnly = std::to_string(INDEXTOSTATEIMAGEMASK(1) | 1);
  // The first click gives row 0 focus and selection in one change. The second takes them away in
  // two steps, 4099>4097 and then 4097>4096, before row 2 gains both at once. The click itself is
  // reported after the changes it caused.
  const std::vector<std::string> want = {"CHANGING:0:" + unchecked + ">" + sel,
                                         "CHANGED:0",
                                         "CLICK:0",
                                         "CHANGING:0:" + sel + ">" + selOnly,
                                         "CHANGED:0",  // the old selection goes first
                                         "CHANGING:0:" + selOnly + ">" + unchecked,
                                         "CHANGED:0",
                                         "CHANGING:2:" + unchecked + ">" + sel,
                                         "CHANGED:2",
                                         "CLICK:2"};
  EXPECT_EQ(want, g_log);
  // A start of -1 makes the search begin with the first row.
  EXPECT_EQ(2, SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  EXPECT_EQ(1, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
  // The check box of row 1, then the space bar on the focused row 2.
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // Six pixels from the left edge falls on the check box and not on the label.
  tesnav::ui::click(list, r.left + 6, (r.top + r.bottom) / 2);
  // State image 2 is the checked box, 2 << 12 = 8192. The mask leaves focus and selection out of
  // the comparison.
  EXPECT_EQ(INDEXTOSTATEIMAGEMASK(2), SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK));
  // Row 2 kept the item focus from its click, although the box of row 1 was clicked since, so the
  // space bar toggles row 2.
  SetFocus(list);
  tesnav::ui::key(VK_SPACE);
  EXPECT_EQ(INDEXTOSTATEIMAGEMASK(2), SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_STATEIMAGEMASK));
  // A refused change keeps the state.
  g_refuseItem = 0;
  // Only bits named in stateMask may change, so this asks for the selection of row 0 and leaves
  // its check box alone.
  LVITEMW st{};
  st.state = LVIS_SELECTED;
  st.stateMask = LVIS_SELECTED;
  EXPECT_FALSE(SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st)));
  EXPECT_EQ(0, SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_SELECTED));
  // Row 0 is still refused here; the double click goes to row 1, which is not affected.
  g_log.clear();
  p = rowCentre(list, 1);
  tesnav::ui::doubleClick(list, p.x, p.y);
  EXPECT_EQ("DBLCLK:1", g_log.back());
  // Lets waiting paint messages run before the picture is taken.
  tesnav::ui::pumpUntilIdle();
  EXPECT_TRUE(tesnav::ui::savePng(parent, tesnav::testing::tempFolder() + "/list.png"));
  DestroyWindow(parent);
}

// LVM_SORTITEMS hands over the item data of two rows, not their indexes. Comparing instead of
// subtracting keeps a wide LPARAM from being cut down to int. For 8 and 10 it answers -1, so 8
// comes first.
int CALLBACK byParam(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : a > b ? 1 : 0; }

TEST(ListView, TextsSortingDeletionAndIconGrid) {
  HWND parent = makeParent();
  HWND list = makeReport(parent);
  WCHAR buffer[512] = {};
  LVITEMW item{};
  item.iSubItem = 1;
  item.pszText = buffer;
  item.cchTextMax = 512;
  // The row goes in wParam and the column in iSubItem. The answer counts the characters without
  // the terminator: "210 x 297" has 9.
  EXPECT_EQ(9, SendMessageW(list, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(u"210 x 297"), std::u16string(buffer));
  // Reorders the rows to Legal (8), A4 (9), Letter (10). The checks below use these new indexes.
  SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&byParam));
  item.iSubItem = 0;
  SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(std::u16string(u"Legal"), std::u16string(buffer));  // param 8 first
  LVITEMW get{};
  get.mask = LVIF_PARAM;
  get.iItem = 2;
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(10, get.lParam);
  // Found by its data, searching after the item given.
  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = 10;
  // The search starts after the given row, so -1 covers the whole list. Starting after row 2, the
  // last one, finds nothing, because without a wrap flag the search does not go back to the top.
  EXPECT_EQ(2, SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
  EXPECT_EQ(-1, SendMessageW(list, LVM_FINDITEMW, 2, reinterpret_cast<LPARAM>(&find)));
  find.lParam = 99;
  EXPECT_EQ(-1, SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(2, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  // Two rows are left, so index 5 does not exist and the deletion fails.
  EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 5, 0));
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(0, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));

  // Icon view: 200 x 60 with a 44 x 60 spacing holds four a row.
  HWND icons = CreateWindowExW(0, WC_LISTVIEWW, u"", 0x50830000u | LVS_AUTOARRANGE, 0, 0, 200, 60, parent, nullptr,
                               nullptr, nullptr);
  RECT client;
  GetClientRect(icons, &client);
  // The width goes in the low word and the height in the high word. It is set before the items are
  // inserted.
  SendMessageW(icons, LVM_SETICONSPACING, 0, MAKELONG(44, 60));
  // Five items are one more than a row holds (4 x 44 = 176 fits into 200, 5 x 44 = 220 does not),
  // so the last one must wrap.
  for (int i = 0; i < 5; ++i) {
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = const_cast<LPWSTR>(u"x");
    SendMessageW(icons, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(icons, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
  // Item 3 is the fourth in the top row: 3 x 44 = 132.
  EXPECT_EQ(132, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(44, r.right - r.left);
  // The previous answer overwrote left, so the code for the wanted part has to be set again.
  r = RECT{LVIR_BOUNDS, 0, 0, 0};
  // The client width divided by the spacing is the number of items in a row, which is also the
  // index of the first item in the second row: 200 / 44 gives 4.
  SendMessageW(icons, LVM_GETITEMRECT, client.right / 44, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(60, r.top);
  DestroyWindow(parent);
}

}  // namespace

namespace {

std::vector<std::string> g_drawLog;

// Answers the custom draw dialogue and rewrites info tips. Draw stages and tips share one log,
// told apart by the prefixes PRE, ITEM and TIP.
LRESULT CALLBACK drawParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_NOTIFY) return DefWindowProcW(h, m, w, l);
  const auto* hdr = reinterpret_cast<const NMHDR*>(l);
  if (hdr->code == NM_CUSTOMDRAW) {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
      g_drawLog.push_back("PRE");
      // Without this answer to the first stage the control does not ask about the single items.
      return CDRF_NOTIFYITEMDRAW;
    }
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      g_drawLog.push_back("ITEM:" + std::to_string(cd->nmcd.dwItemSpec));
      // Only row 1 gets colours of its own. The control reads them from the structure after this
      // returns; a COLORREF holds red in its lowest byte, so this background has red D4, green D0
      // and blue C8.
      if (cd->nmcd.dwItemSpec == 1) {
        cd->clrText = 0;
        cd->clrTextBk = 0x00C8D0D4;
      }
    }
    return CDRF_DODEFAULT;
  }
  if (hdr->code == LVN_GETINFOTIPW) {
    auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(l);
    // On entry the buffer already holds the row's label, of which the first two characters are
    // logged; the rows used here have at least that many.
    g_drawLog.push_back("TIP:" + std::to_string(tip->iItem) + ":" + std::to_string(tip->cchTextMax) + ":" +
                        std::to_string(tip->dwFlags) + ":" + std::string(tip->pszText, tip->pszText + 2));
    // The longer text is built in a string of its own and then written back into the control's
    // buffer, so "A4" becomes "A4 paper".
    std::u16string text = std::u16string(tip->pszText) + u" paper";
    std::copy(text.begin(), text.end() + 1, tip->pszText);
  }
  return 0;
}

// Needs a class name different from makeParent's, since the window procedure belongs to the class.
HWND makeDrawParent() {
  InitCommonControls();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = drawParentProc;
  wc.lpszClassName = u"DrawParent";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, u"DrawParent", u"List", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr, nullptr,
                         nullptr);
}

}  // namespace

TEST(ListView, CustomDrawAsksForEachItemAndHonoursItsColours) {
  HWND parent = makeDrawParent();
  HWND list = makeReport(parent);
  // Cleared after the list is built, so painting during the setup is not counted.
  g_drawLog.clear();
  POINT second = rowCentre(list, 1);
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // The label's background, right of its text but inside the first column.
  const COLORREF custom = tesnav::ui::pixel(list, 110, second.y);
  EXPECT_EQ(custom, 0x00C8D0D4u);
  // Row 0 was drawn before row 1 got its colours and must show the plain window colour.
  EXPECT_EQ(tesnav::ui::pixel(list, 110, rowCentre(list, 0).y), GetSysColor(COLOR_WINDOW));
  // Guards the range of four taken below. Later entries are ignored, because a further paint would
  // add to the log.
  ASSERT_GE(g_drawLog.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(g_drawLog.begin(), g_drawLog.begin() + 4),
            (std::vector<std::string>{"PRE", "ITEM:0", "ITEM:1", "ITEM:2"}));
  tesnav::ui::reset();
}

TEST(ListView, HoverAsksForTheInfoTipOnlyWithTheInfoTipStyle) {
  HWND parent = makeDrawParent();
  HWND list = makeReport(parent);  // extended style 0x14420 holds LVS_EX_INFOTIP
  g_drawLog.clear();
  // Picks the tip requests out of the shared log, since hovering may also cause painting.
  auto tips = [] {
    std::vector<std::string> out;
    for (const auto& e : g_drawLog)
      if (e.rfind("TIP:", 0) == 0) out.push_back(e);
    return out;
  };
  POINT p = rowCentre(list, 1);
  ASSERT_TRUE(tesnav::ui::hover(list, p.x, p.y));
  // Row 1, room for 1024 characters, flags 0, and a buffer that starts with "A4".
  EXPECT_EQ(tips(), (std::vector<std::string>{"TIP:1:1024:0:A4"}));
  EXPECT_EQ(tesnav::ui::infoTip(list), u"A4 paper");

  // Here the mask names one bit and the value is 0, so only the info tip style is cleared and the
  // others stay.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, 0);
  g_drawLog.clear();
  ASSERT_TRUE(tesnav::ui::hover(list, p.x, p.y));
  EXPECT_TRUE(tips().empty());
  EXPECT_EQ(tesnav::ui::infoTip(list), u"");
  tesnav::ui::reset();
}

namespace {

// Packs a client position as mouse messages carry it, x in the low word and y in the high word.
LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

int columnWidth(HWND list, int column) { return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)); }

}  // namespace

TEST(ListView, AHeaderDividerDragsToSizeItsColumnAndADoubleClickFitsItsTexts) {
  HWND parent = makeParent();
  HWND list = makeReport(parent);
  // The first divider lies at 120; a press in the rows selects instead.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at(121, 8));
  // The capture keeps the moves coming to the list during the drag; the button-up must give it
  // back.
  EXPECT_EQ(list, GetCapture());
  SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, at(161, 8));
  SendMessageW(list, WM_LBUTTONUP, 0, at(161, 8));
  EXPECT_EQ(160, columnWidth(list, 0));
  EXPECT_EQ(120, columnWidth(list, 1));
  EXPECT_NE(list, GetCapture());
  SendMessageW(list, WM_MOUSEMOVE, 0, at(40, 8));
  EXPECT_EQ(160, columnWidth(list, 0)) << "the drag ended with the button";
  // The divider now lies at 160, so the old place at 121 is plain header.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at(121, 8));
  EXPECT_NE(list, GetCapture()) << "off the divider the header does not drag";
  SendMessageW(list, WM_LBUTTONUP, 0, at(121, 8));

  // A double click on the divider fits the column to its widest text; the
  // header asked for, the last column fills the rest of the list.
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at(160, 8));
  const int fitted = columnWidth(list, 0);
  // The exact width depends on the font, so the test sets bounds only.
  EXPECT_LT(fitted, 100);
  EXPECT_GT(fitted, 16 + 30);  // the check box and "Letter"
  // The LVSCW values are negative and travel in the low word of lParam, packed as the
  // ListView_SetColumnWidth macro does it.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_EQ(client.right - fitted, columnWidth(list, 1));
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE, 0));
  EXPECT_LT(columnWidth(list, 1), client.right - fitted) << "without the header it keeps to its texts";
  DestroyWindow(parent);
}
