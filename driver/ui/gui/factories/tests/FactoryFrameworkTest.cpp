// What every factory shares: the layout parameter readers, the label
// height, the keep-alive list and the creator protocol; and the sheet record.
#include <gtest/gtest.h>

#include <vector>

#include "AgentFactory.h"
#include "Command.h"
#include "FactoryHelpers.h"
#include "LayoutParams.h"
#include "PropertySheetLayoutFactory.h"

namespace {

// One entry of each kind the readers are tried on: an integer, a string, a boolean and an array.
std::shared_ptr<DI::Set::Hash> params() {
  auto set = std::make_shared<DI::Set::Hash>();
  set->add(std::make_shared<DI::Integer>(7), u"x");
  set->add(std::make_shared<DI::String>(u"seven"), u"name");
  set->add(std::make_shared<DI::Boolean>(true), u"edge");
  set->add(std::make_shared<DI::Set::Array>(), u"list");
  return set;
}

TEST(LayoutParams, ItemsOfTheWrongTypeOrAbsentGiveTheDefault) {
  auto set = params();
  EXPECT_EQ(7, LayoutParams::getInt(set, u"x", -1));
  // The entry exists but is a string, so the reader falls back to -1 just as it does for the
  // absent "y".
  EXPECT_EQ(-1, LayoutParams::getInt(set, u"name", -1));
  EXPECT_EQ(-1, LayoutParams::getInt(set, u"y", -1));
  EXPECT_TRUE(LayoutParams::getBool(set, u"edge", false));
  EXPECT_EQ(u"seven", LayoutParams::getText(set, u"name", u"none"));
  EXPECT_EQ(u"none", LayoutParams::getText(set, u"absent", u"none"));
  EXPECT_TRUE(LayoutParams::getAny(set, u"list", u""));
  // The last argument is a pattern for the entry's type: an empty one takes anything, this one
  // accepts the array, and the exact name of the hash type refuses it.
  EXPECT_TRUE(LayoutParams::getAny(set, u"list", u"DI::Set.*"));
  EXPECT_FALSE(LayoutParams::getAny(set, u"list", u"DI::Set::Hash"));
}

TEST(LayoutParams, ASetThatNeverHeldAnEntryGivesEachReadersDefault) {
  auto empty = std::make_shared<DI::Set::Hash>();
  EXPECT_EQ(5, LayoutParams::getInt(empty, u"x", 5));
  EXPECT_EQ(5, LayoutParams::getIntStrict(empty, u"x", 5));
  EXPECT_TRUE(LayoutParams::getBool(empty, u"edge", true));
  // Unlike a set that has entries, where an absent text gives the caller's u"none", an empty set
  // gives an empty text. The object reader likewise gives null although a default object is
  // passed.
  EXPECT_EQ(u"", LayoutParams::getText(empty, u"name", u"none"));
  EXPECT_FALSE(LayoutParams::getObject(empty, u"context", std::make_shared<int>(1), u"ScreenContext"));
}

TEST(FactoryHelpers, LabelHeightCountsLines) {
  struct Case {
    const char16_t* text;
    int32_t height;
  };
  // The first line counts 14 and each further one 13, so "a\n\nb" gives 14 + 2 * 13 = 40. A line
  // break at the end opens no new line, and an empty text still counts as one.
  for (const Case& c : {Case{u"", 14}, Case{u"one", 14}, Case{u"a\nb", 27}, Case{u"a\nb\n", 27}, Case{u"a\n\nb", 40}})
    EXPECT_EQ(c.height, labelHeight(c.text));
}

TEST(FactoryHelpers, TargetCommandHoldsItsTargetWeakly) {
  auto target = std::make_shared<int>(0);
  auto command = makeTargetCommand<int>(target, [](int& value) { ++value; });
  command->execute();
  EXPECT_EQ(1, *target);
  // This drops the last strong reference, so the command finds its target gone and invoke answers
  // false.
  target.reset();
  EXPECT_FALSE(command->invoke());
}

// A factory whose build keeps objects and then fails.
std::vector<int>* g_released = nullptr;
// Writes its id to g_released when it dies, so the vector records the order of release; g_released
// must point to a living vector by then.
struct Tracked {
  explicit Tracked(int i) : id(i) {}
  int id;
  ~Tracked() { g_released->push_back(id); }
};
struct FailingFactory : GuiAgentFactory {
  void build(const std::u16string&, const std::shared_ptr<DI::Set::Hash>&) override {
    keep(std::make_shared<Tracked>(1));
    // An empty pointer is not counted, which is why three calls to keep leave a count of two.
    keep(std::shared_ptr<Tracked>());
    keep(std::make_shared<Tracked>(2));
    throw std::runtime_error("half-way");
  }
};

TEST(AgentFactory, AFailedBuildStillHandsOutItsFactoryAndKeptObjectsGoLastFirst) {
  std::vector<int> released;
  g_released = &released;
  {
    // The exception thrown by build does not come through createAgent; the caller sees it only as
    // an agent without a component.
    auto factory = createAgent<FailingFactory>("Bad Allocation in FailingFactory::createComponent", u"x", nullptr);
    ASSERT_TRUE(factory);
    EXPECT_FALSE(factory->getComponent());
    EXPECT_EQ(2u, static_cast<AgentFactory&>(*factory).keptCount());
    // Kept objects live as long as the agent, even after a failed build. Leaving this block
    // releases the agent, and with it id 2 before id 1.
    EXPECT_TRUE(released.empty());
  }
  EXPECT_EQ((std::vector<int>{2, 1}), released);
}

TEST(PropertySheetLayoutFactory, PageNamesAndSizes) {
  auto set = std::make_shared<DI::Set::Hash>();
  auto names = std::make_shared<DI::Set::Array>();
  names->add(std::make_shared<DI::String>(u"page_a"), u"0");
  // An entry that is no string is skipped and leaves no gap: the two names around it end up side
  // by side.
  names->add(std::make_shared<DI::Integer>(3), u"1");
  names->add(std::make_shared<DI::String>(u"page_b"), u"2");
  set->add(names, u"page_names");
  set->add(std::make_shared<DI::Integer>(300), u"page_width_du");
  auto sheetLayout =
      valueAs<PropertySheetLayout>(PropertySheetLayoutFactory::createComponent(u"sheet", set)->getComponent());
  ASSERT_TRUE(sheetLayout);
  EXPECT_EQ((std::vector<std::u16string>{u"page_a", u"page_b"}), sheetLayout->pageNames);
  EXPECT_EQ(300, sheetLayout->pageWidth);
  EXPECT_EQ(0, sheetLayout->pageHeight);
}

}  // namespace
