// The screen input checker: what counts as bad, where the focus goes, the
// warning text and how often a warning is shown.
#include <gtest/gtest.h>

#include "FakeCapsDB.h"
#include "InputChecker.h"
#include "tesnav/MessageBoxLog.h"
#include "windows.h"

namespace {

// A scripted control: checkInput returns a fixed code, and setFocus only counts its calls. In the
// tests 0 is a good input, 1 leads to the "invalid" warning and 2 to the "different" one.
struct Input : CheckedInput {
  std::u16string name;
  int32_t code;
  // Not owned. The counter lives in the test and must outlast the checker; inputs may share one.
  int* focusCount;
  Input(std::u16string n, int32_t c, int* focus) : name(std::move(n)), code(c), focusCount(focus) {}
  std::u16string getName() const override { return name; }
  void setFocus() override { ++*focusCount; }
  int32_t checkInput() override { return code; }
};

struct Validator : InputValidator {
  bool valid;
  explicit Validator(bool v) : valid(v) {}
  std::u16string getName() const override { return u"shortcut"; }
  bool isValid() override { return valid; }
};

class Checks : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::msgbox::reset();
    // "ab" has 2 units, below the lower bound of 3, so this item is bad. The next two hold the
    // same text and bounds but must not be reported.
    caps_.items[u"short"] = {u"string", u"ab", u"", 0, 3, 8, true};
    caps_.items[u"unchecked"] = {u"string", u"ab", u"", 0, 3, 8, false};
    caps_.items[u"disabled"] = {u"string", u"ab", u"", 1, 3, 8, true};
    // Five characters outside the basic plane take two units each: 10 against an upper bound of 9.
    // Counted as characters, 5 would pass.
    caps_.items[u"long"] = {u"string", u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", u"", 0, 1, 9, true};
  }
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
};

TEST_F(Checks, BadInputsAreListedInOrderAndTheFirstTakesTheFocus) {
  auto checker = InputChecker::create(nullptr, &meta_);
  int firstFocus = 0, secondFocus = 0;
  checker->addComponent(std::make_shared<Input>(u"good", 0, &firstFocus));
  checker->addComponent(std::make_shared<Input>(u"mail", 1, &firstFocus));
  // Had this good input replaced the first "mail", the mail warning and its focus would be gone.
  checker->addComponent(std::make_shared<Input>(u"mail", 0, &secondFocus));  // a name counts once
  checker->addComponent(std::make_shared<Input>(u"password", 2, &secondFocus));
  for (const char16_t* item : {u"short", u"unchecked", u"disabled", u"long", u"nosuchitem"}) checker->addItemName(item);
  checker->addValidator(std::make_shared<Validator>(false));
  // With false the inputs are judged and the focus moves, but no box opens.
  EXPECT_FALSE(checker->check(false));
  EXPECT_EQ(1, firstFocus);
  EXPECT_EQ(0, secondFocus);
  EXPECT_TRUE(tesnav::msgbox::records().empty());

  tesnav::msgbox::scriptReplies({IDOK});
  EXPECT_FALSE(checker->check(true));
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(1u, boxes.size());
  // No wordings: each key stands for itself; "long" is 10 code units.
  EXPECT_EQ(
      u"warning_invalid_mail\nwarning_different_password\nwarning_invalid_short\n"
      u"warning_invalid_long\nwarning_invalid_shortcut\n",
      boxes[0].text);
  EXPECT_EQ(UINT(MB_ICONEXCLAMATION), boxes[0].flags);
}

TEST_F(Checks, AWarningRightAfterTheLastIsHeldBack) {
  auto checker = InputChecker::create(nullptr, &meta_);
  checker->addItemName(u"short");
  // Two replies for three checks: the middle one must not open a box, yet it still returns false.
  tesnav::msgbox::scriptReplies({IDOK, IDOK});
  EXPECT_FALSE(checker->check(true));
  EXPECT_FALSE(checker->check(true));
  EXPECT_EQ(1u, tesnav::msgbox::records().size());
  // Waits 50 ms past the pause, so that the next warning is due again.
  Sleep(InputChecker::kWarningPauseMs + 50);
  EXPECT_FALSE(checker->check(true));
  EXPECT_EQ(2u, tesnav::msgbox::records().size());
}

TEST_F(Checks, NothingRegisteredIsValid) {
  EXPECT_TRUE(InputChecker::create(nullptr, &meta_)->check(true));
  EXPECT_TRUE(tesnav::msgbox::records().empty());
}

}  // namespace
