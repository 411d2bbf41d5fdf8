// Conditions and constraint chains of the watermark features, and the host
// lookups they make.
#include <gtest/gtest.h>

#include "WatermarkConstraint.h"

namespace {

// Checks how watermark conditions and constraints are judged against a set of values, with a fake
// host behind it. A name found in the context's own values is settled there; another name goes to
// the host callback, which notes it in this list and may return text that has to be given back
// through the release callback. The list and the release counter are shared by the tests, so SetUp
// clears both.
std::vector<std::u16string> g_asked;
// Knows a single name and answers null for others. The text is allocated anew for each answer and
// belongs to the caller until it is passed to release.
char16_t* answer(void*, const char16_t* name) {
  g_asked.push_back(name);
  if (std::u16string(name) != u"documentsize") return nullptr;
  auto* text = new char16_t[3]{u'a', u'4', 0};
  return text;
}
int g_releases = 0;
// Must stay delete[], to match the new[] in answer.
void release(char16_t* text) {
  ++g_releases;
  delete[] text;
}

std::shared_ptr<WatermarkCondition> term(const char16_t* name, const char16_t* value, const char16_t* op) {
  return std::make_shared<WatermarkCondition>(name, value, op);
}

class Conditions : public ::testing::Test {
 protected:
  void SetUp() override {
    g_asked.clear();
    g_releases = 0;
    context_.values = {{u"wmk_print", u"off"}, {u"wmk_color", u"wmk_color_red"}};
    context_.valueAccess = CopyPluginValueAccess(&access_);
  }
  // The context word 7 only has to differ from zero, which would switch the host lookups off.
  PluginValueAccess access_{7, &answer, &release};
  FeatureContext context_;
};

TEST_F(Conditions, TermsCompareExactlyAndUnknownOperatorsHold) {
  // The <> row holds although both sides are off, so an operator that is not known counts as true.
  // The ~ row fails all the same, because wmk_none has no value here or at the host.
  struct Case {
    const char16_t *name, *value, *op;
    bool result;
  } cases[] = {{u"wmk_print", u"off", u"==", true}, {u"wmk_print", u"Off", u"==", false},
               {u"wmk_print", u"on", u"!=", true},  {u"wmk_print", u"off", u"<>", true},
               {u"wmk_none", u"off", u"~", false},  {u"documentsize", u"a4", u"==", true}};
  for (const Case& c : cases) EXPECT_EQ(term(c.name, c.value, c.op)->evaluate(context_), c.result);
  // The lookup of wmk_none got null from the host, and nothing is released for that.
  EXPECT_EQ(g_releases, 1);  // the one text the host gave went back at once
}

TEST_F(Conditions, AChainIsEvaluatedFromItsTail) {
  auto first = term(u"wmk_none", u"x", u"==");
  first->next = term(u"wmk_color", u"wmk_color_blue", u"==");
  EXPECT_FALSE(first->evaluate(context_));
  EXPECT_TRUE(g_asked.empty());  // the first term's name was never looked up
  // With the tail now true the first term is reached. It asks the host for wmk_none, gets nothing
  // and fails, so the chain needs both terms to hold.
  first->next = term(u"wmk_color", u"wmk_color_red", u"==");
  EXPECT_FALSE(first->evaluate(context_));
  EXPECT_EQ(g_asked, std::vector<std::u16string>{u"wmk_none"});
}

// The two nodes want opposite values of wmk_print, so exactly one is active after each evaluation
// and the chain as a whole is true both times. In the second round the head already holds, yet the
// next node must still drop its old active flag; stopping at the first hit would leave it set.
TEST_F(Conditions, EveryNodeOfAConstraintChainIsRefreshed) {
  WatermarkConstraint head(term(u"wmk_print", u"on", u"=="));
  head.next = std::make_shared<WatermarkConstraint>(term(u"wmk_print", u"off", u"=="));
  // Reads the flags kept by the last evaluation, and none has run yet.
  EXPECT_FALSE(head.anyActive());
  EXPECT_TRUE(head.evaluate(context_));
  EXPECT_FALSE(head.active);
  EXPECT_TRUE(head.next->active);
  EXPECT_TRUE(head.anyActive());
  context_.values[u"wmk_print"] = u"on";
  EXPECT_TRUE(head.evaluate(context_));
  EXPECT_TRUE(head.active);
  EXPECT_FALSE(head.next->active);
}

// Both callbacks are present, so it is the zero word alone that stops the lookup. A null access
// has the same effect.
TEST_F(Conditions, AZeroContextWordSwitchesHostLookupsOff) {
  PluginValueAccess off{0, &answer, &release};
  context_.valueAccess = CopyPluginValueAccess(&off);
  std::u16string value;
  EXPECT_FALSE(context_.lookup(u"documentsize", value));
  context_.valueAccess = CopyPluginValueAccess(nullptr);
  EXPECT_FALSE(context_.lookup(u"documentsize", value));
  EXPECT_TRUE(g_asked.empty());
}

}  // namespace
