// The keyboard through the dialog manager: mnemonics with and without Alt,
// Tab and Ctrl+Tab in a multi-line edit, Tab on from a combo box's field, a
// radio group as one stop, the arrows in an up-down's buddy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TemplateBuilder.h"
#include "commctrl.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// Filled by recordProc and emptied in SetUp, so each fixture test starts with no recorded clicks.
std::vector<std::string> g_commands;

// Records button clicks in order as "clicked:" plus the control id, for example "clicked:12".
// Other notifications, such as an edit's change messages, are filtered out by the code in the high
// word. TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager.
INT_PTR CALLBACK recordProc(HWND, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) g_commands.push_back("clicked:" + std::to_string(LOWORD(w)));
  return FALSE;
}

// Gives each test a fresh modeless dialog whose item order matters: it is the Tab order, and the
// label 10 passes its mnemonic to the edit 11 right after it. Ids 11 to 15 are tab stops, the
// label is not.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    g_commands.clear();
    TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 120, u"Keys");
    t.item(u"Static", u"&Name:", 10, SS_LEFT, 4, 4, 40, 10)
        .item(u"Edit", u"", 11, WS_TABSTOP | ES_AUTOHSCROLL, 50, 4, 80, 12)
        .item(u"Button", u"&Apply", 12, WS_TABSTOP | BS_PUSHBUTTON, 4, 20, 50, 14)
        .item(u"Button", u"&Keep", 13, WS_TABSTOP | BS_AUTOCHECKBOX, 60, 20, 50, 14)
        .item(u"Edit", u"", 14, WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 4, 40, 100, 40)
        .item(u"Button", u"A&&B", 15, WS_TABSTOP | BS_PUSHBUTTON, 110, 40, 50, 14);
    dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordProc, 0);
    ASSERT_TRUE(dialog);
  }
  void TearDown() override { DestroyWindow(dialog); }
  HWND item(int id) { return GetDlgItem(dialog, id); }
  HWND dialog = nullptr;
};

TEST_F(Keyboard, AltLetterFollowsTheMnemonicOfEachKindOfControl) {
  SetFocus(item(14));
  tesnav::ui::key('N', tesnav::ui::Keys::Alt);  // a label passes the focus on
  EXPECT_EQ(item(11), GetFocus());
  tesnav::ui::key('A', tesnav::ui::Keys::Alt);  // a push button is clicked
  EXPECT_EQ((std::vector<std::string>{"clicked:12"}), g_commands);
  tesnav::ui::key('K', tesnav::ui::Keys::Alt);  // a check box gets the focus and toggles
  EXPECT_EQ(item(13), GetFocus());
  EXPECT_TRUE(tesnav::ui::checked(item(13)));
  // The counter is compared with its earlier value, so beeps from before do not matter.
  const int beeps = tesnav::ui::beepCount();
  tesnav::ui::key('B', tesnav::ui::Keys::Alt);  // "&&" is no mnemonic: nothing matches
  EXPECT_EQ(beeps + 1, tesnav::ui::beepCount());
  EXPECT_EQ(item(13), GetFocus());
}

TEST_F(Keyboard, ALetterMatchesMnemonicsOnlyWhereNoCharacterIsWanted) {
  SetFocus(item(13));  // a check box wants no characters
  tesnav::ui::key('A');
  EXPECT_EQ((std::vector<std::string>{"clicked:12"}), g_commands);
  SetFocus(item(11));  // an edit takes the letter as text
  tesnav::ui::key('A');
  EXPECT_EQ(u"a", tesnav::ui::text(item(11)));
  // The count is still 1, so typing into the edit did not click Apply a second time.
  EXPECT_EQ(1u, g_commands.size());
}

TEST_F(Keyboard, TabLeavesAMultiLineEditAndCtrlTabTypesATab) {
  SetFocus(item(14));
  tesnav::ui::type(u"x");
  // The edit keeps the focus and receives a tab character, whereas plain Tab below moves on to the
  // next stop.
  tesnav::ui::key(VK_TAB, tesnav::ui::Keys::Ctrl);
  EXPECT_EQ(item(14), GetFocus());
  EXPECT_EQ(u"x\t", tesnav::ui::text(item(14)));
  tesnav::ui::key(VK_TAB);
  EXPECT_EQ(item(15), GetFocus());
  tesnav::ui::key(VK_TAB, true);  // Shift+Tab goes back
  EXPECT_EQ(item(14), GetFocus());
  SetFocus(item(11));  // a single-line edit never takes a tab
  tesnav::ui::key(VK_TAB, tesnav::ui::Keys::Ctrl);
  EXPECT_EQ(u"", tesnav::ui::text(item(11)));
}

TEST_F(Keyboard, TabGoesOnFromTheFieldOfAComboBoxAndFromAControlThatIsNoStop) {
  // A drop-down between the first edit and the Apply button.
  InitCommonControls();
  HWND combo = CreateWindowExW(0, WC_COMBOBOXEXW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 50, 60,
                               80, 100, dialog, nullptr, nullptr, nullptr);
  // Tab order follows the Z order of the children, so placing the combo box behind item 11 makes
  // it the stop between 11 and 12.
  SetWindowPos(combo, item(11), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  // The field is a window inside the extended combo box, not a direct child of the dialog. Tab
  // must therefore count from the combo box that contains it, or it would find no place in the
  // dialog's order.
  HWND field = reinterpret_cast<HWND>(SendMessageW(combo, CBEM_GETCOMBOCONTROL, 0, 0));
  ASSERT_TRUE(field);
  SetFocus(field);
  tesnav::ui::key(VK_TAB);
  EXPECT_EQ(item(12), GetFocus());
  SetFocus(field);
  tesnav::ui::key(VK_TAB, true);
  EXPECT_EQ(item(11), GetFocus());
  EXPECT_EQ(item(11), GetNextDlgTabItem(dialog, item(10), FALSE));  // after the label
  // Going back from the label, which is the first item, wraps round to the last stop.
  EXPECT_EQ(item(15), GetNextDlgTabItem(dialog, item(10), TRUE));
}

TEST(KeyboardRadios, ARadioGroupIsOneStopForTabItsCheckedButton) {
  TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 120, u"Radios");
  t.item(u"Button", u"&One", 21, WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 4, 4, 60, 12)
      .item(u"Button", u"&Two", 22, WS_TABSTOP | BS_AUTORADIOBUTTON, 4, 18, 60, 12)
      .item(u"Button", u"T&hree", 23, WS_TABSTOP | BS_AUTORADIOBUTTON, 4, 32, 60, 12)
      .item(u"Button", u"&Next", 24, WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 4, 50, 60, 14);
  HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordProc, 0);
  ASSERT_TRUE(dialog);
  // Reads the styles afresh on each call, since checking a radio button changes its WS_TABSTOP
  // bit.
  auto stops = [&] {
    std::vector<int> ids;
    for (int id = 21; id <= 24; ++id)
      if (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_TABSTOP) ids.push_back(id);
    return ids;
  };
  // BM_SETCHECK gives WS_TABSTOP to a checked radio button and takes it from an unchecked one. All
  // three start with the style, so after these messages 22 keeps it, 21 and 23 lose it, and the
  // push button 24 is unaffected.
  SendMessageW(GetDlgItem(dialog, 22), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(GetDlgItem(dialog, 21), BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(GetDlgItem(dialog, 23), BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ((std::vector<int>{22, 24}), stops());
  tesnav::ui::click(GetDlgItem(dialog, 23));  // a click moves the stop with the check
  EXPECT_EQ((std::vector<int>{23, 24}), stops());
  SetFocus(GetDlgItem(dialog, 24));
  // Tab from the last control wraps to the start of the dialog, where 21 and 22 are no longer
  // stops, so the focus lands on 23.
  tesnav::ui::key(VK_TAB);
  EXPECT_EQ(GetDlgItem(dialog, 23), GetFocus());
  DestroyWindow(dialog);
}

TEST_F(Keyboard, GetKeyStateSeesTheHeldKeysOnlyWhileTheyAreDown) {
  // The window procedure below is a lambda converted to a plain function pointer, which cannot
  // capture. What it shares with the test has to be static, and is set again on every run.
  static SHORT seen = 0;
  seen = 0;
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(item(11), GWLP_WNDPROC));
  static WNDPROC chained = nullptr;
  chained = previous;
  // The key state is sampled inside WM_KEYDOWN, while Ctrl is still held, and the message then
  // goes on to the edit's previous procedure.
  SetWindowLongPtrW(item(11), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) {
                      if (m == WM_KEYDOWN) seen = GetKeyState(VK_CONTROL);
                      return CallWindowProcW(chained, h, m, w, l);
                    }));
  SetFocus(item(11));
  tesnav::ui::key(VK_HOME, tesnav::ui::Keys::Ctrl | tesnav::ui::Keys::Shift);
  // A held key sets the high bit, which makes the SHORT negative.
  EXPECT_LT(seen, 0);
  EXPECT_EQ(0, GetKeyState(VK_CONTROL));
}

TEST(KeyboardUpDown, ArrowsInTheBuddyStepTheUpDownThroughAnOuterSubclass) {
  // Registers the common control classes, without which the up-down could not be created.
  InitCommonControls();
  HWND frame =
      CreateWindowExW(0, u"#32770", u"Spin", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExW(0, u"Edit", u"5", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 20, frame,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_SETBUDDYINT, 0, 0, 16,
                              20, frame, reinterpret_cast<HMENU>(2), nullptr, nullptr);
  SendMessageW(spin, UDM_SETRANGE32, 0, 10);
  // With UDS_ARROWKEYS the up-down subclasses its buddy at this point to catch the arrow keys.
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  // A subclass installed after the up-down's own passes the keys down to it.
  static WNDPROC below = nullptr;
  static int seenByOuter = 0;
  seenByOuter = 0;
  // This must be read after UDM_SETBUDDY, so that the chain runs from the outer procedure to the
  // up-down's and then to the edit's own. Read earlier, it would bypass the up-down and the arrows
  // would not step it.
  below = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) {
                      if (m == WM_KEYDOWN) ++seenByOuter;
                      return CallWindowProcW(below, h, m, w, l);
                    }));
  SetFocus(edit);
  tesnav::ui::key(VK_UP);
  tesnav::ui::key(VK_UP);
  tesnav::ui::key(VK_DOWN);
  // Starting from the buddy's text "5", two steps up and one down give 6. The outer procedure saw
  // all three key presses.
  EXPECT_EQ(u"6", tesnav::ui::text(edit));
  EXPECT_EQ(3, seenByOuter);
  tesnav::ui::spin(spin, 2);
  // Two more steps from 6 give 8, still inside the range 0 to 10.
  EXPECT_EQ(u"8", tesnav::ui::text(edit));
  DestroyWindow(frame);
}

}  // namespace
