// A pick-one feature as a radio group driven by its coordinator over a fake
// capabilities database: buttons for the options the item lists, the check
// following the model, a click writing it, each option's own state kept
// while the whole group is disabled, and the step to the next option.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "GuiContainer.h"
#include "PickOneCoordinator.h"
#include "RadioButtonContainer.h"
#include "TwoStateButtonComponent.h"
#include <set>

#include "tesnav/Windows.h"

namespace {

class RadioButtons : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
    caps_.items[u"duplex"].options = {u"off", u"opentoleft", u"opentotop"};
  }
  // The factory's wiring, one button per named option (a name may repeat).
  void build(const std::vector<std::u16string>& buttons) {
    group_ = GuiContainer::create(u"duplex", screen_);
    root() = group_.get();
    coordinator_ = PickOneCoordinator::create(u"duplex", model_, screen_);
    radios_ = RadioButtonContainer::create(u"duplex", {0, 0, 100, 60, 0}, screen_, coordinator_, pool_, nullptr);
    int32_t y = 0;
    for (const auto& option : buttons) radios_->addMember(option, {0, y += 14, 100, 14, 0});
    group_->addChild(radios_);
    coordinator_->setControlAdapter(std::make_shared<RadioButtonAdapter>(radios_));
    coordinator_->setWholeGui(group_);
    group_->updateText();
    model_->notifyUpdate();
  }
  HWND button(size_t index) { return radios_->members().at(index).button->getHwnd(); }
  // Per button: "c" checked, "e" enabled, "d" disabled (greyed), "h" hidden.
  std::string states() {
    std::string out;
    for (size_t i = 0; i < radios_->members().size(); ++i) {
      HWND window = button(i);
      if (!IsWindowVisible(window))
        out += 'h';
      else
        out += IsWindowEnabled(window) ? 'e' : 'd';
      if (SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED) out += 'c';
      out += ' ';
    }
    return out;
  }

  std::shared_ptr<GuiContainer> group_;
  std::shared_ptr<PickOneCoordinator> coordinator_;
  std::shared_ptr<RadioButtonContainer> radios_;
};

TEST_F(RadioButtons, TheCheckFollowsTheModelAndAClickWritesIt) {
  build({u"off", u"opentoleft", u"opentotop"});
  EXPECT_EQ("ec e e ", states());
  EXPECT_EQ(u"opentoleft", tesnav::ui::text(button(1)));
  EXPECT_EQ(0x20009, GetWindowLongPtrW(button(0), GWL_STYLE) & 0x2000F);
  EXPECT_EQ(0x9, GetWindowLongPtrW(button(1), GWL_STYLE) & 0x2000F);
  ASSERT_TRUE(tesnav::ui::click(button(2)));
  EXPECT_EQ(u"opentotop", caps_.items[u"duplex"].current);
  EXPECT_EQ("e e ec ", states());
  EXPECT_EQ(u"opentotop", radios_->getCheckedMember());
  model_->setValue(u"duplex", u"off", false);  // changed elsewhere
  EXPECT_EQ("ec e e ", states());
  radios_->checkMember(u"");
  EXPECT_EQ(u"", radios_->getCheckedMember());
  EXPECT_EQ(u"opentoleft", group_->nameOfWindow(button(1)));
}

TEST_F(RadioButtons, OptionsTheItemDoesNotListStayHiddenAndUnavailableOnesGreyed) {
  caps_.items[u"duplex"].options = {u"off", u"opentoleft"};
  caps_.items[u"duplex"].unavailable = {u"opentoleft"};
  build({u"off", u"opentoleft", u"opentotop"});
  EXPECT_EQ("ec d h ", states());
}

TEST_F(RadioButtons, EachOptionKeepsItsOwnStateWhileTheGroupIsDisabled) {
  build({u"off", u"opentoleft", u"opentotop"});
  radios_->disableMember(u"opentotop");
  caps_.items[u"duplex"].locked = 1;
  model_->refresh(false, false);
  EXPECT_EQ("dc d d ", states());
  radios_->enableMember(u"opentotop");    // no effect while the group is disabled
  radios_->disableMember(u"opentoleft");  // recorded
  EXPECT_EQ("dc d d ", states());
  radios_->setEnabled();
  EXPECT_EQ("ec d d ", states());
}

TEST_F(RadioButtons, TheStepMovesToTheNextEnabledOptionAndWraps) {
  struct Case {
    std::u16string current;
    std::set<std::u16string> unavailable;
    std::u16string after;
  };
  const Case cases[] = {
      {u"off", {}, u"opentoleft"},
      {u"opentotop", {}, u"off"},                       // the last wraps to the first
      {u"off", {u"opentoleft"}, u"opentotop"},          // disabled ones are skipped
      {u"off", {u"opentoleft", u"opentotop"}, u"off"},  // a single enabled one stays checked
  };
  for (const Case& c : cases) {
    caps_.items[u"duplex"].current = c.current;
    caps_.items[u"duplex"].unavailable = c.unavailable;
    build({u"off", u"opentoleft", u"opentotop"});
    coordinator_->getControlAdapter()->activate();
    EXPECT_EQ(c.after, caps_.items[u"duplex"].current) << std::string(c.current.begin(), c.current.end());
    EXPECT_EQ(c.after, radios_->getCheckedMember());
  }
  radios_->checkMember(u"");
  coordinator_->getControlAdapter()->activate();  // none checked: the first enabled one
  EXPECT_EQ(u"off", radios_->getCheckedMember());
}

TEST_F(RadioButtons, MembersOfOneNameGoTogether) {
  build({u"off", u"opentoleft", u"opentoleft"});
  radios_->setMemberText(u"opentoleft", u"Long Edge");
  EXPECT_EQ(u"Long Edge", tesnav::ui::text(button(2)));
  radios_->checkMember(u"opentoleft");
  EXPECT_EQ("e ec ec ", states());
  radios_->disableMember(u"opentoleft");
  EXPECT_EQ("e dc dc ", states());
}

}  // namespace
