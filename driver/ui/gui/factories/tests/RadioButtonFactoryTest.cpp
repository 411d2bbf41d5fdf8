// Where the radio group's factory places the options of "members": entries
// in key order, each defaulting to the previous one's place, kept only when
// they move away from it.
#include <gtest/gtest.h>

#include "DataItem.h"
#include "RadioButtonAgentFactory.h"

namespace {

std::shared_ptr<DI::Set::Hash> entry(std::initializer_list<std::pair<const char16_t*, int32_t>> values) {
  auto set = std::make_shared<DI::Set::Hash>();
  for (const auto& [key, value] : values) set->add(std::make_shared<DI::Integer>(value), key);
  return set;
}

std::u16string oneLine(const std::u16string&) { return u"Option"; }

TEST(RadioButtonFactory, MembersTakeTheRunningPlaceInKeyOrder) {
  auto members = std::make_shared<DI::Set::Hash>();
  members->add(entry({{u"y", 30}}), u"b_second");
  members->add(entry({{u"width", 50}}), u"a_first");
  const ItemRect item{10, 20, 100, 60, 0};
  const auto positions = RadioButtonAgentFactory::memberPositions(members, item, oneLine);
  ASSERT_EQ(1u, positions.size());  // the first repeats the item's place
  const ItemRect& second = positions.at(u"b_second");
  EXPECT_EQ(10, second.x);
  EXPECT_EQ(30, second.y);
  EXPECT_EQ(50, second.width);
  EXPECT_EQ(14, second.height);
}

TEST(RadioButtonFactory, ATwoLineTextMakesATallerButtonAndNoMembersPlaceNothing) {
  auto members = std::make_shared<DI::Set::Hash>();
  members->add(entry({{u"x", 5}}), u"wide");
  members->add(std::make_shared<DI::Integer>(3), u"broken");  // not an object: every value takes its default
  const auto positions = RadioButtonAgentFactory::memberPositions(
      members, {}, [](const std::u16string&) { return std::u16string(u"Two\nLines"); });
  ASSERT_EQ(1u, positions.size());
  EXPECT_EQ(27, positions.at(u"wide").height);
  EXPECT_TRUE(RadioButtonAgentFactory::memberPositions(nullptr, {}, oneLine).empty());
}

}  // namespace
