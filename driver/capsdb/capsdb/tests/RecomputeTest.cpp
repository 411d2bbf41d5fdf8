#include <gtest/gtest.h>

#include <random>

#include "ModelFixture.h"

using namespace capsdb;
using namespace capsdb::testing;

namespace {

std::vector<std::string> state(ItemTable& items) {
  std::vector<std::string> out;
  for (CapsItem* item : items.items()) {
    auto d = item->getDescription();
    std::string s = tesnav::utf8FromUtf16(item->getName() + u"=" + item->getCurrentValueCopy());
    s += item->isHidden() ? " hidden" : "";
    s += item->isConstrained() ? " disabled" : "";
    for (auto& o : d->kindData.options) s += o->disabled ? " -" : " +";
    out.push_back(s);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Setting values one by one with the incremental recompute ends in the
// state that a full recompute after every set gives.
TEST(Recompute, IncrementalEqualsFull) {
  MetricLocale metric;
  LoadedModel inc, full;
  ASSERT_TRUE(inc.load(sampleModulePath(), kSampleModel));
  ASSERT_TRUE(full.load(sampleModulePath(), kSampleModel));
  inc.items.recomputeAll();
  full.items.recomputeAll();
  std::vector<std::pair<Text, std::vector<Text>>> choices;
  for (CapsItem* item : full.items.items()) {
    if (item->getKind() != u"pickone") continue;
    std::vector<Text> names;
    for (auto& o : ItemValueSetList(item->getDescription()->kindData.options)) names.push_back(o->name);
    if (names.size() > 1) choices.push_back({item->getName(), names});
  }
  std::mt19937 random(12345);
  size_t refreshed = 0;
  for (int step = 0; step < 400; ++step) {
    auto& [name, options] = choices[random() % choices.size()];
    const Text& value = options[random() % options.size()];
    int32_t mode = random() % 4 == 0 ? 1 : 0;
    bool a = inc.item(name).setValue(value, mode);
    bool b = full.item(name).setValue(value, mode);
    ASSERT_EQ(a, b);
    if (a) {
      inc.items.recomputeAfterChange({name});
      refreshed += inc.items.lastRefreshCount();
      full.items.recomputeAll();
    }
    ASSERT_EQ(state(inc.items), state(full.items))
        << "step " << step << " " << tesnav::utf8FromUtf16(name + u"=" + value);
  }
  // Far fewer items refreshed than a full walk each time.
  EXPECT_LT(refreshed, 400 * full.items.size() / 4);
}
