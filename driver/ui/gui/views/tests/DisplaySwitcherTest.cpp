// The display switch: the group of the feature's value, "@otherwise" for the
// rest, the smallest group while the feature is away, and the switch made
// again after a refresh and when the feature comes back.
#include <gtest/gtest.h>

#include "DataModel.h"
#include "DisplaySwitcher.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "ControlIdPool.h"
#include "MetaDataAdapter.h"
#include "StaticComponent.h"
#include "windows.h"

namespace {

class DisplaySwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW screenClass{};
    screenClass.lpfnWndProc = DefWindowProcW;
    screenClass.lpszClassName = u"SwitchScreen";
    RegisterClassW(&screenClass);
    screen_ = CreateWindowExW(0, u"SwitchScreen", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    caps_.items[u"mode"] = FakeItem(u"pickone", u"a", u"a");
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    switcher_ = DisplaySwitcher::create(u"mode", model_, screen_);
    for (const char16_t* value : {u"a", u"b", u"@otherwise"}) {
      groups_[value] = group(value);
      switcher_->addMember(value, groups_[value]);
    }
    switcher_->addMember(u"b", group(u"second b"));  // the first stays
    switcher_->addMember(u"empty", nullptr);
  }
  void TearDown() override { DestroyWindow(screen_); }
  std::shared_ptr<GuiComponent> group(const std::u16string& name) {
    auto text =
        StaticComponent::create(name, {0, 0, 50, 10, 0}, screen_, pool_, nullptr, StaticComponent::Text, name, false);
    text->show();
    return text;
  }
  // The names of the groups shown.
  std::u16string shown() {
    std::u16string names;
    for (const auto& group : groups_)
      if (group.second->isShown()) names += (names.empty() ? u"" : u",") + group.first;
    return names;
  }

  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<DisplaySwitcher> switcher_;
  std::map<std::u16string, std::shared_ptr<GuiComponent>> groups_;
};

TEST_F(DisplaySwitch, ShowsTheGroupOfTheValue) {
  struct Step {
    const char16_t* value;
    bool hidden;
    bool refresh;  // every group re-shown by a refresh first
    const char16_t* shown;
  };
  const Step steps[] = {
      {u"", false, false, u"@otherwise"},  // an empty first value switches too
      {u"b", false, false, u"b"},         {u"z", false, false, u"@otherwise"},
      {u"empty", false, false, u""},       // an empty group shows nothing
      {u"b", true, false, u"@otherwise"},  // invisible: the smallest value's group
      {u"b", false, false, u"b"},          // back with the value it had
      {u"b", false, true, u"b"},           // a refresh re-shows all; the switch hides them again
  };
  for (const Step& step : steps) {
    caps_.items[u"mode"].current = step.value;
    caps_.items[u"mode"].hidden = step.hidden ? 1 : 0;
    if (step.refresh) {
      for (const auto& group : groups_) group.second->show();
      switcher_->update();
    }
    switcher_->onValueChanged();
    EXPECT_EQ(shown(), step.shown) << WideToUtf8(step.value);
  }
}

TEST_F(DisplaySwitch, WithoutTheFeatureTheSmallestGroupShows) {
  caps_.items.erase(u"mode");
  switcher_->onValueChanged();
  EXPECT_EQ(shown(), u"@otherwise");
  EXPECT_TRUE(switcher_->setLastValue(u"x"));
  EXPECT_FALSE(switcher_->setLastValue(u"x"));
}

}  // namespace
