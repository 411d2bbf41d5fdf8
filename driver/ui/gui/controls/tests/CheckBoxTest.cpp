// An on/off feature as a check box driven by its pick-one coordinator over
// a fake capabilities database: the box follows the model, a click writes
// the model, and the item's state shows on the group.
#include <gtest/gtest.h>

#include "ControlIdPool.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "GuiContainer.h"
#include "MetaDataAdapter.h"
#include "PickOneCoordinator.h"
#include "TwoStateButtonComponent.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// The screen's window hands its control messages to the components, as a
// screen's window procedure does.
ScreenComponent* g_root = nullptr;
LRESULT CALLBACK screenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (g_root && g_root->onCommand(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

class CheckBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    caps_.items[u"tonersaving"] = {u"pickone", u"off", u"off"};
    caps_.items[u"tonersaving"].options = {u"off", u"on"};
    WNDCLASSW screenClass{};
    screenClass.lpfnWndProc = screenProc;
    screenClass.lpszClassName = u"TestScreen";
    RegisterClassW(&screenClass);
    screen_ = CreateWindowExW(0, u"TestScreen", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
  }
  void TearDown() override {
    g_root = nullptr;
    DestroyWindow(screen_);
  }
  // The factory's wiring: group, coordinator, box and adapter.
  void build(const std::u16string& feature) {
    group_ = GuiContainer::create(feature, screen_);
    g_root = group_.get();
    coordinator_ = PickOneCoordinator::create(feature, model_, screen_);
    box_ = TwoStateButtonComponent::create(feature, {10, 10, 100, 14, 0}, screen_, coordinator_, pool_, nullptr);
    group_->addChild(box_);
    coordinator_->setControlAdapter(std::make_shared<CheckBoxAdapter>(box_));
    coordinator_->setWholeGui(group_);
    group_->updateText();
    model_->notifyUpdate();
  }
  bool checked() { return SendMessageW(box_->getHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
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
