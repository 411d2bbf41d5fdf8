// How the standard controls look: round radio marks beside square check
// boxes, drop-down arrows, scroll bars with their arrows and thumb, list-view
// cells that keep to their columns, and tab rows that scroll and show the
// window that lies in their display area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commctrl.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

HWND makeFrame(int width = 400, int height = 300) {
  InitCommonControls();
  return CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                         nullptr);
}

HWND child(HWND frame, LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int w, int h, int id = 1) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, frame,
                         reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

COLORREF colour(int index) { return GetSysColor(index); }

TEST(ControlLooks, RadioMarksAreRoundWithADotAndCheckBoxesSquare) {
  HWND frame = makeFrame();
  HWND check = child(frame, u"Button", u"Check", BS_AUTOCHECKBOX, 10, 10, 100, 20, 1);
  HWND radio = child(frame, u"Button", u"Radio", BS_AUTORADIOBUTTON | WS_GROUP, 10, 40, 100, 20, 2);
  HWND other = child(frame, u"Button", u"Other", BS_AUTORADIOBUTTON, 10, 70, 100, 20, 3);
  // The 13-pixel mark sits at the left, centred in the 20-pixel height (rows 3 to 15).
  EXPECT_EQ(colour(COLOR_BTNSHADOW), tesnav::ui::pixel(check, 0, 3));  // a square's corner
  EXPECT_EQ(colour(COLOR_BTNFACE), tesnav::ui::pixel(radio, 0, 3));    // a circle leaves it out
  EXPECT_EQ(colour(COLOR_BTNSHADOW), tesnav::ui::pixel(radio, 0, 9));  // its ring at the left
  EXPECT_EQ(colour(COLOR_WINDOW), tesnav::ui::pixel(radio, 6, 9));
  tesnav::ui::click(radio);
  EXPECT_EQ(colour(COLOR_WINDOWTEXT), tesnav::ui::pixel(radio, 6, 9));  // the dot
  tesnav::ui::click(other);
  EXPECT_EQ(colour(COLOR_WINDOW), tesnav::ui::pixel(radio, 6, 9));
  EXPECT_EQ(colour(COLOR_WINDOWTEXT), tesnav::ui::pixel(other, 6, 9));
  // A disabled radio button's dot is grey.
  EnableWindow(other, FALSE);
  EXPECT_EQ(colour(COLOR_GRAYTEXT), tesnav::ui::pixel(other, 6, 9));
  DestroyWindow(frame);
}

TEST(ControlLooks, DropDownFieldsHaveTheirArrowAndKeepTheListsScrollBarOff) {
  HWND frame = makeFrame();
  // The drop button is the field's last 17 pixels; its arrow points down in
  // the middle, with the button's face around it.
  for (DWORD style : {0u, static_cast<DWORD>(WS_VSCROLL)}) {
    HWND combo = child(frame, u"ComboBox", u"", CBS_DROPDOWNLIST | style, 10, 10, 150, 200);
    RECT client{};
    GetClientRect(combo, &client);
    EXPECT_EQ(150, client.right) << "style " << style;
    EXPECT_EQ(colour(COLOR_BTNTEXT), tesnav::ui::pixel(combo, 141, 10)) << "style " << style;
    EXPECT_EQ(colour(COLOR_BTNFACE), tesnav::ui::pixel(combo, 136, 4)) << "style " << style;
    DestroyWindow(combo);
  }
  DestroyWindow(frame);
}

TEST(ControlLooks, ScrollBarsHaveArrowsAndAThumbWhereTheirPositionIs) {
  HWND frame = makeFrame();
  HWND bar = child(frame, u"ScrollBar", u"", SBS_VERT, 200, 10, 17, 200);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  EXPECT_EQ(colour(COLOR_BTNTEXT), tesnav::ui::pixel(bar, 8, 8));      // the up arrow
  EXPECT_EQ(colour(COLOR_BTNTEXT), tesnav::ui::pixel(bar, 8, 191));    // the down arrow
  EXPECT_EQ(colour(COLOR_BTNFACE), tesnav::ui::pixel(bar, 8, 25));     // the thumb at the top
  EXPECT_EQ(colour(COLOR_SCROLLBAR), tesnav::ui::pixel(bar, 8, 120));  // the track
  SetScrollPos(bar, SB_CTL, 90, TRUE);
  EXPECT_EQ(colour(COLOR_SCROLLBAR), tesnav::ui::pixel(bar, 8, 25));
  EXPECT_EQ(colour(COLOR_BTNFACE), tesnav::ui::pixel(bar, 8, 175));  // the thumb at the end
  // With nothing to scroll the arrows are grey and there is no thumb.
  info = SCROLLINFO{sizeof info, SIF_ALL, 0, 9, 10, 0, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  EXPECT_EQ(colour(COLOR_GRAYTEXT), tesnav::ui::pixel(bar, 8, 8));
  EXPECT_EQ(colour(COLOR_SCROLLBAR), tesnav::ui::pixel(bar, 8, 25));
  // A window's own bar is drawn the same way, right of its client area.
  HWND pane = child(frame, u"Static", u"", WS_VSCROLL, 10, 10, 100, 100, 2);
  info = SCROLLINFO{sizeof info, SIF_ALL, 0, 49, 10, 0, 0};
  SetScrollInfo(pane, SB_VERT, &info, TRUE);
  RECT client{};
  GetClientRect(pane, &client);
  EXPECT_EQ(83, client.right);
  EXPECT_EQ(colour(COLOR_BTNTEXT), tesnav::ui::pixel(pane, 83 + 8, 8));
  EXPECT_EQ(colour(COLOR_BTNFACE), tesnav::ui::pixel(pane, 83 + 8, 20));
  DestroyWindow(frame);
}

std::vector<int> g_scrollCodes;
LRESULT CALLBACK codesParent(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VSCROLL && LOWORD(w) != SB_ENDSCROLL) g_scrollCodes.push_back(LOWORD(w));
  return DefWindowProcW(h, m, w, l);
}

TEST(ControlLooks, AScrollBarClickStepsAtTheArrowsAndPagesEitherSideOfTheThumb) {
  HWND frame = makeFrame();
  SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(codesParent));
  HWND bar = child(frame, u"ScrollBar", u"", SBS_VERT, 200, 10, 17, 200);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 99, 10, 45, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
  g_scrollCodes.clear();
  for (int y : {5, 30, 100, 170, 195}) tesnav::ui::click(bar, 8, y);
  EXPECT_EQ((std::vector<int>{SB_LINEUP, SB_PAGEUP, SB_PAGEDOWN, SB_PAGEDOWN, SB_LINEDOWN}), g_scrollCodes);
  DestroyWindow(frame);
}

TEST(ControlLooks, ListViewCellsKeepToTheirColumns) {
  HWND frame = makeFrame();
  HWND list = child(frame, WC_LISTVIEWW, u"", LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 300, 100);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  column.cx = 60;
  column.pszText = const_cast<LPWSTR>(u"Setting");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  column.cx = 100;
  column.pszText = const_cast<LPWSTR>(u"Value");
  SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"MMMMMMMMMMMMMMMMMMMM");
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  item.iSubItem = 1;
  item.pszText = const_cast<LPWSTR>(u"1-Sided");
  SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  for (bool selected : {false, true}) {
    item = LVITEMW{};
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    RECT row{};
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    // Between the first cell's end (x 60) and the second cell's text (x 64)
    // nothing is written: the long first text ends in "..." inside its cell.
    const COLORREF ink = colour(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    int inked = 0;
    for (int y = row.top; y < row.bottom; ++y)
      for (int x = 60; x < 64; ++x) inked += tesnav::ui::pixel(list, x, y) == ink;
    EXPECT_EQ(0, inked) << (selected ? "selected" : "not selected");
  }
  DestroyWindow(frame);
}

int tabCount(HWND tab) { return static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)); }

RECT tabRect(HWND tab, int index) {
  RECT r{};
  SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

TEST(ControlLooks, ATabRowThatDoesNotFitScrollsWithArrows) {
  HWND frame = makeFrame();
  HWND tab = child(frame, WC_TABCONTROLW, u"", 0, 10, 10, 200, 100);
  for (int i = 0; i < 10; ++i) {
    std::u16string title = u"Page " + std::u16string(1, static_cast<char16_t>(u'0' + i));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // Two arrow buttons at the right end of the row; the left one is grey
  // while the first tab shows, the right one dark.
  const int size = TAB_ROW_HEIGHT - 3;
  const int leftArrow = 200 - 2 * size - 1;
  EXPECT_EQ(2, tabRect(tab, 0).left);
  EXPECT_EQ(colour(COLOR_GRAYTEXT), tesnav::ui::pixel(tab, leftArrow + size / 2, 1 + size / 2));
  EXPECT_EQ(colour(COLOR_BTNTEXT), tesnav::ui::pixel(tab, leftArrow + size + size / 2, 1 + size / 2));
  // A tab under the arrows is not picked by a click there.
  tesnav::ui::click(tab, leftArrow + size + size / 2, 1 + size / 2);
  EXPECT_EQ(0, SendMessageW(tab, TCM_GETCURSEL, 0, 0));
  EXPECT_LT(tabRect(tab, 0).left, 2);  // the right arrow moved the row by a tab
  tesnav::ui::click(tab, leftArrow + size / 2, 1 + size / 2);
  EXPECT_EQ(2, tabRect(tab, 0).left);
  // Choosing the last tab brings it into view, whole, left of the arrows.
  SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(tabCount(tab) - 1), 0);
  EXPECT_LE(tabRect(tab, tabCount(tab) - 1).right, leftArrow);
  EXPECT_GT(tabRect(tab, tabCount(tab) - 1).left, 0);
  EXPECT_LT(tabRect(tab, 0).right, 0);
  // The right arrow goes no further than the last tab.
  const RECT last = tabRect(tab, tabCount(tab) - 1);
  tesnav::ui::click(tab, leftArrow + size + size / 2, 1 + size / 2);
  EXPECT_EQ(last.left, tabRect(tab, tabCount(tab) - 1).left);
  // The keys walk the tabs and keep the chosen one in view.
  SetFocus(tab);
  for (int i = 0; i < 9; ++i) tesnav::ui::key(VK_LEFT);
  EXPECT_EQ(0, SendMessageW(tab, TCM_GETCURSEL, 0, 0));
  EXPECT_EQ(2, tabRect(tab, 0).left);
  DestroyWindow(frame);
  // A row that fits has no arrows.
  HWND wide = makeFrame(900, 200);
  HWND fits = child(wide, WC_TABCONTROLW, u"", 0, 10, 10, 800, 100);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"Basic");
  SendMessageW(fits, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(colour(COLOR_BTNFACE), tesnav::ui::pixel(fits, 800 - size - size / 2, 1 + size / 2));
  DestroyWindow(wide);
}

// A window below the tab control in its display area (after it in the tab
// order) shows through the tab's repainting and gets the mouse there; the
// row stays the tab's.
TEST(ControlLooks, ATabRowsDisplayAreaShowsAndPassesTheMouseToTheWindowInIt) {
  HWND frame = makeFrame();
  HWND tab = child(frame, WC_TABCONTROLW, u"", 0, 10, 10, 200, 100);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"Basic");
  SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  HWND inside = child(frame, u"Static", u"", SS_BLACKRECT | SS_NOTIFY, 30, 50, 60, 30, 2);
  InvalidateRect(tab, nullptr, TRUE);
  EXPECT_EQ(RGB(0, 0, 0), tesnav::ui::pixel(frame, 60, 65));
  POINT there{60, 65}, row{20, 15};
  ClientToScreen(frame, &there);
  ClientToScreen(frame, &row);
  EXPECT_EQ(inside, WindowFromPoint(there));
  EXPECT_EQ(tab, WindowFromPoint(row));
  DestroyWindow(frame);
}

TEST(ControlLooks, AListBoxShowsItsScrollBarsOnlyWhileItsEntriesNeedThem) {
  HWND frame = makeFrame();
  HWND list = child(frame, u"ListBox", u"", WS_VSCROLL | WS_HSCROLL | WS_BORDER, 10, 10, 120, 60);
  auto bars = [&] { return GetWindowLongPtrW(list, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL); };
  EXPECT_EQ(0, bars());
  for (LPCWSTR entry : {u"Normal", u"Urgent", u"Overnight"})
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  EXPECT_EQ(0, bars());  // three rows of 13 pixels fit
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_GE(client.bottom, 3 * static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
  for (LPCWSTR entry : {u"Weekly", u"Monthly"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  EXPECT_EQ(WS_VSCROLL, bars());
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(WS_VSCROLL | WS_HSCROLL, bars());
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 0, 0);
  EXPECT_EQ(0, bars());
  // LBS_DISABLENOSCROLL keeps them.
  HWND kept = child(frame, u"ListBox", u"", WS_VSCROLL | LBS_DISABLENOSCROLL, 140, 10, 120, 60, 2);
  EXPECT_EQ(WS_VSCROLL, GetWindowLongPtrW(kept, GWL_STYLE) & WS_VSCROLL);
  DestroyWindow(frame);
}

TEST(ControlLooks, AWrappedTextBreaksBetweenJapaneseCharactersAsWellAsAtBlanks) {
  HWND frame = makeFrame();
  // A blank early in the line: the first line still fills the width, since
  // Japanese text breaks between any two of its characters.
  HWND label = child(frame, u"Static", u"次の設定のため、 章区切りページの一覧は選べません。", SS_LEFT, 10, 10, 160, 60);
  bool farOnFirstLine = false;
  for (int x = 110; x < 160 && !farOnFirstLine; ++x)
    for (int y : {4, 6, 8})
      farOnFirstLine = farOnFirstLine || tesnav::ui::pixel(label, x, y) == colour(COLOR_WINDOWTEXT);
  EXPECT_TRUE(farOnFirstLine);
  DestroyWindow(frame);
}

TEST(ControlLooks, AMultiLineEditWrapsUnlessItScrollsSideways) {
  HWND frame = makeFrame();
  const std::u16string text = u"Fan the paper and lay it in, print side up, then slide the guides against it.";
  // Any text drawn across the middle of the second line (its top is row 14).
  auto secondLine = [](HWND edit) {
    for (int y : {20, 22})
      for (int x = 2; x < 150; ++x)
        if (tesnav::ui::pixel(edit, x, y) == colour(COLOR_WINDOWTEXT)) return true;
    return false;
  };
  HWND wraps = child(frame, u"Edit", text.c_str(), ES_MULTILINE, 10, 10, 160, 60, 1);
  HWND scrolls = child(frame, u"Edit", text.c_str(), ES_MULTILINE | ES_AUTOHSCROLL, 10, 80, 160, 60, 2);
  EXPECT_TRUE(secondLine(wraps));
  EXPECT_FALSE(secondLine(scrolls));
  DestroyWindow(frame);
}

TEST(ControlLooks, AMultiLineEditWithAVerticalBarScrollsItsLines) {
  HWND frame = makeFrame();
  std::u16string text;
  for (int i = 1; i <= 12; ++i) text += (i > 1 ? u"\r\n" : u"") + std::u16string(u"Line ") + char16_t(u'a' + i - 1);
  HWND edit = child(frame, u"Edit", text.c_str(), ES_MULTILINE | ES_READONLY | WS_VSCROLL, 10, 10, 160, 80, 1);
  SetWindowTextW(edit, text.c_str());  // the lines are counted when the text is set
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &info));
  EXPECT_EQ(0, info.nMin);
  EXPECT_EQ(11, info.nMax);  // twelve lines
  EXPECT_GT(info.nPage, 0u);
  EXPECT_LT(info.nPage, 12u);
  const COLORREF top = tesnav::ui::pixel(edit, 3, 3);
  std::u16string before;
  for (int x = 0; x < 60; ++x) before += tesnav::ui::pixel(edit, x, 7) == colour(COLOR_WINDOWTEXT) ? u'#' : u'.';
  SendMessageW(edit, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(1, SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  std::u16string after;
  for (int x = 0; x < 60; ++x) after += tesnav::ui::pixel(edit, x, 7) == colour(COLOR_WINDOWTEXT) ? u'#' : u'.';
  EXPECT_NE(before, after) << "the top line is another after a step";
  // The wheel, the end and the beginning; the last line stays at the bottom.
  tesnav::ui::wheel(edit, -120);
  EXPECT_EQ(4, SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(12 - static_cast<int>(info.nPage), SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(0, SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_EQ(top, tesnav::ui::pixel(edit, 3, 3));
  DestroyWindow(frame);
}

// A ticked check box shows a tick, not a filled square (which reads as
// "indeterminate"); a caption's close box shows its cross.
TEST(ControlLooks, ACheckedBoxShowsATickAndTheCloseBoxACross) {
  HWND frame = makeFrame();
  HWND check = child(frame, u"Button", u"Check", BS_AUTOCHECKBOX, 10, 10, 100, 20, 1);
  tesnav::ui::click(check);
  // The 13-pixel box spans rows 3 to 15; its tick, three pixels thick, runs
  // down from column 3 to column 5, then up to column 9.
  EXPECT_EQ(colour(COLOR_WINDOWTEXT), tesnav::ui::pixel(check, 3, 9));
  EXPECT_EQ(colour(COLOR_WINDOWTEXT), tesnav::ui::pixel(check, 5, 11));
  EXPECT_EQ(colour(COLOR_WINDOWTEXT), tesnav::ui::pixel(check, 9, 7));
  EXPECT_EQ(colour(COLOR_WINDOW), tesnav::ui::pixel(check, 4, 6));   // a filled square would cover it
  EXPECT_EQ(colour(COLOR_WINDOW), tesnav::ui::pixel(check, 8, 12));  // under the tick's rising stroke
  EnableWindow(check, FALSE);
  EXPECT_EQ(colour(COLOR_GRAYTEXT), tesnav::ui::pixel(check, 3, 9));
  DestroyWindow(frame);

  HWND window = CreateWindowExW(0, u"Static", u"Title", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The close box is the 17-pixel square 24 pixels in from the right, 6 down;
  // its diagonals cross at its middle.
  const int left = 200 - 24 - origin.x, top = 6 - origin.y;
  EXPECT_EQ(colour(COLOR_BTNTEXT), tesnav::ui::pixel(window, left + 8, top + 8));
  EXPECT_EQ(colour(COLOR_BTNTEXT), tesnav::ui::pixel(window, left + 4, top + 4));
  EXPECT_EQ(colour(COLOR_BTNTEXT), tesnav::ui::pixel(window, left + 12, top + 4));
  EXPECT_NE(colour(COLOR_BTNTEXT), tesnav::ui::pixel(window, left + 8, top + 4));
  DestroyWindow(window);
}

TEST(ControlLooks, AFocusRectangleHugsItsCaption) {
  HWND frame = makeFrame();
  HWND check = child(frame, u"Button", u"Go", BS_AUTOCHECKBOX, 10, 10, 200, 20, 1);
  SetFocus(check);
  bool caption = false;
  for (int y = 0; y < 20; ++y) {
    for (int x = 17; x < 40; ++x) caption = caption || tesnav::ui::pixel(check, x, y) != colour(COLOR_BTNFACE);
    // Right of the caption the button's face is untouched.
    for (int x = 50; x < 200; x += 3) ASSERT_EQ(colour(COLOR_BTNFACE), tesnav::ui::pixel(check, x, y)) << x << "," << y;
  }
  EXPECT_TRUE(caption);
  DestroyWindow(frame);
}

TEST(ControlLooks, AnIconViewCentresEachIconWithItsLabelRightBelowOnUpToTwoLines) {
  HWND frame = makeFrame();
  HWND list = child(frame, WC_LISTVIEWW, u"", LVS_ICON, 0, 0, 300, 200, 1);
  SendMessageW(list, LVM_SETICONSPACING, 0, MAKELONG(100, 100));
  HIMAGELIST images = ImageList_Create(32, 32, ILC_COLOR24, 1, 1);
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"Postcard Two Up Landscape");
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  RECT icon{}, label{};
  icon.left = LVIR_ICON;
  label.left = LVIR_LABEL;
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon));
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label));
  EXPECT_EQ((std::vector<LONG>{34, 2, 66, 34}), (std::vector<LONG>{icon.left, icon.top, icon.right, icon.bottom}));
  EXPECT_EQ(36, label.top);
  // Too wide for one line of the 100-pixel cell, the label takes a second.
  const int middle = (label.top + label.bottom) / 2;
  bool second = false;
  for (int y = middle + 2; y < label.bottom; ++y)
    for (int x = label.left; x < label.right; ++x) second = second || tesnav::ui::pixel(list, x, y) != colour(COLOR_WINDOW);
  EXPECT_TRUE(second);
  DestroyWindow(frame);
  ImageList_Destroy(images);
}

}  // namespace
