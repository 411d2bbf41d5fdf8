// An on/off feature as a check box driven by its pick-one coordinator over
// a fake capabilities database: the box follows the model, a click writes
// the model, and the item's state shows on the group.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "GuiContainer.h"
#include "PickOneCoordinator.h"
#include "TwoStateButtonComponent.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

class CheckBoxes : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    caps_.items[u"tonersaving"] = {u"pickone", u"off", u"off"};
    caps_.items[u"tonersaving"].options = {u"off", u"on"};
  }
  // The factory's wiring: group, coordinator, box and adapter.
  void build(const std::u16string& feature) {
    group_ = GuiContainer::create(feature, screen_);
    root() = group_.get();
    coordinator_ = PickOneCoordinator::create(feature, model_, screen_);
    box_ = TwoStateButtonComponent::create(feature, {10, 10, 100, 14, 0}, screen_, coordinator_, pool_, nullptr);
    group_->addChild(box_);
    coordinator_->setControlAdapter(std::make_shared<CheckBoxAdapter>(box_));
    coordinator_->setWholeGui(group_);
    group_->updateText();
    model_->notifyUpdate();
  }
  bool checked() { return SendMessageW(box_->getHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  std::shared_ptr<GuiContainer> group_;
  std::shared_ptr<PickOneCoordinator> coordinator_;
  std::shared_ptr<TwoStateButtonComponent> box_;
};

TEST_F(CheckBoxes, TheBoxFollowsTheModelAndAClickWritesIt) {
  build(u"tonersaving");
  EXPECT_FALSE(checked());
  EXPECT_EQ(u"tonersaving", tesnav::ui::text(box_->getHwnd()));
  ASSERT_TRUE(tesnav::ui::click(box_->getHwnd()));
  EXPECT_EQ(u"on", caps_.items[u"tonersaving"].current);
  EXPECT_TRUE(checked());
  model_->setValue(u"tonersaving", u"off", false);  // changed elsewhere
  EXPECT_FALSE(checked());
}

TEST_F(CheckBoxes, ItemStatesShowOnTheGroup) {
  build(u"tonersaving");
  caps_.items[u"tonersaving"].locked = 1;
  model_->refresh(false, false);
  EXPECT_FALSE(IsWindowEnabled(box_->getHwnd()));
  tesnav::ui::click(box_->getHwnd());
  EXPECT_EQ(u"off", caps_.items[u"tonersaving"].current);  // a disabled box is not clicked
  caps_.items[u"tonersaving"].locked = 0;
  caps_.items[u"tonersaving"].hidden = 1;
  model_->refresh(false, false);
  EXPECT_FALSE(IsWindowVisible(box_->getHwnd()));
}

TEST_F(CheckBoxes, AFeatureTheModelDoesNotKnowHidesItsGroup) {
  build(u"nosuchfeature");
  EXPECT_FALSE(box_->getHwnd() && IsWindowVisible(box_->getHwnd()));
  coordinator_->onNotify(0, nullptr);
  EXPECT_TRUE(caps_.calls.empty());
}

TEST_F(CheckBoxes, TheOptionRecordDoesNotGrowWithUpdates) {
  struct Counting : ControlAdapter {
    int refills = 0;
    void clearItems() override { ++refills; }
  };
  auto adapter = std::make_shared<Counting>();
  auto coordinator = PickOneCoordinator::create(u"tonersaving", model_, screen_);
  coordinator->setControlAdapter(adapter);
  for (int i = 0; i < 3; ++i) {
    coordinator->update();
    coordinator->onValueChanged();
    coordinator->onValueChanged();  // nothing changed in the options: no refill
  }
  EXPECT_EQ(3, adapter->refills);
}

}  // namespace
