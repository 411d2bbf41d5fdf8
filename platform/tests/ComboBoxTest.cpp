// Drop-down combo boxes at their field height, the list height they keep,
// and ComboBoxEx items drawn with their images and read by the test driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindows.h"
#include "commctrl.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// The dialog class gives the frame the button-face background that the pixel tests expect. The
// caller destroys it, and its controls go with it.
HWND makeFrame() {
  return CreateWindowExW(0, u"#32770", u"Combos", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                         nullptr);
}

int heightOf(HWND h) {
  const RECT r = tesnav::ui::windowRect(h);
  return r.bottom - r.top;
}

// The height of 200 given at creation is the dropped height for a drop-down list, but the window's
// own height for a simple one.
TEST(ComboBox, ADropDownReportsItsFieldHeightAndKeepsTheListHeight) {
  HWND frame = makeFrame();
  HWND list = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 200, frame,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND simple = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_SIMPLE, 170, 10, 150, 200, frame,
                                reinterpret_cast<HMENU>(2), nullptr, nullptr);
  EXPECT_EQ(21, heightOf(list));  // an item (13 px) and its frame
  EXPECT_EQ(200, heightOf(simple));
  RECT dropped{};
  ASSERT_TRUE(SendMessageW(list, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)));
  // Field and list together, measured from the top of the field.
  EXPECT_EQ(200, dropped.bottom - dropped.top);
  // Moving it sets the list height; the window stays as high as the field.
  SetWindowPos(list, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(21, heightOf(list));
  SendMessageW(list, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(120, dropped.bottom - dropped.top);
  // Index -1 asks for the selection field's height instead of an item's.
  EXPECT_EQ(13, SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  DestroyWindow(frame);
}

TEST(ComboBox, ADropDownPaintsOnlyItsFieldUntilDropped) {
  HWND frame = makeFrame();
  HWND list = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 200, frame,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
  SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"One"));
  // Below the field the dialog's face shows, not a list.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), tesnav::ui::pixel(frame, 80, 10 + 21 + 20));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), tesnav::ui::pixel(list, 5, 3));
  DestroyWindow(frame);
}

// Notification codes from control 1, in order of arrival.
std::vector<int> g_codes;
LRESULT CALLBACK comboParent(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && LOWORD(w) == 1) g_codes.push_back(HIWORD(w));
  return DefWindowProcW(h, m, w, l);
}

// Follows one full use of the list: click to open, check its place, click an item, check that it
// closed and what the parent was told.
TEST(ComboBox, TheDroppedListIsAPopUpBelowTheFieldAndAClickThereSelects) {
  registerTestClass(u"ComboParent", comboParent);
  HWND frame = CreateWindowExW(0, u"ComboParent", u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  // 121 is a field of 21 and a list of 100.
  HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 121, frame,
                               reinterpret_cast<HMENU>(1), nullptr, nullptr);
  for (const char16_t* s : {u"One", u"Two", u"Three"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Filling the list is not part of the sequence checked at the end.
  g_codes.clear();
  tesnav::ui::click(combo);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Searched from no parent, because the list is a top-level window and not a child of the combo
  // box.
  HWND list = tesnav::ui::find(nullptr, {u"ComboLBox", u"", -1});
  ASSERT_NE(nullptr, list);
  const RECT field = tesnav::ui::windowRect(combo);
  const RECT below = tesnav::ui::windowRect(list);
  EXPECT_EQ(field.bottom, below.top);
  EXPECT_EQ(field.left, below.left);
  EXPECT_EQ(100, below.bottom - below.top);  // the height asked for, less the field's
  // Rows are 13 pixels high, so y = 32 is in the third; x = 60 is past the end of its text.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), tesnav::ui::pixel(list, 60, 13 * 2 + 6));
  // y = 19 falls in the second row (13 to 25), which is index 1.
  tesnav::ui::click(list, 20, 13 + 6);  // "Two"
  EXPECT_EQ(1, SendMessageW(combo, CB_GETCURSEL, 0, 0));
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Closing destroys the list window, so its handle must not be kept.
  EXPECT_FALSE(IsWindow(list));
  // The order matters to parents: the selection is reported before the list closes.
  EXPECT_EQ((std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}), g_codes);
  DestroyWindow(frame);
}

TEST(ComboBoxEx, ItemsAreDrawnWithTheirImagesAndTheDriverReadsAndPicksThem) {
  InitCommonControls();
  HWND frame = makeFrame();
  HWND outer = CreateWindowExW(0, WC_COMBOBOXEXW, u"", 0x50830003u, 10, 10, 200, 512, frame,
                               reinterpret_cast<HMENU>(30), nullptr, nullptr);
  ASSERT_NE(nullptr, outer);
  // The 512 asked for is the dropped height here as well.
  EXPECT_EQ(21, heightOf(outer));
  // A single red image. Both items leave iImage at 0 and so share it.
  HIMAGELIST images = colourImages({RGB(255, 0, 0)});
  SendMessageW(outer, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  const char16_t* names[] = {u"Portrait", u"Landscape"};
  for (int i = 0; i < 2; ++i) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(names[i]);
    SendMessageW(outer, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // The driver is given the outer window and still has to reach the inner combo box's items.
  EXPECT_EQ((std::vector<std::u16string>{u"Portrait", u"Landscape"}), tesnav::ui::items(outer));
  // Adding items selects none of them.
  EXPECT_EQ(-1, tesnav::ui::selection(outer));
  EXPECT_TRUE(tesnav::ui::selectItem(outer, 1));
  EXPECT_EQ(1, tesnav::ui::selection(outer));
  // The selection field shows the item's image at its left.
  const COLORREF drawn = tesnav::ui::pixel(outer, 3 + 8, 10);
  EXPECT_EQ(RGB(255, 0, 0), drawn);
  // Dropped, the list shows each item's image too.
  tesnav::ui::click(reinterpret_cast<HWND>(SendMessageW(outer, CBEM_GETCOMBOCONTROL, 0, 0)));
  HWND list = tesnav::ui::find(nullptr, {u"ComboLBox", u"", -1});
  ASSERT_NE(nullptr, list);
  // In the first row, at the image's place.
  EXPECT_EQ(RGB(255, 0, 0), tesnav::ui::pixel(list, 8, 6));
  // y = 14 is in the second row, and x = 100 is clear of image and text, so the highlight shows.
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), tesnav::ui::pixel(list, 100, 13 + 1));  // the selected "Landscape"
  DestroyWindow(frame);
  // Released by the test, after the windows that draw from it are gone.
  ImageList_Destroy(images);
}

}  // namespace
