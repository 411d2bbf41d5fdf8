// A dialog holding every control type, saved as a PNG for looking at
// (<build>/platform/every-control.png), with a few pixel probes: underlined
// mnemonics, drop-down combo boxes at their field height with their images,
// and static text that wraps.
#include <gtest/gtest.h>

#include <string>

#include "TemplateBuilder.h"
#include "TestWindows.h"
#include "commctrl.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// These ids tie the template in the test to the GetDlgItem calls in everyProc. The other controls
// use bare numbers in both places, such as 40 to 43 and 51, so change them together.
constexpr int kLabel = 10, kWrapped = 11, kCombo = 20, kComboEx = 21, kSpin = 30, kSpinEdit = 31;

// Fills the controls on WM_INITDIALOG, which arrives before CreateDialogIndirectParamW returns, so
// the test can save and probe the dialog straight away. lParam carries the address of the test's
// image list handle.
INT_PTR CALLBACK everyProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* images = reinterpret_cast<HIMAGELIST*>(lParam);
  HWND combo = GetDlgItem(dialog, kCombo);
  for (const char16_t* s : {u"Letter", u"A4", u"Legal"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Without CBS_SORT the strings keep the order they were added in, so index 1 is "A4".
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  HWND ex = GetDlgItem(dialog, kComboEx);
  SendMessageW(ex, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(*images));
  const char16_t* names[] = {u"Portrait", u"Landscape"};
  for (int i = 0; i < 2; ++i) {
    COMBOBOXEXITEMW item{};
    // The mask names the fields that count. Item 0 gets image 0 and item 1 gets image 1, whether
    // selected or not.
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(names[i]);
    item.iImage = item.iSelectedImage = i;
    SendMessageW(ex, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // Selecting item 0 puts the red image into the field, where the test looks for it.
  SendMessageW(ex, CB_SETCURSEL, 0, 0);
  HWND list = GetDlgItem(dialog, 40);
  for (const char16_t* s : {u"Tray 1", u"Tray 2"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  HWND view = GetDlgItem(dialog, 41);
  // A report view shows its items under columns, so the column goes in before the item.
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 80;
  column.pszText = const_cast<LPWSTR>(u"Name");
  SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"Stamp");
  SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  HWND tree = GetDlgItem(dialog, 42);
  TVINSERTSTRUCTW in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT;
  in.item.pszText = const_cast<LPWSTR>(u"Device");
  SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in));
  HWND tab = GetDlgItem(dialog, 43);
  TCITEMW t{};
  t.mask = TCIF_TEXT;
  t.pszText = const_cast<LPWSTR>(u"&Layout");
  SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&t));
  // The order matters: UDS_SETBUDDYINT writes the position into the buddy, so the edit field must
  // be attached before the position is set. The range 1 to 99 is in place by then too, and 2 lies
  // inside it.
  SendMessageW(GetDlgItem(dialog, kSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kSpinEdit)), 0);
  SendMessageW(GetDlgItem(dialog, kSpin), UDM_SETRANGE32, 1, 99);
  SendMessageW(GetDlgItem(dialog, kSpin), UDM_SETPOS32, 0, 2);
  CheckDlgButton(dialog, 51, BST_CHECKED);
  return TRUE;
}

TEST(EveryControl, ADialogOfEveryControlTypeIsSavedWithMnemonicsCombosAndWrappedText) {
  // Registers the common control classes, such as SysListView32. A dialog whose template names an
  // unknown class fails to be created.
  InitCommonControls();
  TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 300, 200, u"Every control");
  // Places and sizes are in dialog units. The height of 80 on the combo boxes includes the opened
  // list, so it is far more than the field itself. WS_GROUP on "&Upright" starts the radio group
  // that "&Sideways" joins. The up-down control can sit at 0, 0 because UDS_ALIGNRIGHT moves it to
  // the right edge of its buddy.
  t.item(u"Static", u"&Name:", kLabel, SS_LEFT, 7, 7, 40, 10)
      .item(u"Edit", u"Report", 12, WS_BORDER | WS_TABSTOP, 50, 6, 90, 12)
      .item(u"Static", u"This text is long enough to break onto a second line.", kWrapped, SS_LEFT, 7, 22, 90, 30)
      .item(u"Button", u"&Options", 50, BS_GROUPBOX, 150, 4, 140, 60)
      .item(u"Button", u"&Collate", 51, BS_AUTOCHECKBOX | WS_TABSTOP, 156, 16, 60, 10)
      .item(u"Button", u"&Upright", 52, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 156, 30, 60, 10)
      .item(u"Button", u"&Sideways", 53, BS_AUTORADIOBUTTON, 156, 44, 60, 10)
      .item(u"ComboBox", u"", kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 56, 90, 80)
      .item(u"ComboBoxEx32", u"", kComboEx, CBS_DROPDOWNLIST | WS_TABSTOP, 7, 74, 90, 80)
      .item(u"Edit", u"", kSpinEdit, WS_BORDER | ES_NUMBER, 110, 74, 40, 12)
      .item(u"msctls_updown32", u"", kSpin, UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 10, 12)
      .item(u"ListBox", u"", 40, WS_BORDER | LBS_NOTIFY, 7, 92, 70, 40)
      .item(u"SysListView32", u"", 41, WS_BORDER | LVS_REPORT, 82, 92, 90, 40)
      .item(u"SysTreeView32", u"", 42, WS_BORDER, 178, 70, 60, 40)
      .item(u"SysTabControl32", u"", 43, 0, 178, 114, 110, 40)
      .item(u"ScrollBar", u"", 44, SBS_VERT, 280, 70, 10, 40)
      .item(u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 184, 180, 50, 14)
      .item(u"Button", u"&Help", 9, BS_PUSHBUTTON | WS_TABSTOP, 240, 180, 50, 14);
  HIMAGELIST images = colourImages({RGB(200, 0, 0), RGB(0, 0, 200)});
  HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, everyProc, reinterpret_cast<LPARAM>(&images));
  ASSERT_TRUE(dialog);
  const std::string png = std::string(TESNAV_BINARY_DIR) + "/platform/every-control.png";
  // Saved ahead of the probes, so the picture is there to look at even when one of them fails.
  EXPECT_TRUE(tesnav::ui::savePng(dialog, png));

  HWND label = GetDlgItem(dialog, kLabel);
  HDC dc = GetDC(label);
  // A fresh DC holds the system's default font. The dialog's own font has to be selected, or the
  // measurements below would not match what the label draws.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE n{};
  GetTextExtentPoint32W(dc, u"N", 1, &n);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  // "&Name:" shows "N" underlined: one text-coloured row under the letter.
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  // Rows 0 to tmAscent - 1 lie above the baseline, so this row is clear of the "N", which has no
  // descender. Each column across the letter's width must have the ink colour.
  for (int x = 0; x < n.cx; ++x) EXPECT_EQ(ink, tesnav::ui::pixel(label, x, tm.tmAscent + 1)) << x;
  EXPECT_EQ(u"&Name:", tesnav::ui::text(label));

  // The combo boxes are as high as their field, the ComboBoxEx shows its item's image.
  const RECT combo = tesnav::ui::windowRect(GetDlgItem(dialog, kCombo));
  // The window must report the closed field, not the 80 units of the template.
  EXPECT_EQ(21, combo.bottom - combo.top);
  HWND ex = GetDlgItem(dialog, kComboEx);
  const RECT exRect = tesnav::ui::windowRect(ex);
  EXPECT_EQ(21, exRect.bottom - exRect.top);
  bool red = false;
  // Row 9 runs near the middle of the 21 pixel field. The image may start anywhere in the first 30
  // columns, and one pixel of its exact red is enough.
  for (int x = 0; x < 30 && !red; ++x) red = tesnav::ui::pixel(ex, x, 9) == RGB(200, 0, 0);
  EXPECT_TRUE(red);

  // The long static text continues on a second line.
  HWND wrapped = GetDlgItem(dialog, kWrapped);
  bool secondLine = false;
  // The second line covers rows tmHeight to 2 * tmHeight - 1. Text that did not wrap would leave
  // them without ink.
  for (int y = tm.tmHeight; y < 2 * tm.tmHeight && !secondLine; ++y)
    for (int x = 0; x < 100 && !secondLine; ++x) secondLine = tesnav::ui::pixel(wrapped, x, y) == ink;
  EXPECT_TRUE(secondLine);

  // The ComboBoxEx still refers to the image list, so the window goes first.
  DestroyWindow(dialog);
  ImageList_Destroy(images);
}

}  // namespace
