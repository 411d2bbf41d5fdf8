// The pieces every item is built from: the balloon icon's place (left of the
// item, shifted by the kind's offset, or where "balloon" says), the caption
// moved right of a feature picture it touches, and the push-button build:
// the balloon by mode, the follower of a feature of the button's name, and
// the actions behind the invoker's own command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BalloonIconComponent.h"
#include "ButtonAgentFactory.h"
#include "Command.h"
#include "CommandInvoker.h"
#include "ControlIdPool.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "MakeShared.h"
#include "MetaDataAdapter.h"
#include "PushButtonComponent.h"
#include "ScreenContext.h"
#include "TargetCommands.h"
#include "tesnav/Windows.h"

namespace {

using Params = std::shared_ptr<DI::Set::Hash>;

// Stores every value as an integer, so entries of other types have to be added to the result by
// hand.
Params hash(std::initializer_list<std::pair<const char16_t*, int32_t>> values) {
  auto set = std::make_shared<DI::Set::Hash>();
  for (const auto& [key, value] : values) set->add(std::make_shared<DI::Integer>(value), key);
  return set;
}

// A button kind of the test: an invoker of its own command (or another
// coordinator) and the balloon mode it is given.
class TestButtonFactory : public ButtonAgentFactory {
 public:
  // Not owned. It must be set before a command made by step runs, because the command writes
  // through it unchecked.
  std::vector<std::string>* log = nullptr;
  int32_t mode = BalloonAuto;
  bool invoker = true;
  // Fills in what the base class takes from a button kind: the command and the balloon mode. With
  // invoker false the command is a CommandSwitcher, which has no "own" step to log.
  bool buildButton(const std::u16string& name, const Params& params) override {
    auto context = ItemBuilders::screenContext(params);
    auto model = context ? context->getDataModel() : nullptr;
    if (invoker)
      command_ = keep(CommandInvoker::create(name, model, step("own")));
    else
      command_ = keep(CommandSwitcher::create(name, model));
    balloonMode_ = mode;
    return true;
  }
  std::shared_ptr<CommandBinding> step(const std::string& name) {
    // The lambda holds a bare pointer to this factory. Binding it to alive_, which goes when the
    // factory goes, keeps the command from running after that.
    return bindCommand(makeShared(new TargetCommand([this, name](const AnyRef&) { log->push_back(name); })), alive_);
  }
  // The cast is unchecked, so this is valid only once build has set a group as the component.
  std::shared_ptr<GuiContainer> group() { return std::static_pointer_cast<GuiContainer>(component()); }
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class ItemBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = CreateWindowExW(0, u"Static", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    // Access, model and context all work on the same meta_, so a change a test makes in caps_ is
    // seen through each of them.
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    context_->window = screen_;
    context_->metaData = &meta_;
    context_->dataModel = model_;
    context_->controlIdPool = pool_;
  }
  void TearDown() override { DestroyWindow(screen_); }
  Params params(std::initializer_list<std::pair<const char16_t*, int32_t>> values) {
    Params set = hash(values);
    set->add(std::make_shared<ObjectItem>(context_, u"ScreenContext"), u"context");
    return set;
  }
  // The icon's rectangle in layout units (the scale is one to one here).
  RECT placeOf(const std::shared_ptr<GuiComponent>& icon) {
    icon->show();
    RECT rect{};
    GetWindowRect(icon->getHwnd(), &rect);
    // GetWindowRect gives screen coordinates. Mapping both corners into the page makes them
    // comparable with the x and y of the layout.
    MapWindowPoints(nullptr, screen_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  std::shared_ptr<GuiComponent> iconOf(TestButtonFactory& factory) {
    auto group = factory.group();
    // Only direct children of the group are searched; null means that no balloon was built.
    for (const auto& child : group->children())
      if (child->getClassName() == u"BalloonIconComponent") return child;
    return nullptr;
  }

  // Must stay above meta_, which is constructed with its address.
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<ScreenContext> context_ = std::make_shared<ScreenContext>();
};

TEST_F(ItemBuilder, TheBalloonSitsLeftOfTheItemShiftedByTheOffset) {
  TestButtonFactory keeper;
  const ItemRect item{100, 40, 80, 22, 0};
  struct Case {
    Params balloon;
    int32_t offset;
    LONG x, y;
  };
  // By default the icon ends one unit before the item: 100 - 17 - 1 = 82. The offset is added to
  // the item's y, giving 40 + 2 = 42 or 40 - 2 = 38. An x from "balloon" is taken as it is, but a
  // y from there is still shifted: 10 + 2 = 12. With x alone, y stays that of the item.
  const Case cases[] = {{nullptr, 2, 82, 42},
                        {nullptr, -2, 82, 38},
                        {hash({{u"x", 5}}), 2, 5, 42},
                        {hash({{u"x", 5}, {u"y", 10}}), 2, 5, 12}};
  for (const Case& c : cases) {
    Params set = params({});
    if (c.balloon) set->add(c.balloon, u"balloon");
    const RECT rect = placeOf(ItemBuilders::createBalloonIcon(keeper, set, item, c.offset, false, u"duplex", u""));
    EXPECT_EQ(c.x, rect.left) << c.offset;
    EXPECT_EQ(c.y, rect.top) << c.offset;
    EXPECT_EQ(17, rect.right - rect.left);
    EXPECT_EQ(17, rect.bottom - rect.top);
  }
  Params off = params({});
  // A plain false in place of a set of coordinates suppresses the icon altogether.
  off->add(std::make_shared<DI::Boolean>(false), u"balloon");
  EXPECT_FALSE(ItemBuilders::createBalloonIcon(keeper, off, item, 2, false, u"duplex", u""));
}

TEST_F(ItemBuilder, ACaptionTouchingTheFeaturePictureMovesRightOfIt) {
  const ItemRect item{10, 40, 100, 22, 0};
  struct Case {
    Params icon;
    int32_t x;
  };
  // The caption covers x 10 to 110 and y 26 to 40. A picture that meets it pushes it one unit past
  // the picture's right edge: 0 + 10 + 1 = 11, or 50 + 30 + 1 = 81. An empty picture, or one
  // starting at 200, leaves it at 10.
  const Case cases[] = {{nullptr, 10},
                        {hash({{u"x", 0}, {u"y", 20}, {u"width", 10}, {u"height", 10}}), 11},  // touches the edge
                        {hash({{u"x", 50}, {u"y", 0}, {u"width", 30}, {u"height", 30}}), 81},
                        {hash({{u"x", 50}, {u"y", 0}, {u"width", 0}, {u"height", 30}}), 10},
                        {hash({{u"x", 200}, {u"y", 0}, {u"width", 30}, {u"height", 30}}), 10}};
  for (const Case& c : cases) {
    Params set = params({});
    if (c.icon) set->add(c.icon, u"icon");
    const ItemRect caption = ItemBuilders::getLabelLayout(set, u"copies", item);
    EXPECT_EQ(c.x, caption.x);
    // A one-line caption is 14 high and stands right above the item: 40 - 14 = 26.
    EXPECT_EQ(26, caption.y);
    // The caption is moved, not narrowed, so its right end shifts by the same amount.
    EXPECT_EQ(100, caption.width);
  }
}

TEST_F(ItemBuilder, AGroupIsCaptionedUnlessLabelIsFalseOrItsRectangleEmpty) {
  TestButtonFactory keeper;
  auto text = std::make_shared<DI::Set::Hash>();
  text->add(std::make_shared<DI::String>(u"Shown"), u"text");
  struct Case {
    DataItemRef label;
    ItemRect rect;
    const char16_t* caption;  // null: a plain group without a window
  };
  // Without "label" the caption comes from the item's name, and a set with "text" replaces it.
  // Either a false label or a width of 0 is enough to get the plain group.
  const Case cases[] = {{nullptr, {10, 10, 80, 14, 0}, u"copies"},
                        {text, {10, 10, 80, 14, 0}, u"Shown"},
                        {std::make_shared<DI::Boolean>(false), {10, 10, 80, 14, 0}, nullptr},
                        {nullptr, {10, 10, 0, 14, 0}, nullptr}};
  for (const Case& c : cases) {
    Params set = params({});
    if (c.label) set->add(c.label, u"label");
    auto group = ItemBuilders::createGroup(keeper, set, u"copies", c.rect, 1);
    ASSERT_TRUE(group);
    group->updateText();
    if (c.caption) {
      ASSERT_TRUE(group->getHwnd());
      EXPECT_EQ(std::u16string(c.caption), tesnav::ui::text(group->getHwnd()));
    } else {
      EXPECT_FALSE(group->getHwnd());
      EXPECT_EQ(GuiComponent::kNoControlId, group->getControlId());
    }
  }
}

TEST_F(ItemBuilder, AManualBalloonIsCentredOnTheButton) {
  struct Case {
    int32_t height;
    LONG y;
  };
  // The icon is 17 high, so it is shifted by (height - 17) / 2, cut toward zero: 22 gives 50 + 2 =
  // 52, 16 gives 50 + 0 and 10 gives 50 - 3 = 47. Rounding down instead would give 49 and 46 for
  // the two small buttons.
  for (const Case& c : {Case{22, 52}, Case{16, 50}, Case{10, 47}}) {
    TestButtonFactory factory;
    factory.mode = ButtonAgentFactory::BalloonManual;
    factory.build(u"register", params({{u"x", 30}, {u"y", 50}, {u"width", 60}, {u"height", c.height}}));
    auto icon = iconOf(factory);
    ASSERT_TRUE(icon) << c.height;
    EXPECT_EQ(c.y, placeOf(icon).top) << c.height;
  }
}

TEST_F(ItemBuilder, AButtonNamedAfterAFeatureFollowsItsState) {
  caps_.items[u"restore"] = {u"pickone", u"on", u"on"};
  // Both passes expect the same following, which shows that it does not hang on the balloon being
  // there.
  for (bool balloon : {true, false}) {
    TestButtonFactory factory;
    Params set = params({{u"x", 30}, {u"y", 50}, {u"width", 60}});
    if (!balloon) set->add(std::make_shared<DI::Boolean>(false), u"balloon");
    factory.build(u"restore", set);
    auto group = factory.group();
    ASSERT_TRUE(group);
    EXPECT_EQ(balloon, iconOf(factory) != nullptr);
    group->updateText();
    // Changed only after the button was built, so the disabled window below must come from the
    // reaction to notifyUpdate and not from the build.
    caps_.items[u"restore"].disabled = 1;
    model_->notifyUpdate();
    auto button = group->findComponent(u"PushButtonComponent", u"restore");
    ASSERT_TRUE(button);
    EXPECT_FALSE(IsWindowEnabled(button->getHwnd()));
    // caps_ is shared by both passes, so the next button has to start from an enabled feature.
    caps_.items[u"restore"].disabled = 0;
  }
  TestButtonFactory other;
  other.build(u"other", params({}));
  EXPECT_FALSE(iconOf(other));  // not an item of the model: no balloon, no follower
}

TEST_F(ItemBuilder, ActionsRunBehindTheInvokersOwnCommand) {
  std::vector<std::string> log;
  // In the second pass a CommandSwitcher takes the invoker's place. The actions are then not run
  // either, and the log stays empty.
  for (bool invoker : {true, false}) {
    TestButtonFactory factory;
    factory.log = &log;
    factory.invoker = invoker;
    auto actions = std::make_shared<DI::Set::Array>();
    auto call = std::make_shared<DI::Function>(u"screen", u"help");
    call->bindFunction(makeShared(new MemberFunction([&log](const AnyRef&) { log.push_back("action"); })));
    // The target belongs to this pass's factory, so the call is made anew for each factory.
    call->bindTarget(factory.alive_);
    actions->add(call, u"");
    Params set = params({});
    set->add(actions, u"actions");
    factory.build(u"help", set);
    // Drops the entries of the previous pass and anything logged while building, so that only the
    // notification below counts.
    log.clear();
    // Notifies the button's owner directly, in place of a real press.
    factory.group()->findOwner(u"", u"help")->onNotify(0, nullptr);
    EXPECT_EQ(invoker ? std::vector<std::string>({"own", "action"}) : std::vector<std::string>(), log);
  }
}

TEST(TargetCommands, TextAndPredicateCommands) {
  std::vector<std::u16string> opened;
  auto screen = std::make_shared<int>(0);
  auto open = [&opened](const AnyRef&, const std::u16string& name) { opened.push_back(name); };
  // An empty text is still an argument, so the operation runs and receives it.
  makeTargetTextCommand(screen, open, u"")->execute();
  EXPECT_EQ(std::vector<std::u16string>{u""}, opened);

  auto noText = TargetTextCommand::create(open);
  // An integer does not pass for a text: execute answers false and the operation is not called.
  noText->addIntArgument(3);
  EXPECT_FALSE(noText->execute(screen));
  EXPECT_EQ(1u, opened.size());

  bool answer = false;
  auto gate = makeTargetPredicateCommand(screen, [&answer](const AnyRef&) { return answer; });
  // The appended command runs only when the predicate answers true, so the first execute opens
  // nothing and the second opens "after".
  gate->append(makeTargetTextCommand(screen, open, u"after"));
  gate->execute();
  EXPECT_EQ(1u, opened.size());
  answer = true;
  gate->execute();
  EXPECT_EQ(u"after", opened.back());
  // The answer is still true here, so the false from invoke can only come from the lost target.
  screen.reset();
  EXPECT_FALSE(gate->invoke());
}

}  // namespace
