// Text and number fields on a headless screen: what typing keeps, what a
// check refuses, and what reaches the owner.
#include <gtest/gtest.h>

#include "Command.h"
#include "ControlIdPool.h"
#include "Coordinator.h"
#include "EditBoxComponent.h"
#include "MessagePredicate.h"
#include "ValueEditBoxComponent.h"
#include "tesnav/CodePage.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// Drives text and number edit boxes with simulated keys and window messages, and checks the text
// they keep, the beeps they cause, what validate answers and how often the owner is told. The
// screen's window procedure forwards to the box in g_field, which place sets to the box made last,
// so a test works with one box at a time. The edit and number helpers create a box, show it
// through place and give it the focus, which is where typed keys go.
ScreenComponent* g_field = nullptr;
LRESULT CALLBACK screenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (g_field && g_field->onCommand(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

// An owner that only counts what it hears.
class CountingOwner : public Coordinator {
 public:
  CountingOwner() : Coordinator(u"owner", nullptr, nullptr) {}
  void update() override {}
  void onNotify(int32_t, void*) override { ++notified; }
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"CountingOwner"; }
  int notified = 0;
};

class Fields : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW screenClass{};
    screenClass.lpfnWndProc = screenProc;
    screenClass.lpszClassName = u"FieldScreen";
    RegisterClassW(&screenClass);
    screen_ = CreateWindowExW(0, u"FieldScreen", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  }
  void TearDown() override {
    g_field = nullptr;
    DestroyWindow(screen_);
    // The code page belongs to the thread and outlives the fixture. Without this the test that
    // sets 932 would leave later tests measuring lengths in that page's bytes.
    tesnav::setThreadCodePage(1252);
  }
  std::shared_ptr<EditBoxComponent> edit(bool mask = false) {
    auto box = EditBoxComponent::create(u"jobname", {10, 10, 100, 14, 0}, screen_, owner_, pool_, nullptr, mask);
    return place(box);
  }
  std::shared_ptr<ValueEditBoxComponent> number(int32_t minimum, int32_t maximum, int32_t decimals) {
    auto box = ValueEditBoxComponent::create(u"copies", {10, 10, 60, 14, 0}, screen_, owner_, pool_, nullptr);
    box->setRange(minimum, maximum, decimals);
    return place(box);
  }
  template <class Box>
  std::shared_ptr<Box> place(std::shared_ptr<Box> box) {
    // The screen has to know the box before it is shown and focused, because the edit window's
    // notifications arrive at the screen and get only default handling while g_field is unset.
    g_field = box.get();
    box->updateText();
    SetFocus(box->getHwnd());
    return box;
  }
  // Returns the growth of a running counter, so beeps from earlier cases or tests do not matter.
  int beepsDuring(const std::u16string& keys) {
    const int before = tesnav::ui::beepCount();
    tesnav::ui::type(keys);
    return tesnav::ui::beepCount() - before;
  }
  int caret(const std::shared_ptr<EditBoxComponent>& box) {
    DWORD start = 0;
    // EM_GETSEL writes the start of the selection through wParam. With nothing selected, start and
    // end are equal and both are the caret position.
    SendMessageW(box->getHwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return static_cast<int>(start);
  }

  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<CountingOwner> owner_ = std::make_shared<CountingOwner>();
};

TEST_F(Fields, CharacterTypesKeepWhatTheyAccept) {
  struct Case {
    const char16_t* spec;
    const char16_t* typed;
    const char16_t* kept;
    int beeps;
  };
  // Each refused character beeps once: under alphabet, ab1-Z loses the 1 and the hyphen, which
  // gives abZ and 2 beeps. The part after the first semicolon adds characters by code, so 0x2D
  // lets the hyphen through alphanumeric. The part after the second semicolon takes characters
  // away, so the same code removes the hyphen under nocheck. An unknown type name filters nothing.
  const Case cases[] = {
      {u"numeric", u"12a3", u"123", 1},
      {u"alphabet", u"ab1-Z", u"abZ", 2},
      {u"alphanumeric;0x2D", u"a-b_1", u"a-b1", 1},
      {u"nocheck;;0x2D", u"a-b_1", u"ab_1", 1},
      {u"numeric;0x41,41", u"A41B", u"A41", 1},
      {u"printableascii", u"ab\u00e9c", u"abc", 1},
      {u"validpjl", u"a\"b\u00e9", u"ab\u00e9", 1},
      {u"whatever", u"a\"\u00e9", u"a\"\u00e9", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spec, c.spec + std::char_traits<char16_t>::length(c.spec)));
    auto box = edit();
    box->setLengthRange(0, 20);
    box->setCharType(c.spec);
    // The owner is shared by all the cases, so its count starts again for each one.
    owner_->notified = 0;
    EXPECT_EQ(c.beeps, beepsDuring(c.typed));
    EXPECT_EQ(c.kept, box->getText());
    // A refused key is reported to the owner as well: 12a3 keeps three characters but gives 4
    // notifications.
    EXPECT_EQ(static_cast<int>(std::char_traits<char16_t>::length(c.typed)), owner_->notified);
  }
}

TEST_F(Fields, PjlTextKeepsTabsButNoOtherControls) {
  auto box = edit();
  box->setLengthRange(0, 20);
  box->setCharType(u"validpjl");
  std::u16string text = u"a\tb\u0001c\"";
  // The text is filtered in place, and the answer is true even though two characters, U+0001 and
  // the quote, were dropped.
  EXPECT_TRUE(box->filterText(text));
  EXPECT_EQ(u"a\tbc", text);
}

TEST_F(Fields, ARefusedKeyLeavesTheCaretAfterTheLastKeptCharacter) {
  auto box = edit();
  box->setLengthRange(0, 10);
  box->setCharType(u"numeric");
  // The a is refused while the caret stands at 2. The caret has to stay there for the 3 to land at
  // the end and leave it at 3.
  tesnav::ui::type(u"12a3");
  EXPECT_EQ(u"123", box->getText());
  EXPECT_EQ(3, caret(box));
}

TEST_F(Fields, AMalformedCharacterTypeKeepsThePreviousFilter) {
  auto box = edit();
  box->setLengthRange(0, 10);
  box->setCharType(u"numeric;0x41");
  // Four parts or an empty text do not make a character type. The box keeps the numeric filter
  // together with its extra character 0x41, so the A typed below is accepted and the b is refused.
  for (const char16_t* bad : {u"a;b;c;d", u""}) box->setCharType(bad);
  EXPECT_EQ(u"numeric", box->charType());
  tesnav::ui::type(u"1Ab");
  EXPECT_EQ(u"1A", box->getText());
}

TEST_F(Fields, TheMaximumCountsBytesOfTheAnsiCodePage) {
  ASSERT_TRUE(tesnav::setThreadCodePage(932));
  auto box = edit();
  box->setLengthRange(0, 5);
  // Each of these characters takes two bytes in code page 932. Two of them use 4 of the 5 bytes,
  // and a third would need 6, so it is refused.
  tesnav::ui::type(u"\u3042\u3044\u3046");
  EXPECT_EQ(u"\u3042\u3044", box->getText());
}

TEST_F(Fields, ProgramTextIsNotTheUsersAndIsReadBackWhole) {
  auto box = edit();
  box->setLengthRange(0, 2048);
  owner_->notified = 0;
  const std::u16string longText(700, u'x');
  box->setText(longText);
  EXPECT_EQ(longText, box->getText());
  box->setText(longText);
  EXPECT_EQ(0, owner_->notified);
}

TEST_F(Fields, ValidateRefusesLengthsOutOfRangeAndNgWords) {
  struct Case {
    const char16_t* text;
    bool required;
    bool disabled;
    int answer;
  };
  // An answer of 0 accepts the text and 1 refuses it. An empty optional field passes despite the
  // minimum of 3, but two characters fail even when the field is optional. Disabling the box lifts
  // the length check, so ab passes, but not the word check, so guest still fails.
  const Case cases[] = {
      {u"", false, false, 0},       {u"", true, false, 1},      {u"ab", false, false, 1},  {u"abc", true, false, 0},
      {u"abcdefg", true, false, 1}, {u"guest", true, false, 1}, {u"guest", true, true, 1}, {u"ab", true, true, 0},
  };
  for (const Case& c : cases) {
    auto box = edit();
    box->setLengthRange(3, 10);
    box->setText(c.text);
    // The text is set while up to 10 characters are allowed and the range is narrowed afterwards,
    // so validate finds the seven characters of abcdefg in a box that now allows 6.
    box->setLengthRange(3, 6);
    box->setRequired(c.required);
    box->setNgWords({u"guest"});
    if (c.disabled) box->setDisabled();
    EXPECT_EQ(c.answer, box->validate()) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
}

TEST_F(Fields, HandlersAddedBeforeTheFirstShowHearTheBox) {
  int pressed = 0;
  auto alive = std::make_shared<int>(0);
  auto count = bindCommand(std::make_shared<TargetCommand>([&pressed](const AnyRef&) { ++pressed; }), alive);
  std::shared_ptr<EditBoxComponent> boxes[] = {
      EditBoxComponent::create(u"jobname", {10, 10, 100, 14, 0}, screen_, owner_, pool_, nullptr, false),
      ValueEditBoxComponent::create(u"copies", {10, 30, 60, 14, 0}, screen_, owner_, pool_, nullptr)};
  for (const auto& box : boxes) {
    box->addMessageHandler(MessagePredicates::isReturnKeyDown, count);
    // Moves g_field and the focus to this round's box, so the return key below reaches this box's
    // handler.
    place(box);
    pressed = 0;
    tesnav::ui::key(VK_RETURN);
    EXPECT_EQ(1, pressed) << (box == boxes[0] ? "text field" : "number field");
  }
}

TEST_F(Fields, AMaskedBoxShowsStars) {
  auto box = edit(true);
  box->setLengthRange(0, 10);
  tesnav::ui::type(u"secret");
  EXPECT_EQ(u"secret", box->getText());
  // The mask affects only what is displayed: the window reports a star as its password character
  // while getText returns the typed text.
  EXPECT_EQ(u'*', SendMessageW(box->getHwnd(), EM_GETPASSWORDCHAR, 0, 0));
}

TEST_F(Fields, NumberLengthsFollowTheLimits) {
  struct Case {
    int32_t minimum, maximum, decimals;
    uint32_t shortest, longest;
  };
  // The lengths count the sign, the point and the decimals. For -585 to 585 with one decimal the
  // shortest text is like 0.0, 3 characters, and the longest is -58.5, 5 characters. With two
  // decimals, -50000 gives -500.00, 7 characters.
  const Case cases[] = {{0, 100, 0, 1, 3}, {-585, 585, 1, 3, 5}, {6, 300, 0, 1, 3}, {-50000, 50000, 2, 4, 7}};
  for (const Case& c : cases) {
    auto box = number(c.minimum, c.maximum, c.decimals);
    EXPECT_EQ(c.shortest, box->minimumLength()) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(c.longest, box->maximumLength()) << c.minimum << ".." << c.maximum;
  }
}

TEST_F(Fields, NumberFilterKeepsWhatANumberInRangeCanBe) {
  struct Case {
    int32_t minimum, maximum, decimals;
    const char16_t* text;
    const char16_t* kept;
    bool complete;
    int beeps;
  };
  // The filter answers whether the kept text is a finished number: with two decimals 7 and -0.5
  // are unfinished and -0.50 is finished. Each dropped character beeps once, so 007 beeps twice,
  // while the zero inserted before a leading point is silent. A minus sign stays only at the front
  // and only when the minimum is negative. A lone 0 is dropped when the range excludes it.
  const Case cases[] = {
      {-414, 414, 2, u"-.5", u"-0.5", false, 0},
      {-414, 414, 2, u"-0.50", u"-0.50", true, 0},
      {-414, 414, 2, u"007", u"7", false, 2},
      {-414, 414, 2, u"1.234", u"1.23", true, 1},
      {-414, 414, 2, u"5x", u"5", false, 1},
      {6, 300, 0, u"0", u"", false, 1},
      {-180, 180, 0, u"1-2", u"12", true, 1},
      {-180, 180, 0, u"0", u"0", true, 0},
      {1, 99, 0, u"-5", u"5", true, 1},
      // limits whose product leaves 32 bits: zero is still inside
      {-50000, 50000, 0, u"0", u"0", true, 0},
      {50000, 90000, 0, u"0", u"", false, 1},
  };
  for (const Case& c : cases) {
    auto box = number(c.minimum, c.maximum, c.decimals);
    std::u16string text = c.text;
    const int before = tesnav::ui::beepCount();
    EXPECT_EQ(c.complete, box->filterText(text)) << box->minimum() << " " << c.kept;
    EXPECT_EQ(c.kept, text);
    EXPECT_EQ(c.beeps, tesnav::ui::beepCount() - before) << c.kept;
  }
}

TEST_F(Fields, TypedNumbersAreClampedAndCommitted) {
  auto box = number(6, 300, 0);
  box->setValue(10);
  // Selects the whole text so that the 5 replaces the 10 instead of joining it.
  SendMessageW(box->getHwnd(), EM_SETSEL, 0, -1);
  owner_->notified = 0;
  tesnav::ui::type(u"5");
  EXPECT_EQ(1, box->validate());  // below the minimum: perhaps on the way to a valid value
  tesnav::ui::type(u"0");
  EXPECT_EQ(0, box->validate());
  // The text would become 500, above the maximum, so the box replaces it with 300. Emptying the
  // window further down puts in the minimum, 6, in the same immediate way.
  tesnav::ui::type(u"0");
  EXPECT_EQ(u"300", box->getText());
  EXPECT_EQ(0, box->validate());
  EXPECT_GE(owner_->notified, 2);
  SetWindowTextW(box->getHwnd(), u"");
  EXPECT_EQ(u"6", box->getText());
  EXPECT_EQ(6, box->getValue());
}

TEST_F(Fields, AnEmptyNumberWithDecimalsWaitsForTheFocusToLeave) {
  auto box = number(10, 500, 1);
  box->setValue(72);
  EXPECT_EQ(u"7.2", box->getText());
  SetWindowTextW(box->getHwnd(), u"");
  EXPECT_EQ(u"", box->getText());
  EXPECT_EQ(1, box->validate());
  // An edit window reports the loss of focus to its parent, with the control id in the low word
  // and the code in the high word. Only then is the empty text replaced by the minimum: 10 with
  // one decimal is 1.0.
  SendMessageW(screen_, WM_COMMAND, MAKEWPARAM(box->getControlId(), EN_KILLFOCUS),
               reinterpret_cast<LPARAM>(box->getHwnd()));
  EXPECT_EQ(u"1.0", box->getText());
  EXPECT_EQ(0, box->validate());
}

}  // namespace
