// The component base, containers and static texts on a headless window.
#include <gtest/gtest.h>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "GuiContainer.h"
#include "StaticComponent.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// Checks static texts and plain containers against real windows, with a new screen window and a
// new pool of control ids for each test. A component can be named, hidden or put into a container
// before it has a window; updateText creates the window and applies the recorded state. Containers
// hand state changes down to their children and answer searches by looking through them.
class Components : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = CreateWindowExW(0, u"Static", u"screen", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    // The arguments are the first id, the last id and the value that acquire returns when no id is
    // left.
    pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  }
  void TearDown() override { DestroyWindow(screen_); }
  std::shared_ptr<StaticComponent> text(const std::u16string& name, const std::u16string& display = u"") {
    return StaticComponent::create(name, {10, 10, 100, 14, 0}, screen_, pool_, nullptr, StaticComponent::Text, display,
                                   false);
  }
  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_;
};

TEST_F(Components, CaptionIsTheDisplayTextElseTheName) {
  auto shown = text(u"note", u"Hello");
  auto named = text(u"note2");
  shown->updateText();
  named->updateText();
  EXPECT_EQ(u"Hello", tesnav::ui::text(shown->getHwnd()));
  EXPECT_EQ(u"note2", tesnav::ui::text(named->getHwnd()));
  // A line shows no caption. It does not fall back to its name, as a text with an empty display
  // string does.
  auto line = StaticComponent::create(u"rule", {0, 0, 100, 2, 0}, screen_, pool_, nullptr, StaticComponent::SunkenLine,
                                      u"", false);
  line->updateText();
  EXPECT_EQ(u"", tesnav::ui::text(line->getHwnd()));
  EXPECT_FALSE(shown->setFocus());
}

TEST_F(Components, StateIsRecordedBeforeTheWindowAndAppliedByShow) {
  auto group = GuiContainer::create(u"group", screen_);
  auto child = text(u"note");
  group->addChild(child);
  // Hiding the group marks the child at once, although neither has a window yet.
  group->setHidden();
  EXPECT_TRUE(child->isHidden());
  EXPECT_FALSE(child->getHwnd());
  group->updateText();
  ASSERT_TRUE(child->getHwnd());
  EXPECT_FALSE(IsWindowVisible(child->getHwnd()));
  EXPECT_TRUE(group->isHidden());  // a plain container never has a window
  // Enabling also ends the hidden state, so the child becomes visible without a separate call.
  group->setEnabled();
  EXPECT_TRUE(IsWindowVisible(child->getHwnd()));
  group->setDisabled();
  EXPECT_TRUE(child->isDisabled());
  EXPECT_FALSE(IsWindowEnabled(child->getHwnd()));
}

TEST_F(Components, ContainersFindNamesAndOwnersAmongTheirChildren) {
  auto root = GuiContainer::create(u"root", screen_);
  auto inner = GuiContainer::create(u"inner", screen_);
  auto owned =
      StaticComponent::create(u"duplex", {0, 0, 10, 10, 0}, screen_, pool_, nullptr, StaticComponent::Text, u"", false);
  root->addChild(inner);
  inner->addChild(owned);
  root->updateText();
  // The search goes down through inner, as the text is not a direct child of root. A window that
  // belongs to none of the children gives an empty name.
  EXPECT_EQ(u"duplex", root->nameOfWindow(owned->getHwnd()));
  EXPECT_EQ(u"", root->nameOfWindow(screen_));
  EXPECT_EQ(owned, root->findComponent(u"StaticComponent", u"duplex"));
  EXPECT_FALSE(root->findOwner(u"PickOneCoordinator", u""));  // a static text has no owner
}

TEST_F(Components, ControlIdsGoBackToThePoolWhenTheirComponentsGo) {
  // The temporary component ends with this statement and returns its id, so the next component
  // gets the same one.
  const uint16_t first = text(u"a")->getControlId();  // destroyed at once
  auto kept = text(u"b");
  EXPECT_EQ(first, kept->getControlId());
  // A pool with a single id: the second acquire already gets 0xFFFF.
  ControlIdPool tiny(1000, 1000, 0xFFFF);
  EXPECT_EQ(1000, tiny.acquire());
  EXPECT_EQ(0xFFFF, tiny.acquire());
  tiny.release(0xFFFF);  // never handed out: not taken back
  tiny.release(1000);
  // The one id comes back once, and the next acquire finds the pool empty again. Had the released
  // 0xFFFF been taken in, this could not be told from the empty answer.
  EXPECT_EQ(1000, tiny.acquire());
  EXPECT_EQ(0xFFFF, tiny.acquire());
}

}  // namespace
