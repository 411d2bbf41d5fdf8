// A password entered twice, and a feature's value shown as text.
#include <gtest/gtest.h>

#include "ConfirmationEditBoxComponent.h"
#include "ControlFixture.h"
#include "StaticComponent.h"
#include "ValueMonitor.h"
#include "tesnav/Windows.h"

namespace {

// Tests a pair of password boxes and, in a second fixture, a monitor that writes a feature's value
// into a static text. The pair is filled by simulated typing, then validate judges both texts and
// setFocus goes to the box that needs attention. The monitor gets its component first and
// refreshes it on onValueChanged. Both fixtures read the result from the windows rather than from
// the objects.
class PasswordPair : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    pair_ = ConfirmationEditBoxComponent::create(u"password", {10, 20, 100, 22, 0}, {10, 60, 100, 22, 0}, screen_, {},
                                                 pool_, &meta_, true);
    root() = pair_.get();
    // Limits the length to 4 to 8 characters. The "12" case relies on this.
    pair_->setLengthRange(4, 8);
    pair_->setRequired(true);
    pair_->updateText();
  }
  void enter(HWND box, const std::u16string& text) {
    SetFocus(box);
    // Selects the whole text so that typing replaces it. The focus is set first because the typing
    // call names no window.
    SendMessageW(box, EM_SETSEL, 0, -1);
    tesnav::ui::type(text);
  }
  HWND first() { return pair_->getHwnd(); }
  HWND second() { return pair_->confirmationBox()->getHwnd(); }
  std::shared_ptr<ConfirmationEditBoxComponent> pair_;
};

TEST_F(PasswordPair, EqualValidTextsPassAMismatchEmptiesTheSecondBox) {
  struct Case {
    const char16_t* first;
    const char16_t* second;
    int answer;
    bool focusFirst;
  } cases[] = {
      {u"1234", u"1234", ConfirmationEditBoxComponent::Valid, false},
      {u"12", u"12", ConfirmationEditBoxComponent::Invalid, true},
      {u"1234", u"1235", ConfirmationEditBoxComponent::Mismatch, false},
  };
  // The cases share one pair, and enter overwrites what the case before left. "12" twice is equal
  // but shorter than 4, so it is Invalid and the focus goes to the first box. "1234" and "1235"
  // are each long enough but differ, so the second box is emptied and gets the focus.
  for (const Case& c : cases) {
    enter(first(), c.first);
    enter(second(), c.second);
    EXPECT_EQ(c.answer, pair_->validate()) << WideToUtf8(c.first) << " / " << WideToUtf8(c.second);
    if (c.answer == ConfirmationEditBoxComponent::Mismatch) {
      EXPECT_EQ(u"", tesnav::ui::text(second()));
    }
    pair_->setFocus();
    EXPECT_EQ(c.focusFirst ? first() : second(), GetFocus());
  }
}

TEST_F(PasswordPair, BothBoxesFollowTheStateAndOnlyTheSecondIsEmptiedOnRestore) {
  EXPECT_NE(first(), second());
  // The second box is found under the pair's name with "_confirmation" added, so the two windows
  // can be told apart.
  EXPECT_EQ(u"password_confirmation", pair_->nameOfWindow(second()));
  EXPECT_EQ(u"password", pair_->nameOfWindow(first()));
  pair_->setDisabled();
  EXPECT_FALSE(IsWindowEnabled(first()));
  EXPECT_FALSE(IsWindowEnabled(second()));
  pair_->setEnabled();
  EXPECT_TRUE(IsWindowEnabled(second()));
  enter(first(), u"5678");
  enter(second(), u"5678");
  // Only the confirmation is emptied; the first text stays and is what getText returns.
  pair_->clear();
  EXPECT_EQ(u"5678", pair_->getText());
  EXPECT_EQ(u"", tesnav::ui::text(second()));
}

TEST_F(PasswordPair, ThePairEndingWithTheFocusInItsSecondBoxIsNotAskedAboutIt) {
  // The second box's window ends with the pair, and the focus it loses is
  // told to the screen, which still hands its messages to the pair.
  HWND boxes[] = {first(), second()};
  SetFocus(second());
  // The root is cleared only after the reset, so the screen still points to the pair while its
  // windows are being destroyed. Clearing it earlier would leave the case untested.
  pair_.reset();
  root() = nullptr;
  for (HWND box : boxes) EXPECT_FALSE(IsWindow(box));
}

class ValueText : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    text_ = StaticComponent::create(u"value", {0, 0, 100, 30, 0}, screen_, pool_, nullptr, StaticComponent::Text, u"",
                                    false);
  }
  std::shared_ptr<StaticComponent> text_;
};

TEST_F(ValueText, ShowsTheCaptionLineAndTheValueAndNeverASecret) {
  caps_.items[u"duplex"] = {u"pickone", u"opentoleft", u"off"};
  caps_.items[u"loginpassword"] = {u"string", u"s3cret", u""};
  text_->updateText();
  // With true the caption stands on a line of its own above the value; the second monitor passes
  // false and shows the value part alone.
  auto monitor = ValueMonitor::create(u"duplex", model_, &meta_, true);
  monitor->setComponent(text_);
  monitor->onValueChanged();
  EXPECT_EQ(u"duplex\r\nopentoleft", tesnav::ui::text(text_->getHwnd())) << "no wordings: the name and the raw value";
  // Emptied past the monitor, so a repeated write of the same value would show up as text.
  SetWindowTextW(text_->getHwnd(), u"");
  monitor->onValueChanged();
  EXPECT_EQ(u"", tesnav::ui::text(text_->getHwnd())) << "an unchanged value is not set again";
  auto secret = ValueMonitor::create(u"loginpassword", model_, &meta_, false);
  secret->setComponent(text_);
  secret->onValueChanged();
  // Eight asterisks stand for a value of six characters, so the mask does not give its length.
  EXPECT_EQ(u"********", tesnav::ui::text(text_->getHwnd()));
}

}  // namespace
