// Text, number and list features bound to their controls through their
// coordinators over a fake capabilities database: the item configures the
// control, the control shows the value, the user's entry reaches the model.
#include <gtest/gtest.h>

#include "ComboBoxComponent.h"
#include "ControlIdPool.h"
#include "DataModel.h"
#include "EditBoxComponent.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "GuiContainer.h"
#include "MetaDataAdapter.h"
#include "PickOneCoordinator.h"
#include "RangeCoordinator.h"
#include "StringCoordinator.h"
#include "UpDownBoxComponent.h"
#include "tesnav/Windows.h"
#include "commctrl.h"
#include "windows.h"

namespace {

// Joins string, range and pick-one coordinators to their controls over one model and checks both
// directions. SetUp fills the database before the model is made, helpers such as jobName and spin
// connect coordinator, control and group, and start shows the page and sends the first update.
// Messages to the screen go through g_root to the page and on to its children. Spun numbers and
// chosen options reach the database at once, while typed text stays in the model until
// commitStrings.
ScreenComponent* g_root = nullptr;
LRESULT CALLBACK screenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (g_root && g_root->onCommand(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

class FeatureFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the common control window classes, which the spin control's window needs before it
    // can be created.
    InitCommonControls();
    caps_.items[u"jobname"] = {u"string", u"report", u""};
    caps_.items[u"jobname"].minLength = 0;
    caps_.items[u"jobname"].maxLength = 8;
    // The code 0x22 is the double quote, placed in the part that takes characters away, so a quote
    // typed into the job name is refused.
    caps_.items[u"jobname"].charType = u"nocheck;;0x22";
    caps_.items[u"copies"] = {u"range", u"1", u"1", 0, 1, 999};
    caps_.items[u"width"] = {u"range", u"2100", u"2100", 0, 900, 3050};
    // The item's values are whole numbers of tenths: 2100 is shown as 210.0.
    caps_.items[u"width"].magnification = 10;
    caps_.items[u"documentsize"] = {u"pickone", u"a4", u"a4"};
    caps_.items[u"documentsize"].options = {u"a4", u"letter", u"legal", u"b5"};
    // The option is listed but not available, so the combo box shows three entries instead of
    // four.
    caps_.items[u"documentsize"].unavailable = {u"b5"};
    WNDCLASSW screenClass{};
    screenClass.lpfnWndProc = screenProc;
    screenClass.lpszClassName = u"FeatureScreen";
    RegisterClassW(&screenClass);
    screen_ = CreateWindowExW(0, u"FeatureScreen", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    page_ = GuiContainer::create(u"page", screen_);
    g_root = page_.get();
  }
  // A model that has read nothing yet (it keeps the strings it read).
  void renewModel() {
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    page_ = GuiContainer::create(u"page", screen_);
    // page_ now holds a new page, so the plain pointer used by the window procedure has to move
    // with it.
    g_root = page_.get();
  }
  void TearDown() override {
    g_root = nullptr;
    DestroyWindow(screen_);
  }
  // Puts the control into a container of its own and the container into the page. The page is the
  // only root the screen knows, so a control outside it would not get its notifications.
  std::shared_ptr<GuiContainer> group(const std::u16string& name, const std::shared_ptr<GuiComponent>& control) {
    auto group = GuiContainer::create(name, screen_);
    group->addChild(control);
    page_->addChild(group);
    return group;
  }
  std::shared_ptr<EditBoxComponent> jobName() {
    // The coordinator is made first because the box takes it as its owner. The adapter then gives
    // the coordinator its way back to the box.
    auto coordinator = StringCoordinator::create(u"jobname", model_, screen_);
    auto box = EditBoxComponent::create(u"jobname", {10, 10, 100, 14, 0}, screen_, coordinator, pool_, nullptr, false);
    coordinator->setControlAdapter(EditBoxComponent::makeAdapter(box));
    coordinator->setWholeGui(group(u"jobname", box));
    // Only the box is returned, so keep_ holds the coordinator for the rest of the test.
    keep_.push_back(coordinator);
    return box;
  }
  std::shared_ptr<UpDownBoxComponent> spin(const std::u16string& feature) {
    auto coordinator = RangeCoordinator::create(feature, model_, screen_);
    auto box = UpDownBoxComponent::create(feature, {10, 40, 60, 22, 0}, screen_, coordinator, pool_, nullptr);
    coordinator->setControlAdapter(std::make_shared<UpDownBoxHook>(box));
    coordinator->setWholeGui(group(feature, box));
    keep_.push_back(coordinator);
    return box;
  }
  void start() {
    // The controls are shown before the model's first notification, which brings them their limits
    // and values.
    page_->updateText();
    model_->notifyUpdate();
  }
  std::string lastCall() const { return caps_.calls.empty() ? "" : caps_.calls.back(); }

  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<GuiContainer> page_;
  std::vector<std::shared_ptr<Coordinator>> keep_;
};

TEST_F(FeatureFields, AJobNameIsLimitedByItsItemAndWrittenAsTyped) {
  auto box = jobName();
  start();
  EXPECT_EQ(u"report", box->getText());
  EXPECT_EQ(8u, box->maximumLength());
  SetFocus(box->getHwnd());
  SendMessageW(box->getHwnd(), EM_SETSEL, 0, -1);
  const int beeps = tesnav::ui::beepCount();
  // The quote is refused with the one beep expected here. Q3 sales then fills all 8 characters the
  // item allows, and the rest of the typing is left out without a further beep.
  tesnav::ui::type(u"Q\"3 sales report");
  EXPECT_EQ(1, tesnav::ui::beepCount() - beeps);
  EXPECT_EQ(u"Q3 sales", box->getText());
  EXPECT_EQ(u"Q3 sales", recordText(model_->getItem(u"jobname")->currentValue));
  // Until this call the typed text is only in the model's item. Committing writes it to the
  // database.
  model_->commitStrings(false);
  EXPECT_EQ(u"Q3 sales", caps_.items[u"jobname"].current);
}

TEST_F(FeatureFields, StringValuesThatCannotShowLeaveTheFieldEmpty) {
  struct Case {
    const char16_t* current;
    uint32_t disabled;
    const char16_t* shown;
  };
  // The first name has 19 characters and the item allows 8, so the field stays empty instead of
  // showing a shortened name. A disabled item shows nothing even though memo would fit.
  for (const Case& c : {Case{u"far too long a name", 0, u""}, Case{u"memo", 1, u""}, Case{u"memo", 0, u"memo"}}) {
    caps_.items[u"jobname"].current = c.current;
    caps_.items[u"jobname"].disabled = c.disabled;
    renewModel();
    auto box = jobName();
    start();
    EXPECT_EQ(c.shown, box->getText());
  }
}

TEST_F(FeatureFields, CopiesSpinAndReachTheModelAsIntegers) {
  auto box = spin(u"copies");
  start();
  EXPECT_EQ(u"1", box->buddy()->getText());
  tesnav::ui::spin(box->getHwnd(), 2);
  EXPECT_EQ(u"3", caps_.items[u"copies"].current);
  EXPECT_EQ(u"3", box->buddy()->getText());
}

TEST_F(FeatureFields, RangeDecimalsAreTheDigitsOfTheMagnification) {
  auto box = spin(u"width");
  start();
  EXPECT_EQ(1, box->buddy()->decimals());
  EXPECT_EQ(u"210.0", box->buddy()->getText());
  // One step changes the stored number by 1, from 2100 to 2101, which is a tenth in the displayed
  // value.
  tesnav::ui::spin(box->getHwnd(), 1);
  EXPECT_EQ(u"2101", caps_.items[u"width"].current);
  // The decimals are the number of zeros in the magnification: 10 gives 1 and 100 gives 2. A
  // magnification of 0 gives no decimals, as 1 does.
  for (auto [magnification, decimals] : {std::pair{1, 0}, {10, 1}, {100, 2}, {0, 0}})
    EXPECT_EQ(decimals, decimalsOfMagnification(magnification));
}

TEST_F(FeatureFields, ThePaperListShowsAvailableOptionsAndWritesTheChoice) {
  auto coordinator = PickOneCoordinator::create(u"documentsize", model_, screen_);
  auto box = ComboBoxComponent::create(u"documentsize", {10, 70, 120, 22, 0}, screen_, coordinator, pool_, nullptr);
  coordinator->setControlAdapter(std::make_shared<ComboBoxAdapter>(box));
  coordinator->setWholeGui(group(u"documentsize", box));
  start();
  EXPECT_EQ((std::vector<std::u16string>{u"a4", u"letter", u"legal"}), tesnav::ui::items(box->getHwnd()));
  EXPECT_EQ(u"a4", box->selectedItem());
  // The index counts the entries shown in the list, starting at 0, so 1 is letter.
  tesnav::ui::selectItem(box->getHwnd(), 1);
  EXPECT_EQ(u"letter", caps_.items[u"documentsize"].current);
}

}  // namespace
