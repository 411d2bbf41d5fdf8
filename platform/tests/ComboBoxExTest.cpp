/*
 * Tests the extended combo box, an outer window that wraps an ordinary combo box. Items are
 * inserted through the outer window and read back from the inner one, and a choice made in the
 * inner one must reach the parent under the outer control's id. The parent's procedure records
 * WM_COMMAND in a shared list, which a test clears just before the action it watches. The second
 * test checks that enabling and disabling the outer window reaches the inner one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commctrl.h"
#include "tesnav/Windows.h"

namespace {

// Control id and notification code of each WM_COMMAND, in order of arrival.
std::vector<std::pair<int, int>> g_commands;

LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) g_commands.emplace_back(LOWORD(w), HIWORD(w));
  return DefWindowProcW(h, m, w, l);
}

BOOL CALLBACK collect(HWND h, LPARAM l) {
  reinterpret_cast<std::vector<std::u16string>*>(l)->push_back(tesnav::ui::className(h));
  return TRUE;
}

TEST(ComboBoxEx, ItemsLiveInTheInnerComboAndSelectionCarriesTheOuterId) {
  InitCommonControls();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = parentProc;
  wc.lpszClassName = u"ExParent";
  RegisterClassExW(&wc);
  HWND parent =
      CreateWindowExW(0, u"ExParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 600, nullptr, nullptr, nullptr, nullptr);
  HWND outer = CreateWindowExW(0, WC_COMBOBOXEXW, u"", 0x50830003u, 10, 10, 200, 512, parent,
                               reinterpret_cast<HMENU>(30), nullptr, nullptr);
  ASSERT_NE(nullptr, outer);
  std::vector<std::u16string> classes;
  EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&classes));
  // Parents are listed before their children, so this order also shows the combo box inside the
  // outer window.
  EXPECT_EQ((std::vector<std::u16string>{u"ComboBoxEx32", u"ComboBox"}), classes);
  const char16_t* names[] = {u"Portrait", u"Landscape", u"Rotated"};
  for (int i = 0; i < 3; ++i) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = i == 2 ? 9 : i;  // past the end: appended
    item.pszText = const_cast<LPWSTR>(names[i]);
    item.iImage = item.iSelectedImage = i;
    // The message answers the index really used: 9 with two items present gives 2.
    EXPECT_EQ(i, SendMessageW(outer, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Item data 100, 101 and 102, read back below both by message and as the item's lParam.
    SendMessageW(outer, CB_SETITEMDATA, i, 100 + i);
  }
  HWND inner = reinterpret_cast<HWND>(SendMessageW(outer, CBEM_GETCOMBOCONTROL, 0, 0));
  EXPECT_EQ((std::vector<std::u16string>{u"Portrait", u"Landscape", u"Rotated"}), tesnav::ui::items(inner));
  EXPECT_EQ(101, SendMessageW(outer, CB_GETITEMDATA, 1, 0));
  COMBOBOXEXITEMW get{};
  get.mask = CBEIF_IMAGE | CBEIF_LPARAM;
  get.iItem = 2;
  SendMessageW(outer, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(2, get.iImage);
  EXPECT_EQ(102, get.lParam);
  // Drops whatever creation and filling sent, so only the selection is judged.
  g_commands.clear();
  EXPECT_TRUE(tesnav::ui::selectItem(inner, 1));
  EXPECT_EQ(1, SendMessageW(outer, CB_GETCURSEL, 0, 0));
  bool sawSelChange = false;
  for (auto [id, code] : g_commands) {
    // The parent must not see the inner combo box's own id in any command.
    EXPECT_EQ(30, id);
    sawSelChange = sawSelChange || code == CBN_SELCHANGE;
  }
  EXPECT_TRUE(sawSelChange);
  // Its text is the entry it shows, whole.
  EXPECT_EQ(u"Landscape", tesnav::ui::text(outer));
  SendMessageW(outer, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(u"Rotated", tesnav::ui::text(outer));
  SendMessageW(outer, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(0, SendMessageW(outer, CB_GETCOUNT, 0, 0));
  // Takes the outer and inner windows with it.
  DestroyWindow(parent);
}

// Its combo box is its field: disabled with it, the field drawn grey.
TEST(ComboBoxEx, ItsFieldIsEnabledAndDisabledWithIt) {
  InitCommonControls();
  HWND parent =
      CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND outer = CreateWindowExW(0, WC_COMBOBOXEXW, u"", 0x50830003u, 10, 10, 200, 200, parent,
                               reinterpret_cast<HMENU>(30), nullptr, nullptr);
  HWND inner = reinterpret_cast<HWND>(SendMessageW(outer, CBEM_GETCOMBOCONTROL, 0, 0));
  ASSERT_NE(nullptr, inner);
  // A point inside the field; its colour tells enabled from disabled.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), tesnav::ui::pixel(inner, 5, 5));
  // Only the outer window is named; the inner one has to follow.
  EnableWindow(outer, FALSE);
  EXPECT_FALSE(IsWindowEnabled(inner));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), tesnav::ui::pixel(inner, 5, 5));
  EnableWindow(outer, TRUE);
  EXPECT_TRUE(IsWindowEnabled(inner));
  DestroyWindow(parent);
}

}  // namespace
