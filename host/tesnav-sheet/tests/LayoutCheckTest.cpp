// The walk's rules for wrapped text (a static breaks its lines at blanks and
// between the characters of Japanese text; it is cut when its lines need more
// height than it has, or when a word is wider than its room), for fields that
// show a text, for the cells of a list, for mnemonics and for the tab order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutCheck.h"
#include "commctrl.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace {

int widthOf(HWND window, const std::u16string& text) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

// The faults of a frame holding one control of the given room: a wrapped
// static unless another class and style are given.
std::vector<std::string> faultsOf(const std::u16string& text, int width, int lines, LPCWSTR kind = u"Static",
                                  DWORD style = SS_LEFT) {
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr, nullptr,
                               nullptr);
  HWND label = CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 10, 10, width, lines * 13 + 1,
                               frame, nullptr, nullptr, nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  std::vector<std::string> faults = LayoutCheck({}).faults(frame);
  DestroyWindow(frame);
  return faults;
}

bool cut(const std::vector<std::string>& faults) {
  for (const std::string& fault : faults)
    if (fault.rfind("cut: ", 0) == 0) return true;
  return false;
}

TEST(LayoutCheck, AWrappedTextBreaksAtBlanksAndBetweenJapaneseCharacters) {
  HWND probe = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const std::u16string japanese = u"プリンターにオプションの構成を問い合わせるか、Webページを開きます。";
  const std::u16string english = u"Ask the printer which options it has, or open its web page.";
  const std::u16string word = u"Internationalization";
  const int half = widthOf(probe, japanese) * 6 / 10, englishHalf = widthOf(probe, english) * 6 / 10,
            narrow = widthOf(probe, word) - 4;
  DestroyWindow(probe);
  EXPECT_FALSE(cut(faultsOf(japanese, half, 2)));
  EXPECT_TRUE(cut(faultsOf(japanese, half, 1)));
  EXPECT_FALSE(cut(faultsOf(english, englishHalf, 2)));
  EXPECT_TRUE(cut(faultsOf(english, englishHalf, 1)));
  // A Latin word wider than the room is cut, however many lines there are.
  EXPECT_TRUE(cut(faultsOf(word, narrow, 3)));
}

// A frame with the controls in their order: class, text, style, place.
struct Placed {
  const char16_t* kind;
  const char16_t* text;
  DWORD style;
  int x, y;
};

std::vector<std::string> faultsOf(const std::vector<Placed>& controls, const std::vector<HWND>& sheetButtons = {}) {
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr, nullptr,
                               nullptr);
  for (const Placed& c : controls)
    CreateWindowExW(0, c.kind, c.text, WS_CHILD | WS_VISIBLE | c.style, c.x, c.y, 60, 20, frame, nullptr, nullptr,
                    nullptr);
  std::vector<std::string> faults = LayoutCheck({}).faults(frame, sheetButtons);
  DestroyWindow(frame);
  return faults;
}

std::vector<std::string> startingWith(const std::vector<std::string>& faults, const std::string& what) {
  std::vector<std::string> out;
  for (const std::string& fault : faults)
    if (fault.rfind(what, 0) == 0) out.push_back(fault);
  return out;
}

TEST(LayoutCheck, ALabelOfAFieldHasAMnemonicAndANoteNone) {
  const std::vector<std::string> faults = faultsOf({{u"Static", u"Name", 0, 10, 10},
                                                    {u"Edit", u"", WS_TABSTOP, 10, 30},
                                                    {u"Static", u"A note", SS_NOPREFIX, 10, 60},
                                                    {u"Edit", u"", WS_TABSTOP, 10, 80},
                                                    {u"Static", u"&Comment", 0, 10, 110},
                                                    {u"Edit", u"", WS_TABSTOP, 10, 130}});
  EXPECT_EQ(std::vector<std::string>{"no mnemonic: Static \"Name\""}, startingWith(faults, "no mnemonic"));
}

TEST(LayoutCheck, APageLeavesTheLetterOfTheSheetsApplyFree) {
  HWND apply = CreateWindowExW(0, u"Button", u"&Apply", WS_POPUP | BS_PUSHBUTTON, 0, 0, 60, 20, nullptr, nullptr,
                               nullptr, nullptr);
  const std::vector<Placed> page{{u"Button", u"&Add", WS_TABSTOP | BS_PUSHBUTTON, 10, 10}};
  EXPECT_EQ(std::vector<std::string>{"mnemonic A twice: Button \"Apply\" and Button \"Add\""},
            startingWith(faultsOf(page, {apply}), "mnemonic"));
  EXPECT_TRUE(startingWith(faultsOf(page), "mnemonic").empty());
  DestroyWindow(apply);
}

TEST(LayoutCheck, ABalloonComesRightAfterItsControlAndTabPassesOverDisabledControls) {
  // A balloon to the left of the field it explains, right after it.
  EXPECT_TRUE(startingWith(faultsOf({{u"Edit", u"", WS_TABSTOP, 100, 10},
                                     {u"Button", u"(why?)", WS_TABSTOP | BS_OWNERDRAW, 70, 10}}),
                           "tab order")
                  .empty());
  // A disabled control up and to the left is no stop.
  EXPECT_TRUE(startingWith(faultsOf({{u"Edit", u"", WS_TABSTOP, 100, 60},
                                     {u"Button", u"&Back", WS_TABSTOP | WS_DISABLED, 10, 10}}),
                           "tab order")
                  .empty());
  // Enabled, it is met against the layout; so is a balloon after another control than its own.
  EXPECT_EQ(1u, startingWith(faultsOf({{u"Edit", u"", WS_TABSTOP, 100, 60}, {u"Button", u"&Back", WS_TABSTOP, 10, 10}}),
                             "tab order")
                    .size());
  EXPECT_EQ(1u, startingWith(faultsOf({{u"Edit", u"", WS_TABSTOP, 100, 60},
                                       {u"Static", u"", 0, 200, 100},
                                       {u"Button", u"(why?)", WS_TABSTOP | BS_OWNERDRAW, 10, 10}}),
                             "tab order")
                    .size());
}

TEST(LayoutCheck, AFieldThatShowsATextIsCutUnlessItWrapsOrScrollsSideways) {
  HWND probe = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const std::u16string reason = u"Large Capacity Tray cannot be chosen while:";
  const int room = widthOf(probe, reason) - 10;
  DestroyWindow(probe);
  const DWORD shows = ES_READONLY | ES_MULTILINE;
  EXPECT_TRUE(cut(faultsOf(reason, room, 3, u"Edit", shows | ES_AUTOHSCROLL)));
  EXPECT_FALSE(cut(faultsOf(reason, room, 3, u"Edit", shows)));  // wraps
  EXPECT_FALSE(cut(faultsOf(reason, room, 3, u"Edit", shows | ES_AUTOHSCROLL | WS_HSCROLL)));
  EXPECT_FALSE(cut(faultsOf(reason, room, 1, u"Edit", ES_AUTOHSCROLL)));  // the user's own typing scrolls
  // Lines below its bottom are cut unless it scrolls up and down.
  const std::u16string reasons = u"Tray 3\r\n- Not Installed\r\n\r\nTray 4\r\n- Not Installed";
  EXPECT_TRUE(cut(faultsOf(reasons, 300, 4, u"Edit", shows | ES_AUTOHSCROLL)));
  EXPECT_FALSE(cut(faultsOf(reasons, 300, 6, u"Edit", shows | ES_AUTOHSCROLL)));
  EXPECT_FALSE(cut(faultsOf(reasons, 300, 4, u"Edit", shows | ES_AUTOHSCROLL | WS_VSCROLL)));
}

// A report list cuts a cell that is wider than its column with "...";
// columns fitted to their texts show every cell whole.
TEST(LayoutCheck, AListCellWiderThanItsColumnIsCutUntilTheColumnsFitTheirTexts) {
  InitCommonControls();
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr, nullptr,
                               nullptr);
  HWND list = CreateWindowExW(0, u"SysListView32", u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 10, 300, 100, frame,
                              nullptr, nullptr, nullptr);
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 50;
    column.pszText = const_cast<char16_t*>(i == 0 ? u"Setting" : u"Value");
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<char16_t*>(u"Duplex (Sample Printer)");
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  item.iSubItem = 1;
  item.pszText = const_cast<char16_t*>(u"1-Sided");
  SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  const std::vector<std::string> before = LayoutCheck({}).faults(frame);
  ASSERT_EQ(1u, startingWith(before, "cut").size());
  EXPECT_NE(std::string::npos, before.front().find("shows \"Duplex (Sample Printer)\"")) << before.front();
  for (int i = 0; i < 2; ++i) SendMessageW(list, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
  EXPECT_GT(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), widthOf(list, u"Duplex (Sample Printer)"));
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_EQ(client.right - SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0))
      << "the last column fills the rest of the list";
  EXPECT_TRUE(startingWith(LayoutCheck({}).faults(frame), "cut").empty());
  DestroyWindow(frame);
}

// A dialog says something: one whose only text is on its buttons is empty.
// A Japanese sentence takes no blank between its characters, round a name
// put in it as anywhere; beside Latin letters, digits and marks it may, and
// so may a name of two words.
TEST(LayoutCheck, ABlankInsideJapaneseTextIsTold) {
  const struct {
    const char16_t* text;
    bool told;
  } cases[] = {{u"透かしの種類 は選べません：", true},
               {u"- 透かし が オフ", true},
               {u"次の設定のため、ウォーターマークの種類は選べません：", false},
               {u"カスタマイズ: 出荷時のまま", false},
               {u"太字 斜体", false},
               {u"封筒 C5 (162 x 229 mm)", false},
               {u"Confidential", false}};
  for (const auto& c : cases) {
    HWND frame = CreateWindowExW(0, u"Static", u"Why", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    CreateWindowExW(0, u"Edit", c.text, WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 10, 10, 380, 100, frame,
                    nullptr, nullptr, nullptr);
    bool told = false;
    for (const std::string& fault : LayoutCheck({}).faults(frame)) told = told || fault.rfind("blank: ", 0) == 0;
    EXPECT_EQ(c.told, told) << tesnav::utf8FromUtf16(c.text);
    DestroyWindow(frame);
  }
}

TEST(LayoutCheck, AWindowThatShowsNoTextButItsButtonsIsEmpty) {
  for (const std::u16string& shown : {std::u16string(), std::u16string(u"Tray 3 cannot be chosen while:")}) {
    HWND frame = CreateWindowExW(0, u"Static", u"Why", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    CreateWindowExW(0, u"Edit", shown.c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 10, 10, 380, 100,
                    frame, nullptr, nullptr, nullptr);
    CreateWindowExW(0, u"Button", u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 160, 150, 72, 22, frame,
                    reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    bool empty = false;
    for (const std::string& fault : LayoutCheck({}).faults(frame)) empty = empty || fault.rfind("empty: ", 0) == 0;
    EXPECT_EQ(shown.empty(), empty);
    DestroyWindow(frame);
  }
}

// A caption and its field are enabled and disabled together: a drop-down
// list with images shows its state through its inner combo box.
TEST(LayoutCheck, ACaptionIsGreyExactlyWhileItsFieldIs) {
  InitCommonControls();
  for (int captionOn : {0, 1})
    for (int fieldOn : {0, 1}) {
      HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                   nullptr, nullptr);
      HWND caption = CreateWindowExW(0, u"Static", u"&Staple", WS_CHILD | WS_VISIBLE, 10, 10, 150, 14, frame,
                                     nullptr, nullptr, nullptr);
      HWND field = CreateWindowExW(0, WC_COMBOBOXEXW, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 26, 150,
                                   100, frame, nullptr, nullptr, nullptr);
      EnableWindow(caption, captionOn);
      EnableWindow(reinterpret_cast<HWND>(SendMessageW(field, CBEM_GETCOMBOCONTROL, 0, 0)), fieldOn);
      bool told = false;
      for (const std::string& fault : LayoutCheck({}).faults(frame))
        told = told || fault.find("caption over a") != std::string::npos;
      EXPECT_EQ(captionOn != fieldOn, told) << captionOn << fieldOn;
      DestroyWindow(frame);
    }
}

// A balloon hidden now beside a field that shows is placed for when it
// shows: left of a field at the page's edge it would leave the page.
TEST(LayoutCheck, AHiddenBalloonBesideAShownFieldMustFitItsPage) {
  for (int fieldX : {10, 28}) {
    HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                 nullptr);
    CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, fieldX, 20, 150, 22, frame, nullptr, nullptr,
                    nullptr);
    CreateWindowExW(0, u"Button", u"Job Name (why?)", WS_CHILD | BS_OWNERDRAW, fieldX - 18, 22, 17, 17, frame,
                    nullptr, nullptr, nullptr);
    bool told = false;
    for (const std::string& fault : LayoutCheck({}).faults(frame))
      told = told || fault.find("would leave its page when it shows") != std::string::npos;
    EXPECT_EQ(fieldX < 18, told) << fieldX;
    DestroyWindow(frame);
  }
}

}  // namespace
