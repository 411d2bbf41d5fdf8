// Data items, sets and the action lists that become command chains.
#include <gtest/gtest.h>

#include <vector>

#include "Command.h"
#include "ComponentItem.h"
#include "DataItem.h"
#include "TypeRegistry.h"

namespace {

// A function whose commands record the text of their arguments when run.
struct Logging : RegisteredFunction {
  // Belongs to the test. The function and its commands keep only this pointer, so the log must
  // outlive them.
  std::vector<std::vector<CommandArgument>>* runs;
  // Copied into each command when call makes it. A later change affects only the commands bound
  // afterwards.
  bool answer = true;
  explicit Logging(std::vector<std::vector<CommandArgument>>* log) : runs(log) {}
  // Makes a new command for each call, so two bindings of one function collect separate arguments.
  AnyRef call(const AnyRef& target) override {
    struct Run : Command {
      std::vector<std::vector<CommandArgument>>* runs;
      bool answer;
      bool execute(const AnyRef&) override {
        // The log entry is made before the answer is returned, so a command that answers false is
        // counted as well.
        runs->push_back(arguments());
        return answer;
      }
    };
    auto command = std::make_shared<Run>();
    command->runs = runs;
    command->answer = answer;
    return bindCommand(command, target);
  }
};

// Gives a function item both its target and its function. An item lacking them, like "unbound"
// below, contributes no command to a chain.
DataItemRef boundCall(const std::shared_ptr<RegisteredFunction>& function, const AnyRef& target) {
  auto item = std::make_shared<DI::Function>(u"screen", u"run");
  item->bindTarget(target);
  item->bindFunction(function);
  return item;
}

// Five adds leave three keys: the second "a" does not replace the value 2, and the empty key is
// not stored. "B" (0x42) comes before "a" (0x61) because keys are ordered by code unit, not
// alphabetically.
TEST(DataItems, HashKeysInCodeUnitOrderFirstValueStays) {
  DI::Set::Hash hash;
  EXPECT_FALSE(hash.value());
  hash.add(std::make_shared<DI::Integer>(1), u"b");
  hash.add(std::make_shared<DI::Integer>(2), u"a");
  hash.add(std::make_shared<DI::Integer>(3), u"B");
  hash.add(std::make_shared<DI::Integer>(4), u"a");
  hash.add(std::make_shared<DI::Integer>(5), u"");
  EXPECT_EQ((std::vector<std::u16string>{u"B", u"a", u"b"}), hash.keys());
  EXPECT_EQ(2, *valueAs<int32_t>(hash.get(u"a")->value()));
}

TEST(DataItems, ArrayKeysAndPositions) {
  DI::Set::Array array;
  // Of the four adds three stay: a repeated "x" is dropped, while empty keys may repeat. Position
  // 2 is therefore the last item, whose text is empty. Lookup goes by position written as text; a
  // position past the end or an empty text gives null.
  for (const char16_t* key : {u"", u"x", u"x", u""}) array.add(std::make_shared<DI::String>(key), key);
  ASSERT_EQ(3u, array.items()->size());
  EXPECT_EQ(u"", *valueAs<std::u16string>(array.get(u"2")->value()));
  EXPECT_FALSE(array.get(u"3"));
  EXPECT_FALSE(array.get(u""));
}

TEST(DataItems, ValuesAreCopiesAndComponentCopiesShareParameters) {
  DI::Integer five(5);
  *valueAs<int32_t>(five.value()) = 6;
  EXPECT_EQ(5, five.get());

  ComponentItem original(u"tray");
  EXPECT_EQ(u"#Undefined#", original.type());
  EXPECT_FALSE(original.value());
  original.setParam(u"x", std::make_shared<DI::Integer>(1));
  ComponentItem copy(original);
  copy.setParam(u"y", std::make_shared<DI::Integer>(2));
  EXPECT_TRUE(original.getParam(u"y"));
}

// A bound function item starts a command, and the items after it become its arguments until the
// next function item. Nested arrays are flattened, so the first command gets 1, true, "text", 2
// and 3, and the second gets none.
TEST(DataItems, ActionListBecomesChainWithFlattenedArguments) {
  std::vector<std::vector<CommandArgument>> runs;
  auto function = std::make_shared<Logging>(&runs);
  auto target = std::make_shared<int>(0);
  auto nested = [](int32_t value) {
    auto array = std::make_shared<DI::Set::Array>();
    array->add(std::make_shared<DI::Integer>(value), u"");
    return array;
  };
  auto actions = std::make_shared<DI::Set::Array>();
  actions->add(std::make_shared<DI::String>(u"ignored before the first call"), u"");
  actions->add(boundCall(function, target), u"");
  actions->add(std::make_shared<DI::Integer>(1), u"");
  actions->add(std::make_shared<DI::Boolean>(true), u"");
  actions->add(std::make_shared<DI::String>(u"text"), u"");
  actions->add(nested(2), u"");
  actions->add(nested(3), u"");
  // Without target and function this item yields no command, yet it ends the argument list of the
  // call before it. The string after it therefore goes to neither command.
  actions->add(std::make_shared<DI::Function>(u"unbound", u"call"), u"");
  actions->add(std::make_shared<DI::String>(u"dropped"), u"");
  actions->add(boundCall(function, target), u"");
  auto chain = collectFunctionItems(actions);
  ASSERT_TRUE(chain);
  chain->execute();
  ASSERT_EQ(2u, runs.size());
  EXPECT_EQ((std::vector<CommandArgument>{int32_t(1), true, std::u16string(u"text"), int32_t(2), int32_t(3)}), runs[0]);
  EXPECT_TRUE(runs[1].empty());
  // A list without calls gives a null chain, so a caller has to test the result before executing
  // it.
  EXPECT_FALSE(collectFunctionItems(std::make_shared<DI::Set::Array>()));
}

TEST(Commands, ChainStopsAtTheFirstFalse) {
  std::vector<std::vector<CommandArgument>> runs;
  auto yes = std::make_shared<Logging>(&runs);
  auto no = std::make_shared<Logging>(&runs);
  // Has to be set before call, which copies the answer into the command.
  no->answer = false;
  // Must stay in scope until the chain has run, since bindings do not keep their targets alive.
  auto target = std::make_shared<int>(0);
  // The first binding is also the head of the chain. With the order yes, no, yes the first two are
  // logged and the third is not run, which gives 2.
  auto chain = valueAs<CommandBinding>(yes->call(target));
  chain->append(valueAs<CommandBinding>(no->call(target)));
  chain->append(valueAs<CommandBinding>(yes->call(target)));
  chain->execute();
  EXPECT_EQ(2u, runs.size());
}

TEST(Commands, TextCommandsNeedTextArgumentsAndALiveTarget) {
  std::vector<std::u16string> seen;
  TextPairFunction setValue(
      [&](const AnyRef&, const std::u16string& a, const std::u16string& b) { seen.push_back(a + u"=" + b); });
  auto target = std::make_shared<int>(0);
  auto good = valueAs<CommandBinding>(setValue.call(target));
  good->command()->addTextArgument(u"duplex");
  good->command()->addTextArgument(u"on");
  auto wrongKinds = valueAs<CommandBinding>(setValue.call(target));
  wrongKinds->command()->addTextArgument(u"duplex");
  // The count of arguments is right but the second is not text, so the invocation is refused as a
  // whole.
  wrongKinds->command()->addBoolArgument(true);
  EXPECT_TRUE(good->invoke());
  EXPECT_FALSE(wrongKinds->invoke());
  target.reset();  // bindings hold their targets weakly
  EXPECT_FALSE(good->invoke());
  // Three invocations leave one entry: neither the wrong argument kind nor the dead target reached
  // the lambda.
  EXPECT_EQ(std::vector<std::u16string>{u"duplex=on"}, seen);
}

}  // namespace
