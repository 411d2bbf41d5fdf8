// Push buttons and the coordinators that run their commands: a click runs
// the invoker's chain (only while the button is enabled), a command that
// disables its button hands the focus on, and a switcher picks the chain of
// the feature's current value or the one under "otherwise".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Command.h"
#include "CommandInvoker.h"
#include "ControlFixture.h"
#include "GuiContainer.h"
#include "MakeShared.h"
#include "PushButtonComponent.h"
#include "tesnav/Windows.h"

namespace {

// A binding that records its name and answers as told.
class Step : public CommandBinding {
 public:
  // Keeps a reference to the log, not a copy, so the log has to outlive every binding made with
  // it.
  Step(std::vector<std::string>& log, std::string name, bool answer = true)
      : CommandBinding(nullptr), log_(log), name_(std::move(name)), answer_(answer) {}
  // The name is recorded before the answer is given, so a step that answers false still appears in
  // the log.
  bool invoke() override {
    log_.push_back(name_);
    return answer_;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  bool answer_;
};

class PushButtons : public ControlFixture {
 protected:
  std::shared_ptr<CommandBinding> step(const std::string& name, bool answer = true) {
    return std::make_shared<Step>(log_, name, answer);
  }
  // No wordings are passed, and the caption is then the button's own name, as the first test
  // checks. The owner may be null for a button that runs nothing.
  std::shared_ptr<PushButtonComponent> button(const std::u16string& name, const std::shared_ptr<Coordinator>& owner,
                                              int32_t y) {
    return PushButtonComponent::create(name, {10, y, 60, 14, 0}, screen_, owner, pool_, nullptr);
  }
  std::vector<std::string> log_;
  // Outlives the test body: the screen offers messages to it until TearDown.
  std::shared_ptr<GuiContainer> group_ = GuiContainer::create(u"page", nullptr);
};

TEST_F(PushButtons, AClickRunsTheChainOnlyWhileTheButtonIsEnabled) {
  auto invoker = CommandInvoker::create(u"apply", model_, step("first"));
  invoker->addCommand(step("second", false));
  // Must not run: "second" answers false, which ends the chain, so the log holds two names.
  invoker->addCommand(step("third"));
  invoker->addCommand(nullptr);  // refused
  auto& group = group_;
  auto apply = button(u"apply", invoker, 10);
  group->addChild(apply);
  root() = group.get();
  group->updateText();
  EXPECT_EQ(u"apply", tesnav::ui::text(apply->getHwnd()));
  EXPECT_EQ(0x50030000, GetWindowLongPtrW(apply->getHwnd(), GWL_STYLE) & 0x50030000);
  ASSERT_TRUE(tesnav::ui::click(apply->getHwnd()));
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), log_);

  log_.clear();
  apply->setDisabled();
  // Sent straight to the parent window, as a button does when clicked, because a disabled window
  // gets no mouse input. The refusal therefore has to come from the component itself.
  SendMessageW(screen_, WM_COMMAND, MAKEWPARAM(apply->getControlId(), BN_CLICKED),
               reinterpret_cast<LPARAM>(apply->getHwnd()));
  EXPECT_TRUE(log_.empty());
}

TEST_F(PushButtons, AButtonItsCommandDisablesHandsTheFocusOn) {
  auto& group = group_;
  // Declared empty so that the command can capture it by reference; it is filled below, before the
  // click runs the command.
  std::shared_ptr<PushButtonComponent> once;
  auto invoker = CommandInvoker::create(u"once", model_, nullptr);
  invoker->addCommand(bindCommand(makeShared(new TargetCommand([&](const AnyRef&) { once->setDisabled(); })),
                                  std::static_pointer_cast<void>(group)));
  once = button(u"once", invoker, 10);
  auto next = button(u"next", nullptr, 30);
  group->addChild(once);
  group->addChild(next);
  root() = group.get();
  group->updateText();
  ASSERT_TRUE(tesnav::ui::click(once->getHwnd()));
  EXPECT_FALSE(IsWindowEnabled(once->getHwnd()));
  // The focus must not stay on a disabled window, where the keyboard would be dead; it goes to the
  // other button of the group.
  EXPECT_EQ(next->getHwnd(), GetFocus());
}

TEST_F(PushButtons, ExplicitIdsAreNotTakenFromThePool) {
  auto ok = PushButtonComponent::create(u"ok", {0, 0, 50, 14, 1}, screen_, {}, pool_, nullptr, 1);
  auto other = PushButtonComponent::create(u"other", {0, 0, 50, 14, 0}, screen_, {}, pool_, nullptr);
  // The last argument of create() is the explicit id. The pool does not count it, so "other" still
  // gets the pool's first number, 1000.
  EXPECT_EQ(1, ok->getControlId());
  EXPECT_EQ(1000, other->getControlId());
  ok.reset();
  // Destroying "ok" must not hand its id 1 to the pool: the next number is simply the one after
  // 1000.
  EXPECT_EQ(1001, pool_->acquire());
}

TEST_F(PushButtons, ASwitcherRunsTheChainOfTheCurrentValueElseOtherwise) {
  caps_.items[u"jobtype"] = {u"pickone", u"normal", u"normal"};
  model_->notifyUpdate();
  auto switcher = CommandSwitcher::create(u"jobtype", model_);
  switcher->addCommand(u"locked", step("locked", false));
  // Joins the chain already under "locked" instead of replacing it, and does not run because the
  // step before it answers false.
  switcher->addCommand(u"locked", step("locked again"));
  // With the "@" this is not the fallback: "normal" and "hold" below still run nothing.
  switcher->addCommand(u"@otherwise", step("@otherwise"));
  switcher->addCommand(u"hold", nullptr);  // refused: "hold" stays without a chain
  struct Case {
    const char16_t* value;
    std::vector<std::string> run;
  };
  const Case cases[] = {{u"locked", {"locked"}}, {u"normal", {}}, {u"hold", {}}};
  for (const Case& c : cases) {
    log_.clear();
    caps_.items[u"jobtype"].current = c.value;
    switcher->onNotify(0, nullptr);
    EXPECT_EQ(c.run, log_) << c.run.size();
  }
  switcher->addCommand(u"otherwise", step("otherwise"));
  log_.clear();
  // The current value is still "hold" from the last case. It has no chain of its own, so the
  // fallback runs.
  switcher->onNotify(0, nullptr);
  EXPECT_EQ(std::vector<std::string>{"otherwise"}, log_);
}

}  // namespace
