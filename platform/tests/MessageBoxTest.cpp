#include <gtest/gtest.h>

#include "tesnav/MessageBoxLog.h"
#include "windows.h"

namespace {

TEST(MessageBox, RecordsTextCaptionAndFlagsAndAnswersOk) {
  tesnav::msgbox::reset();
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, u"path\n\nbad", u"JSON Syntax Error",
                              MB_ICONWARNING | MB_TOPMOST));
  auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(u"path\n\nbad", boxes[0].text);
  EXPECT_EQ(u"JSON Syntax Error", boxes[0].caption);
  EXPECT_EQ(MB_ICONWARNING | MB_TOPMOST, boxes[0].flags);
  EXPECT_EQ(nullptr, boxes[0].owner);
  EXPECT_EQ(IDOK, boxes[0].reply);
}

TEST(MessageBox, ScriptedRepliesComeFirstThenTheDefaultButton) {
  tesnav::msgbox::reset();
  tesnav::msgbox::scriptReplies({IDNO, IDCANCEL});
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"a", u"c", MB_YESNO));
  EXPECT_EQ(IDCANCEL, MessageBoxA(nullptr, "b", "c", MB_OKCANCEL));
  EXPECT_EQ(IDYES, MessageBoxW(nullptr, u"c", u"c", MB_YESNO));
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"d", u"c", MB_YESNO | MB_DEFBUTTON2));
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, nullptr, nullptr, MB_OK));
  auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(5u, boxes.size());
  EXPECT_EQ(u"b", boxes[1].text);
  EXPECT_EQ(u"", boxes[4].text);
}

TEST(MessageBox, EnvironmentReplacesTheDefault) {
  tesnav::msgbox::reset();
  setenv("TESNAV_MSGBOX_REPLY", "7", 1);
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"x", u"y", MB_OK));
  unsetenv("TESNAV_MSGBOX_REPLY");
}

}  // namespace
