/*
 * Runs CenteringMessageBoxW against scripted message boxes and checks where each box stands and
 * which caption it gets. A whileModal callback records the box's rectangle while it is open, and a
 * scripted reply then closes it. The hook and window counts must be back at zero afterwards, since
 * an entry left behind would carry over to later boxes.
 */
#include <gtest/gtest.h>

#include "CenteringMessageBox.h"
#include "tesnav/CodePage.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Windows.h"

namespace {

TEST(CenteringMessageBox, BoxIsCentredOnItsOwnerAndTheTablesEmptyAfterwards) {
  tesnav::msgbox::setBoxSize(300, 150);
  HWND owner =
      CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  RECT seen{};
  tesnav::ui::whileModal([&](HWND box) {
    seen = tesnav::ui::windowRect(box);
    // Hook gone at WM_NCCREATE, subclass gone at WM_INITDIALOG.
    EXPECT_EQ(0u, MessageBoxHookCount());
    EXPECT_EQ(0u, CenteredWindowCount());
    return false;  // the scripted reply answers
  });
  tesnav::msgbox::scriptReplies({IDOK, IDOK});
  EXPECT_EQ(IDOK, CenteringMessageBoxW(owner, u"text", u"caption", MB_OK));
  // Owner 800 x 600 at the origin, box 300 x 150: (800 - 300) / 2 = 250 and (600 - 150) / 2 = 225.
  EXPECT_EQ(250, seen.left);
  EXPECT_EQ(225, seen.top);
  EXPECT_EQ(0u, MessageBoxHookCount());
  EXPECT_EQ(0u, CenteredWindowCount());
  // A second box on the same thread runs the same cycle.
  seen = RECT{};
  EXPECT_EQ(IDOK, CenteringMessageBoxW(owner, u"again", u"caption", MB_OK));
  EXPECT_EQ(250, seen.left);
  // The callback captures seen by reference, so it must be removed before the test returns.
  tesnav::ui::clearModalScripts();
  DestroyWindow(owner);
}

TEST(CenteringMessageBox, OddNegativeSumsTruncateTowardZeroAndNoOwnerMeansNoMove) {
  tesnav::ui::setDesktopSize(1000, 800);
  tesnav::msgbox::setBoxSize(300, 150);
  // Owner from (-3, 0) to (300, 151): x = (-300 - 3 + 300) / 2 = -1, y = (-150 + 151) / 2 = 0.
  HWND owner =
      CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, -3, 0, 303, 151, nullptr, nullptr, nullptr, nullptr);
  RECT seen{};
  tesnav::ui::whileModal([&](HWND box) {
    seen = tesnav::ui::windowRect(box);
    return false;
  });
  tesnav::msgbox::scriptReplies({IDOK, IDOK});
  CenteringMessageBoxW(owner, u"t", u"c", MB_OK);
  // -3 / 2 truncates to -1; rounding down, as an arithmetic shift does, would give -2.
  EXPECT_EQ(-1, seen.left);
  EXPECT_EQ(0, seen.top);
  CenteringMessageBoxW(nullptr, u"t", u"c", MB_OK);
  // On the 1000 x 800 desktop: (1000 - 300) / 2 = 350 and (800 - 150) / 2 = 325.
  EXPECT_EQ(350, seen.left);  // centred on the desktop by the system, not moved
  EXPECT_EQ(325, seen.top);
  EXPECT_EQ(0u, MessageBoxHookCount());
  EXPECT_EQ(0u, CenteredWindowCount());
  tesnav::ui::clearModalScripts();
  DestroyWindow(owner);
}

TEST(CenteringMessageBox, CaptionGoesThroughTheThreadCodePage) {
  // Clears earlier records, so that the single record read below belongs to this box.
  tesnav::msgbox::reset();
  tesnav::msgbox::scriptReplies({IDOK});
  CenteringMessageBoxW(nullptr, u"x", u"caf\u00e9 \u65e5", MB_OK);
  ASSERT_EQ(1u, tesnav::msgbox::records().size());
  // The character without a form in the code page turns into "?", while the accented one survives.
  // The test sets no code page itself, so it relies on the thread having one such as 1252.
  EXPECT_EQ(u"caf\u00e9 ?", tesnav::msgbox::records()[0].caption);
}

}  // namespace
