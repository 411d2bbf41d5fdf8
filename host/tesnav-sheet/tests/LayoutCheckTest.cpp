// The walk's rule for wrapped text: a static breaks its lines at blanks and
// between the characters of Japanese text; it is cut when its lines need more
// height than it has, or when a word is wider than its room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutCheck.h"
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

// The faults of a frame holding one wrapped static of the given room.
std::vector<std::string> faultsOf(const std::u16string& text, int width, int lines) {
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr, nullptr,
                               nullptr);
  HWND label = CreateWindowExW(0, u"Static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, width,
                               lines * 13 + 1, frame, nullptr, nullptr, nullptr);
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

}  // namespace
