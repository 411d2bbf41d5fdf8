// Tabs and scroll bars as a user works them: tab captions, selection and
// the owner told of a pick; scroll steps, the owner told only of moves of a
// step or more, and the wheel over the scrolled area.
#include <gtest/gtest.h>

#include "Command.h"
#include "ControlFixture.h"
#include "Coordinator.h"
#include "MessagePredicate.h"
#include "ScrollBoxComponent.h"
#include "TabComponent.h"
#include "commctrl.h"
#include "tesnav/Windows.h"

namespace {

// Creates tab and scroll bar controls on a test screen, works them through window messages and
// compares their state with what their owner was told. The owner here adds one to a counter at
// each notification and ignores the arguments, so a test can tell a silent change from a reported
// one. The tests point root() at the control and call updateText() before they use its window. The
// scroll bar tests also need a page window, whose height takes part in the step and in the last
// position.
struct CountingOwner : Coordinator {
  CountingOwner() : Coordinator(u"owner", nullptr, nullptr) {}
  void update() override {}
  void onNotify(int32_t, void*) override { ++notified; }
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"CountingOwner"; }
  int notified = 0;
};

class Navigation : public ControlFixture {
 protected:
  void SetUp() override {
    // Registers the common control window classes, which the tab control needs before a test can
    // create one.
    InitCommonControls();
    ControlFixture::SetUp();
  }
  std::shared_ptr<CountingOwner> owner_ = std::make_shared<CountingOwner>();
};

TEST_F(Navigation, TabsKeepTheirKeysAndTellTheOwnerOfAUserPick) {
  auto tabs = TabComponent::create(u"finishing_menu", {0, 0, 200, 100, 0}, screen_, owner_, pool_, &meta_);
  root() = tabs.get();
  tabs->updateText();
  EXPECT_EQ(u"", tabs->getSelectedKey()) << "no tab yet";
  TabMenuAdapter adapter(tabs);
  adapter.addItem(u"staple_tab", false);
  adapter.addItem(u"hidden_tab", true);
  adapter.addKeyedItem(u"punch_tab", u"Punch", false);
  EXPECT_EQ((std::vector<std::u16string>{u"staple_tab", u"Punch"}), tesnav::ui::items(tabs->getHwnd()))
      << "without a wording the key is the caption; unavailable entries get no tab";
  adapter.setValue(u"no_such_tab");
  EXPECT_EQ(u"staple_tab", adapter.getValue());
  // Moves the selection to the second tab, so that the user's pick of index 0 below is a real
  // change.
  adapter.setValue(u"punch_tab");
  EXPECT_EQ(0, owner_->notified) << "a selection by the program is silent";
  tesnav::ui::selectItem(tabs->getHwnd(), 0);
  EXPECT_EQ(1, owner_->notified);
  EXPECT_EQ(u"staple_tab", tabs->getSelectedKey());
}

class ScrollBars : public Navigation {
 protected:
  // root() takes only a raw pointer, so the caller has to keep the returned box for as long as it
  // is in use. The page is a child of the screen and is remembered in page_ until the next call
  // replaces it.
  std::shared_ptr<ScrollBoxComponent> bar(int32_t pageHeight) {
    page_ = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, pageHeight, screen_, nullptr, nullptr,
                            nullptr);
    auto box = ScrollBoxComponent::create(u"", {180, 0, 20, 100, SBS_VERT}, {}, screen_, owner_, pool_, &meta_);
    root() = box.get();
    box->updateText();
    box->setPageWindow(page_);
    return box;
  }
  HWND page_ = nullptr;
};

TEST_F(ScrollBars, TheValueBoxTakesTheBarsStylesAndHandlers) {
  auto box = bar(50);
  HWND value = box->valueBox()->getHwnd();
  ASSERT_TRUE(value);
  box->setStyle(WS_TABSTOP, false);
  EXPECT_TRUE(GetWindowLongPtrW(value, GWL_STYLE) & WS_TABSTOP);
  box->clearStyle(WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongPtrW(value, GWL_STYLE) & WS_TABSTOP);
  int focused = 0;
  auto alive = std::make_shared<int>(0);
  box->addMessageHandler(MessagePredicates::isSetFocus,
                         bindCommand(std::make_shared<TargetCommand>([&focused](const AnyRef&) { ++focused; }), alive));
  SetFocus(value);
  EXPECT_EQ(1, focused);
}

TEST_F(ScrollBars, OneStepIsATwentiethOfThePositionsAndAtLeastOne) {
  // A range step of 0 leaves the step to be worked out: last - first + 1 - page positions, divided
  // by 20 and rounded down. For 0..100 with page 40 that is 61 / 20 = 3; for 50..100 with page 10
  // it is 41 / 20 = 2; 11 positions, or a negative count, give 1.
  struct Case {
    int32_t first, last, page, step;
  } cases[] = {
      {0, 100, 40, 3},   // 61 starting positions
      {0, 30, 20, 1},    // fewer than 20 positions
      {50, 100, 10, 2},  // counted from the minimum, not from 0
      {0, 10, 40, 1},    // a page taller than the whole range
  };
  for (const Case& c : cases) {
    auto box = bar(c.page);
    box->setRange(c.first, c.last, 0, 0);
    box->onScroll(SB_LINEDOWN);
    EXPECT_EQ(c.step, box->step()) << c.first << ".." << c.last << " page " << c.page;
    EXPECT_GE(box->getPosition(), c.first);
    // The box dies at the end of this round, so the raw pointer is cleared first. The page window
    // is destroyed by hand because the next round makes a new one.
    root() = nullptr;
    DestroyWindow(page_);
  }
}

TEST_F(ScrollBars, DraggingLessThanAStepIsNotToldExceptAtTheEnds) {
  auto box = bar(40);
  // An explicit step of 10, starting at position 0: the drag to 5 stays below it, the one to 12
  // does not.
  box->setRange(0, 100, 10, 0);
  tesnav::ui::scroll(box->getHwnd(), SB_CTL, SB_THUMBTRACK, 5);
  EXPECT_EQ(0, owner_->notified);
  tesnav::ui::scroll(box->getHwnd(), SB_CTL, SB_THUMBTRACK, 12);
  EXPECT_EQ(1, owner_->notified);
  EXPECT_EQ(12, box->getPosition());
  tesnav::ui::scroll(box->getHwnd(), SB_CTL, SB_THUMBTRACK, 61);
  tesnav::ui::scroll(box->getHwnd(), SB_CTL, SB_THUMBTRACK, 0);
  EXPECT_EQ(3, owner_->notified) << "both ends are told";
  tesnav::ui::scroll(box->getHwnd(), SB_CTL, SB_BOTTOM);
  EXPECT_EQ(61, box->getPosition()) << "the last page starts at max - page + 1";
  EXPECT_FALSE(box->setFocus());
}

TEST_F(ScrollBars, TheWheelOverThePageScrollsOneStepWhateverItsDelta) {
  auto box = bar(40);
  box->setRange(0, 100, 25, 0);
  // WM_MOUSEWHEEL carries screen coordinates, so the point is taken from the page's window
  // rectangle and not from its client area.
  const RECT page = tesnav::ui::windowRect(page_);
  LRESULT result = 0;
  const LPARAM over = MAKELPARAM(page.left + 5, page.top + 5);
  // A delta of -360 is three notches of 120, yet the position moves by the one step of 25.
  box->onCommand(screen_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-360)), over, result);
  EXPECT_EQ(25, box->getPosition());
  box->onCommand(screen_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), over, result);
  EXPECT_EQ(0, box->getPosition());
  // The direction is downwards on purpose: at position 0 an upward turn could not move anyway and
  // would prove nothing.
  box->onCommand(screen_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(-500, -500), result);
  EXPECT_EQ(0, box->getPosition()) << "away from the bar and the page nothing moves";
}

}  // namespace
