// The drop-down list of options and the up-down box on a headless screen:
// items known by option name, the selection's wording as the window text,
// and arrow steps on the number field.
#include <gtest/gtest.h>

#include "ComboBoxComponent.h"
#include "Command.h"
#include "ControlIdPool.h"
#include "Coordinator.h"
#include "MessagePredicate.h"
#include "UpDownBoxComponent.h"
#include "tesnav/Windows.h"
#include "commctrl.h"
#include "windows.h"

namespace {

// Drives a combo box and an up-down box on a real window. Messages arrive at screenProc, which
// offers them to the one control in g_control before the default handling, and the control reports
// to an owner that only counts. Comparing that count shows whether a step was reported or passed
// silently. Each test creates its control, puts it in g_control and calls updateText before it
// uses the control's window. The pointer is shared by the whole file and owns nothing, so it has
// to be set again in each test.
ScreenComponent* g_control = nullptr;
// When onCommand returns true the control has dealt with the message and its result is the answer.
// Otherwise, or while no control is set, the message gets the default handling.
LRESULT CALLBACK screenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (g_control && g_control->onCommand(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

class CountingOwner : public Coordinator {
 public:
  CountingOwner() : Coordinator(u"owner", nullptr, nullptr) {}
  void update() override {}
  // Counts every notification whatever its code, so the tests can check how many came but not
  // which.
  void onNotify(int32_t, void*) override { ++notified; }
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"CountingOwner"; }
  int notified = 0;
};

class Choices : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    WNDCLASSW screenClass{};
    screenClass.lpfnWndProc = screenProc;
    screenClass.lpszClassName = u"ChoiceScreen";
    // The result is not checked. SetUp runs before each test, and a second registration of the
    // same class name fails while the first stays usable.
    RegisterClassW(&screenClass);
    screen_ = CreateWindowExW(0, u"ChoiceScreen", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  }
  void TearDown() override {
    // Cleared before the screen goes, because DestroyWindow still sends messages through
    // screenProc and the test's control has ended by then.
    g_control = nullptr;
    DestroyWindow(screen_);
  }
  std::shared_ptr<ComboBoxComponent> paperCombo() {
    auto box = ComboBoxComponent::create(u"papersize", {10, 10, 120, 22, 0}, screen_, owner_, pool_, nullptr);
    g_control = box.get();
    box->updateText();
    // The option name is the key and the wording is the name plus " paper", so a test can tell
    // which of the two a call returns.
    for (const char16_t* option : {u"A4", u"Letter", u"Legal"})
      box->insertItem(option, option + std::u16string(u" paper"));
    return box;
  }

  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<CountingOwner> owner_ = std::make_shared<CountingOwner>();
};

TEST_F(Choices, ItemsAreKnownByOptionName) {
  auto box = paperCombo();
  EXPECT_EQ((std::vector<std::u16string>{u"A4 paper", u"Letter paper", u"Legal paper"}),
            tesnav::ui::items(box->getHwnd()));
  struct Case {
    const char16_t* chosen;
    const char16_t* selected;
  };
  // A name that is not in the list selects the first item: after Legal, asking for Tabloid moves
  // the selection to A4 instead of leaving it.
  for (const Case& c : {Case{u"Legal", u"Legal"}, Case{u"Tabloid", u"A4"}, Case{u"", u"A4"}}) {
    box->selectItem(c.chosen);
    EXPECT_EQ(c.selected, box->selectedItem());
  }
  box->resetItems();
  EXPECT_EQ(u"", box->selectedItem());
}

TEST_F(Choices, AUsersPickReachesTheOwner) {
  auto box = paperCombo();
  // Index 1 is the second item inserted, Letter. The count of 1 also shows that filling the list
  // notified nobody.
  tesnav::ui::selectItem(box->getHwnd(), 1);
  EXPECT_EQ(u"Letter", box->selectedItem());
  EXPECT_EQ(1, owner_->notified);
}

TEST_F(Choices, NextItemWrapsAndNeedsAnEnabledBox) {
  auto box = paperCombo();
  ComboBoxAdapter adapter(box);
  adapter.activate();  // nothing selected: the first
  EXPECT_EQ(u"A4", adapter.getValue());
  // Setting a value does not notify the owner. The two notifications expected below come from the
  // two activations: nothing to A4, then Legal, the last item, round to A4.
  adapter.setValue(u"Legal");
  adapter.activate();
  EXPECT_EQ(u"A4", adapter.getValue());
  EXPECT_EQ(2, owner_->notified);
  // On a disabled box an activation changes neither the selection nor the count.
  box->setDisabled();
  adapter.activate();
  EXPECT_EQ(u"A4", adapter.getValue());
  EXPECT_EQ(2, owner_->notified);
  adapter.addItem(u"B5", true);  // unavailable: left out
  EXPECT_EQ(3u, tesnav::ui::items(box->getHwnd()).size());
}

TEST_F(Choices, WindowTextIsTheSelectionsWordingWithinTheBuffer) {
  auto box = paperCombo();
  box->selectItem(u"Letter");
  // Room for four characters includes the terminator, so "Letter paper" is cut to "Let" and the
  // answer is 3. The x filling makes a missing terminator show up in the comparison.
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(3, SendMessageW(box->getHwnd(), WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)));
  EXPECT_EQ(std::u16string(u"Let"), std::u16string(buffer));
  char16_t untouched = u'x';
  // With a size of 0 not even a terminator may be written, so the x has to survive. This asks the
  // inner combo, while the check above asks the outer window.
  EXPECT_EQ(0, SendMessageW(box->innerCombo(), WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&untouched)));
  EXPECT_EQ(u'x', untouched);
}

TEST_F(Choices, ArrowStepsMoveTheNumberInItsRange) {
  auto box = UpDownBoxComponent::create(u"copies", {10, 10, 60, 22, 0}, screen_, owner_, pool_, nullptr);
  g_control = box.get();
  box->updateText();
  // The upper limit comes first, then the lower: the field's minimum becomes 1, and 999 is the
  // highest value.
  box->setRange(999, 1, 0);
  EXPECT_EQ(1, box->buddy()->minimum());
  box->setValue(3);
  EXPECT_EQ(u"3", box->buddy()->getText());
  // Reset so that only the arrow steps below are counted, not what the setup may have reported.
  owner_->notified = 0;
  tesnav::ui::spin(box->getHwnd(), 2);
  EXPECT_EQ(5, box->getValue());
  // Two steps take 3 to 5. The count is a lower bound, as a step may notify more than once.
  EXPECT_GE(owner_->notified, 2);
  box->setValue(999);
  tesnav::ui::spin(box->getHwnd(), 1);
  EXPECT_EQ(u"999", box->buddy()->getText());
  // A hook without a box answers 0.
  UpDownBoxHook empty(nullptr);
  EXPECT_EQ(0, empty.getValue());
}

TEST_F(Choices, TheNumberFieldMovesAndListensWithItsArrows) {
  auto box = UpDownBoxComponent::create(u"copies", {10, 10, 60, 22, 0}, screen_, owner_, pool_, nullptr);
  g_control = box.get();
  int focused = 0;
  auto alive = std::make_shared<int>(0);
  // Added before updateText, so before the windows exist, and on the spin box rather than on its
  // field. It still has to hear the field's focus message at the end.
  box->addMessageHandler(MessagePredicates::isSetFocus,
                         bindCommand(std::make_shared<TargetCommand>([&focused](const AnyRef&) { ++focused; }), alive));
  box->updateText();
  HWND field = box->buddy()->getHwnd();
  ASSERT_TRUE(field && box->getHwnd());
  const RECT fieldBefore = tesnav::ui::windowRect(field), arrowsBefore = tesnav::ui::windowRect(box->getHwnd());
  RECT both{};
  UnionRect(&both, &fieldBefore, &arrowsBefore);
  const RECT reported = box->getRect();
  EXPECT_TRUE(EqualRect(&both, &reported)) << "the spin box covers its field and its arrows";
  // One call has to shift both windows by the same distance, so the field and the arrows are
  // measured separately.
  box->moveBy(5, 7);
  const RECT fieldAfter = tesnav::ui::windowRect(field), arrowsAfter = tesnav::ui::windowRect(box->getHwnd());
  EXPECT_EQ(fieldBefore.left + 5, fieldAfter.left);
  EXPECT_EQ(fieldBefore.top + 7, fieldAfter.top);
  EXPECT_EQ(arrowsBefore.top + 7, arrowsAfter.top);
  SetFocus(field);
  EXPECT_EQ(1, focused) << "a handler of the spin box hears its field's messages";
}

}  // namespace
