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

// Everything a reader sees of every item: the value copy conditions read,
// then the description (value, flags, options with their constraint
// results, limits) and the data values.
std::vector<std::string> fullState(ItemTable& items) {
  std::vector<std::string> out;
  auto held = [](const ConditionSetResultList& results) {
    std::string s;
    for (auto& r : results) s += r->held ? "1" : "0";
    return s;
  };
  for (CapsItem* item : items.items()) {
    std::string s = tesnav::utf8FromUtf16(item->getName() + u"=" + item->getCurrentValueCopy());
    auto d = item->getDescription();
    s += " [" + tesnav::utf8FromUtf16(d->currentValue) + "]";
    s += d->hidden ? " hidden" : "";
    s += d->disabled ? " disabled" : "";
    s += d->locked ? " locked" : "";
    s += " rules " + held(d->constraintResults);
    for (auto& o : d->kindData.options)
      s += " " + tesnav::utf8FromUtf16(o->name) + (o->disabled ? "-" : "+") + held(o->constraintDescriptions);
    if (d->kindData.hasRange)
      s += " range " + std::to_string(d->kindData.range.minValue) + ".." + std::to_string(d->kindData.range.maxValue);
    if (d->kindData.hasLimit)
      s += " limit " + std::to_string(d->kindData.limit.minLength) + ".." + std::to_string(d->kindData.limit.maxLength);
    for (auto& v : item->getDataValues()) s += " data " + tesnav::utf8FromUtf16(v.value);
    out.push_back(s);
  }
  return out;
}

// A single set as the database makes it: accepted, or refused with the
// item moved, the changed item's dependents are brought in line.
bool setLikeTheDatabase(ItemTable& items, const Text& name, const Text& value, bool incremental) {
  CapsItem* item = items.find(name);
  if (!item) return false;
  Text before = item->getCurrentValueCopy();
  bool accepted = item->setValue(value, 0);
  if (accepted || item->getCurrentValueCopy() != before) {
    if (incremental)
      items.recomputeAfterChange({name});
    else
      items.recomputeAll();
  }
  return accepted;
}

}  // namespace

// The settings that feed derived items (installed options and the tray,
// paper, media, layout and finishing settings their rules read), set one
// after the other: the incremental recompute of each set leaves every item
// as a full recompute after the same set does.
TEST(Recompute, SingleSetsReachTheFullRecomputeState) {
  MetricLocale metric;
  LoadedModel inc, full;
  ASSERT_TRUE(inc.load(sampleModulePath(), kSampleModel));
  ASSERT_TRUE(full.load(sampleModulePath(), kSampleModel));
  inc.items.recomputeAll();
  inc.items.recomputeAfterChange({});  // builds the dependency index
  full.items.recomputeAll();
  ASSERT_EQ(fullState(inc.items), fullState(full.items));
  const std::pair<Text, Text> sets[] = {
      {u"optionaltray", u"2tray"},
      {u"lctunit", u"installed"},
      {u"papersettings_inputtray", u"tray4"},
      {u"papersettings_list", u"tray4:a3;largecapacitytray:letter;"},
      {u"documentsize", u"a3"},
      {u"standardpages_inputtray", u"tray4"},
      {u"standardpages_mediatype", u"thick1"},
      {u"orientation", u"landscape"},
      {u"duplex", u"opentotop"},
      {u"slipsheet", u"on"},
      {u"layout", u"2pagespersheet"},
      {u"poster", u"on"},
      {u"layout", u"1pagepersheet"},
      {u"booklet", u"booklet"},
      {u"frontcover", u"on"},
      {u"frontcover_inputtray", u"largecapacitytray"},
      {u"optionaltray", u"notinstalled"},
      {u"lctunit", u"notinstalled"},
      {u"duplexunit", u"notinstalled"},
      {u"booklet", u"off"},
      {u"staple", u"2atleft"},
      {u"printsize", u"a4"},
      {u"reduceenlarge", u"zoom"},
      {u"zoomvalue", u"150"},
      {u"colorbw", u"blackandwhite"},
      {u"documentsize", u"custompapersize"},
      {u"custompapersize_width_mm", u"1500"},
  };
  for (auto& [name, value] : sets) {
    bool a = setLikeTheDatabase(inc.items, name, value, true);
    bool b = setLikeTheDatabase(full.items, name, value, false);
    EXPECT_EQ(a, b) << tesnav::utf8FromUtf16(name + u"=" + value);
    ASSERT_EQ(fullState(inc.items), fullState(full.items)) << tesnav::utf8FromUtf16(name + u"=" + value);
  }
}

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

// Deferred sets (mode 1) leave their dependents to the next read; one
// incremental recompute over every item set since then leaves the state one
// full recompute gives, whatever the sets were.
TEST(Recompute, DeferredSetsReachTheFullRecomputeStateAtOnce) {
  MetricLocale metric;
  LoadedModel inc, full;
  ASSERT_TRUE(inc.load(sampleModulePath(), kSampleModel));
  ASSERT_TRUE(full.load(sampleModulePath(), kSampleModel));
  inc.items.recomputeAll();
  inc.items.recomputeAfterChange({});  // builds the dependency index
  full.items.recomputeAll();
  std::vector<std::pair<Text, std::vector<Text>>> choices;
  for (CapsItem* item : full.items.items()) {
    if (item->getKind() != u"pickone") continue;
    std::vector<Text> names;
    for (auto& o : ItemValueSetList(item->getDescription()->kindData.options)) names.push_back(o->name);
    if (names.size() > 1) choices.push_back({item->getName(), names});
  }
  std::mt19937 random(2024);
  for (int batch = 0; batch < 150; ++batch) {
    TextList set;
    std::string what;
    for (int n = 1 + static_cast<int>(random() % 5); n > 0; --n) {
      auto& [name, options] = choices[random() % choices.size()];
      const Text& value = options[random() % options.size()];
      ASSERT_EQ(inc.item(name).setValue(value, 1), full.item(name).setValue(value, 1));
      set.push_back(name);
      what += " " + tesnav::utf8FromUtf16(name + u"=" + value);
    }
    inc.items.recomputeAfterChange(set);
    full.items.recomputeAll();
    ASSERT_EQ(fullState(inc.items), fullState(full.items)) << "batch " << batch << what;
  }
}
