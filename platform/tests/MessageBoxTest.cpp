/*
 * Checks what message boxes record, answer and look like while they are open. An answer can come
 * from a scripted list, from a callback that works on the open box, from the environment or from
 * the default button. MessageBoxW returns only when the box is answered, so scripts and callbacks
 * are set before the call. Most of this state is global: tests reset the box log at the start and
 * undo the modes, handlers and environment values they change.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tesnav/MessageBoxLog.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

TEST(MessageBox, RecordsTextCaptionAndFlagsAndAnswersOk) {
  tesnav::msgbox::reset();
  // In strict mode a box without a prepared answer is reported as a failure, so even a plain OK
  // box gets a script.
  tesnav::msgbox::scriptReplies({IDOK});
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, u"path\n\nbad", u"JSON Syntax Error", MB_ICONWARNING | MB_TOPMOST));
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
  // Replies are used up in order, by the wide and the narrow function alike.
  tesnav::msgbox::scriptReplies({IDNO, IDCANCEL});
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"a", u"c", MB_YESNO));
  EXPECT_EQ(IDCANCEL, MessageBoxA(nullptr, "b", "c", MB_OKCANCEL));
  // Outside the strict mode (processes tests start) a box answers its default button.
  tesnav::ui::setStrict(false);
  EXPECT_EQ(IDYES, MessageBoxW(nullptr, u"c", u"c", MB_YESNO));
  // MB_DEFBUTTON2 moves the default from Yes to No.
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"d", u"c", MB_YESNO | MB_DEFBUTTON2));
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, nullptr, nullptr, MB_OK));
  tesnav::ui::setStrict(true);
  auto boxes = tesnav::msgbox::records();
  // The two scripted boxes and the three default ones are all recorded. Entry 1 came in through
  // the narrow function and is kept as wide text; in entry 4 the null text reads as empty.
  ASSERT_EQ(5u, boxes.size());
  EXPECT_EQ(u"b", boxes[1].text);
  EXPECT_EQ(u"", boxes[4].text);
}

TEST(MessageBox, EnvironmentReplacesTheDefault) {
  tesnav::msgbox::reset();
  tesnav::ui::setStrict(false);
  // 7 is the value of IDNO. It is returned although an MB_OK box has no such button, so the number
  // is not checked against the box's type.
  setenv("TESNAV_MSGBOX_REPLY", "7", 1);
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"x", u"y", MB_OK));
  unsetenv("TESNAV_MSGBOX_REPLY");
  tesnav::ui::setStrict(true);
}

TEST(MessageBox, IsAModalWindowThatDisablesItsOwnerAndIsCentredOnTheDesktop) {
  tesnav::msgbox::reset();
  tesnav::ui::setDesktopSize(800, 600);
  tesnav::msgbox::setBoxSize(300, 150);
  HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
  // The callback also runs for the inner box that it opens itself. The flag makes it act once and
  // return false the second time, which leaves the inner box to the scripted IDOK.
  bool seen = false;
  tesnav::msgbox::scriptReplies({IDOK});  // the inner box's answer
  tesnav::ui::whileModal([&](HWND box) {
    if (seen) return false;
    seen = true;
    EXPECT_EQ(u"#32770", tesnav::ui::className(box));
    EXPECT_EQ(u"Question", tesnav::ui::text(box));
    EXPECT_EQ(owner, GetParent(box));
    EXPECT_FALSE(IsWindowEnabled(owner));
    const RECT r = tesnav::ui::windowRect(box);
    // Centred on the desktop, not on the owner: (800 - 300) / 2 = 250 and (600 - 150) / 2 = 225.
    EXPECT_EQ(250, r.left);
    EXPECT_EQ(225, r.top);
    EXPECT_TRUE(tesnav::ui::find(box, {u"Static", u"Save?", -1}));
    // A box inside a box: a nested loop of its own.
    EXPECT_EQ(IDOK, MessageBoxW(box, u"inner", u"Inner", MB_OK));
    EXPECT_TRUE(tesnav::ui::click(GetDlgItem(box, IDNO)));
    return true;
  });
  EXPECT_EQ(IDNO, MessageBoxW(owner, u"Save?", u"Question", MB_YESNO | MB_ICONQUESTION));
  // Without this check the test could pass although the callback never ran.
  EXPECT_TRUE(seen);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // A box is recorded when it opens, not when it closes: the outer one is entry 0 although it was
  // answered last.
  ASSERT_EQ(2u, tesnav::msgbox::records().size());
  EXPECT_EQ(u"Inner", tesnav::msgbox::records()[1].caption);
  EXPECT_EQ(IDNO, tesnav::msgbox::records()[0].reply);
  // The callback refers to local variables of this test and must not outlive them.
  tesnav::ui::clearModalScripts();
  DestroyWindow(owner);
}

TEST(MessageBox, EscapeAnswersCancelOrOkAndCannotEscapeYesNo) {
  tesnav::msgbox::reset();
  struct Case {
    UINT type;
    int reply;
  };
  for (const Case& c : {Case{MB_OKCANCEL, IDCANCEL}, Case{MB_OK, IDOK}, Case{MB_YESNO, IDYES}}) {
    // Esc leaves a Yes/No box open: then the scripted reply answers it.
    if (c.type == MB_YESNO) tesnav::msgbox::scriptReplies({IDYES});
    tesnav::ui::whileModal([](HWND) {
      tesnav::ui::key(VK_ESCAPE);
      // Drops the callback after one use, so Escape is pressed once for each box.
      tesnav::ui::clearModalScripts();
      return true;
    });
    EXPECT_EQ(c.reply, MessageBoxW(nullptr, u"t", u"c", c.type)) << c.type;
  }
}

TEST(MessageBox, ItsButtonsReadInTheUsersInterfaceLanguage) {
  tesnav::msgbox::reset();
  const char* before = std::getenv("TESNAV_LCID");
  // Copied because setenv may make the pointer from getenv invalid. Afterwards the pointer serves
  // only to tell an unset variable from an empty one.
  const std::string kept = before ? before : "";
  struct Case {
    const char* lcid;
    std::vector<std::u16string> texts;
  };
  const Case cases[] = {{"0x0409", {u"&Yes", u"&No", u"Cancel"}},
                        {"0x0411", {u"\u306F\u3044(&Y)", u"\u3044\u3044\u3048(&N)", u"\u30AD\u30E3\u30F3\u30BB\u30EB"}}};
  for (const Case& c : cases) {
    setenv("TESNAV_LCID", c.lcid, 1);
    std::vector<std::u16string> shown;
    tesnav::ui::whileModal([&](HWND box) {
      // The ids are asked in the same order as the expected texts are listed: Yes, No, Cancel.
      for (int id : {IDYES, IDNO, IDCANCEL}) shown.push_back(tesnav::ui::text(GetDlgItem(box, id)));
      tesnav::ui::clearModalScripts();
      tesnav::ui::click(GetDlgItem(box, IDCANCEL));
      return true;
    });
    EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, u"t", u"c", MB_YESNOCANCEL)) << c.lcid;
    EXPECT_EQ(c.texts, shown) << c.lcid;
  }
  if (before)
    setenv("TESNAV_LCID", kept.c_str(), 1);
  else
    unsetenv("TESNAV_LCID");
}

std::vector<UINT> g_boxMessages;
HHOOK g_boxHook;
// A WH_CALLWNDPROCRET hook runs after the window procedure has handled the message. It sees every
// window of the thread, so only the two messages of interest are kept.
LRESULT CALLBACK boxHook(int code, WPARAM w, LPARAM l) {
  auto* cwp = reinterpret_cast<CWPRETSTRUCT*>(l);
  if (cwp->message == WM_NCCREATE || cwp->message == WM_INITDIALOG) g_boxMessages.push_back(cwp->message);
  return CallNextHookEx(g_boxHook, code, w, l);
}

TEST(MessageBox, HookSeesTheBoxCreatedAndInitialisedAndStrictModeReportsUnexpectedBoxes) {
  tesnav::msgbox::reset();
  g_boxHook = SetWindowsHookExW(WH_CALLWNDPROCRET, boxHook, nullptr, GetCurrentThreadId());
  std::vector<std::string> failures;
  // Takes the report that would otherwise count against this test. The box is still answered with
  // its default, IDOK.
  tesnav::ui::setFailureHandler([&](const std::string& f) { failures.push_back(f); });
  EXPECT_EQ(IDOK, MessageBoxA(nullptr, "x", "Unexpected", MB_OK));
  // Removed before the assertions, because a failing ASSERT leaves the test at once and the hook
  // would stay.
  UnhookWindowsHookEx(g_boxHook);
  ASSERT_GE(g_boxMessages.size(), 2u);
  // Only the ends of the list are compared, since creating the box's controls can add messages
  // between them.
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), g_boxMessages.front());
  EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), g_boxMessages.back());
  ASSERT_EQ(1u, failures.size());
  EXPECT_NE(std::string::npos, failures[0].find("Unexpected"));
  // The handler refers to the local vector, so it is taken away before the test ends.
  tesnav::ui::setFailureHandler(nullptr);
}

}  // namespace

namespace {

TEST(MessageBox, ALongTextWrapsAndTheBoxGrowsToHoldItStillCentred) {
  tesnav::msgbox::reset();
  tesnav::ui::setDesktopSize(800, 600);
  tesnav::msgbox::setBoxSize(300, 150);
  std::u16string text;
  // 40 times five characters give 200, too many for one line in a box 300 wide.
  for (int i = 0; i < 40; ++i) text += u"word ";
  RECT box{};
  // The callback receives the record of the box, from which its rectangle is kept for the checks
  // after the call.
  tesnav::msgbox::expect(IDOK, [&](const tesnav::msgbox::Record& shown) { box = shown.rect; });
  MessageBoxW(nullptr, text.c_str(), u"Long", MB_OK);
  EXPECT_EQ(300, box.right - box.left);
  EXPECT_GT(box.bottom - box.top, 150);
  // The top follows the height the box really got: a height of 200 would put it at (600 - 200) / 2
  // = 200.
  EXPECT_EQ((600 - (box.bottom - box.top)) / 2, box.top);
  // A short text keeps the box's size.
  tesnav::msgbox::expect(IDOK, [&](const tesnav::msgbox::Record& shown) { box = shown.rect; });
  MessageBoxW(nullptr, u"short", u"Short", MB_OK);
  EXPECT_EQ(150, box.bottom - box.top);
}

}  // namespace
