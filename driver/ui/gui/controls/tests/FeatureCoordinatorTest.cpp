// The common part of the feature coordinators: whether the feature exists,
// the state of its whole group, the value kept, and what a control event
// does with the hook's answer.
#include <stdexcept>

#include "ControlFixture.h"
#include "FeatureCoordinator.h"
#include "StaticComponent.h"

namespace {

// A coordinator whose control hooks only count and answer what the test says.
class HookCoordinator : public FeatureCoordinator {
 public:
  using FeatureCoordinator::FeatureCoordinator;
  void onUpdated() override { ++updated; }
  int32_t onControlEvent() override { return answer; }
  void applyItem(const CdbItemRecord& item) override { shown = recordText(item.currentValue); }
  void restoreValue() override { ++reverted; }
  std::u16string getClassName() override { return u"HookCoordinator"; }
  int updated = 0;
  int reverted = 0;
  // The hook's answer to a control event. With 1 an available feature has its value put back
  // through restoreValue, while 0 and 2 leave the control as it is.
  int32_t answer = 2;
  std::u16string shown;
};

class FeatureCoordinatorTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
  }
  // Attaches the coordinator to the model, so that the model's notifications reach it, and then
  // offers it three groups in turn. The first one, group_, has to remain the group in use: the
  // second component and the null are turned away without an exception.
  std::shared_ptr<HookCoordinator> make(const std::u16string& feature) {
    auto coordinator = std::make_shared<HookCoordinator>(feature, model_, screen_);
    coordinator->attach();
    coordinator->setWholeGui(group_);
    coordinator->setWholeGui(
        std::make_shared<StaticComponent>(u"other", ItemRect{}, 0, screen_, nullptr, nullptr, StaticComponent::Text));
    coordinator->setWholeGui(nullptr);  // refused without reaching the caller
    return coordinator;
  }
  std::shared_ptr<StaticComponent> group_ =
      std::make_shared<StaticComponent>(u"group", ItemRect{}, 0, nullptr, nullptr, nullptr, StaticComponent::Text);
};

TEST_F(FeatureCoordinatorTest, AFeatureTheModelLacksStaysHiddenAndIgnoresEvents) {
  auto coordinator = make(u"staple");
  // No item named staple is in the database. The group is hidden, yet onUpdated still runs once.
  model_->notifyUpdate();
  EXPECT_EQ(group_, coordinator->wholeGui()) << "the first group is kept";
  EXPECT_FALSE(coordinator->available());
  EXPECT_EQ(GuiComponent::Hidden, group_->state());
  EXPECT_EQ(1, coordinator->updated);
  // With an available feature this answer would lead to restoreValue. Here the count stays 0
  // because the event is ignored.
  coordinator->answer = 1;
  coordinator->onNotify(0, nullptr);
  EXPECT_EQ(0, coordinator->reverted);
}

TEST_F(FeatureCoordinatorTest, HiddenAndDisabledItemsSetTheGroupsState) {
  caps_.items[u"duplex"].hidden = 1;
  auto coordinator = make(u"duplex");
  model_->notifyUpdate();
  EXPECT_EQ(GuiComponent::Hidden, group_->state());
  caps_.items[u"duplex"].hidden = 0;
  caps_.items[u"duplex"].disabled = 1;
  caps_.items[u"duplex"].current = u"opentoleft";
  // The test changed the database directly, so the model has to read it again before the group's
  // state and the shown value can follow.
  model_->refresh(false, false);
  EXPECT_EQ(GuiComponent::Disabled, group_->state());
  EXPECT_EQ(u"opentoleft", coordinator->shown) << "a disabled feature still shows its value";
  EXPECT_EQ(u"opentoleft", coordinator->currentValue());
  caps_.items[u"duplex"].disabled = 0;
  model_->refresh(false, false);
  EXPECT_EQ(GuiComponent::Enabled, group_->state());
}

TEST_F(FeatureCoordinatorTest, ARefusedValueIsPutBackAndAnUnchangedOneDoesNothing) {
  auto coordinator = make(u"duplex");
  model_->notifyUpdate();
  // Both answers run through the same coordinator, so a single restore after either of them would
  // show in the count below.
  for (int32_t answer : {2, 0}) {
    coordinator->answer = answer;
    coordinator->onNotify(0, nullptr);
  }
  EXPECT_EQ(0, coordinator->reverted);
  coordinator->answer = 1;
  coordinator->onNotify(0, nullptr);
  EXPECT_EQ(1, coordinator->reverted);
}

// A group whose showing fails.
class FailingGroup : public StaticComponent {
 public:
  FailingGroup() : StaticComponent(u"group", ItemRect{}, 0, nullptr, nullptr, nullptr, Text) {}
  // Stands for a group that cannot be shown: the exception comes out of the call the coordinator
  // makes while updating the group.
  void show() override { throw std::runtime_error("no window"); }
};

TEST_F(FeatureCoordinatorTest, WithoutAModelTheGroupStaysAsItIsAndTheControlIsStillRefreshed) {
  auto coordinator = std::make_shared<HookCoordinator>(u"duplex", nullptr, screen_);
  coordinator->setWholeGui(group_);
  // Gives the group a known state, so the check after update proves that a coordinator with a null
  // model did not hide or disable it.
  group_->setEnabled();
  coordinator->update();
  EXPECT_EQ(GuiComponent::Enabled, group_->state());
  EXPECT_EQ(1, coordinator->updated);
}

TEST_F(FeatureCoordinatorTest, AFailureWhileTheGroupIsShownStillRefreshesTheControl) {
  auto coordinator = std::make_shared<HookCoordinator>(u"duplex", model_, screen_);
  coordinator->setWholeGui(std::make_shared<FailingGroup>());
  // The exception from show must not leave update or end it early: the feature still counts as
  // available and onUpdated is reached once.
  coordinator->update();
  EXPECT_TRUE(coordinator->available());
  EXPECT_EQ(1, coordinator->updated);
}

}  // namespace
