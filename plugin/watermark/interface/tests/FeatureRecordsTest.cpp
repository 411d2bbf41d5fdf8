// The watermark features as the host reads them through ids 42 to 47: the
// record bytes, the twenty definitions, the twins, the ranges and the
// constraints.
#include "WatermarkPluginFixture.h"

#include <cstring>
#include <vector>

#include "PluginItems.h"
#include "StringUtil.h"

namespace {

// The capabilities database reads the records through its own declarations.
static_assert(offsetof(CDB_PluginItemRecord, kind) == offsetof(FeatureInfoRecord, kind) &&
                  offsetof(CDB_PluginItemRecord, resettable) == offsetof(FeatureInfoRecord, hostAttributeB) &&
                  offsetof(CDB_PluginItemInfo, constraints) == offsetof(FeatureItemRecord, constraints) &&
                  offsetof(CDB_PluginItemInfo, count) == offsetof(FeatureItemRecord, optionCount) &&
                  offsetof(CDB_PluginOptionRecord, dataValues) == offsetof(FeatureOptionRecord, value) &&
                  offsetof(CDB_PluginTextNode, text) == offsetof(FeatureOptionValueRecord, value) &&
                  offsetof(CDB_PluginRangeData, maxValue) == offsetof(FeatureRangeRecord, maximum) &&
                  offsetof(CDB_PluginStringData, charType) == offsetof(FeatureStringRecord, charCheck) &&
                  offsetof(CDB_PluginConstraintSet, terms) == offsetof(FeatureConstraintRecord, conditions) &&
                  offsetof(CDB_PluginTermNode, third) == offsetof(FeatureConditionRecord, op),
              "records as the capabilities database reads them");

std::u16string text(const char16_t* p) { return p ? std::u16string(p) : std::u16string(u"<null>"); }

// Host settings the value access answers.
std::map<std::u16string, std::u16string> g_host;
int g_released = 0;
char16_t* hostValue(void*, const char16_t* name) {
  auto found = g_host.find(name);
  if (found == g_host.end()) return nullptr;
  auto* copy = new char16_t[found->second.size() + 1]();
  std::copy(found->second.begin(), found->second.end(), copy);
  return copy;
}
void hostRelease(char16_t* p) {
  ++g_released;
  delete[] p;
}

class FeatureRecords : public WatermarkPluginTest {
 protected:
  void SetUp() override {
    WatermarkPluginTest::SetUp();
    create();
    bind();
    g_host.clear();
    g_released = 0;
  }
  void hostAnswers(std::map<std::u16string, std::u16string> values) {
    g_host = std::move(values);
    attach(&access_);
  }
  PluginValueAccess access_{1, &hostValue, &hostRelease};
};

TEST_F(FeatureRecords, TheFeatureListInBuildingOrder) {
  struct Row {
    const char16_t* name;
    const char16_t* kind;
    int32_t priority;
    uint32_t hostB;
  } rows[] = {
      {u"wmk_editbtn", u"pickone", 1200, 0},       {u"wmk_print", u"pickone", 1060, 1},
      {u"wmk_namelist", u"pickone", 1080, 1},      {u"wmk_namestring", u"string", 1100, 0},
      {u"wmk_text", u"string", 1200, 0},           {u"wmk_color", u"pickone", 1200, 0},
      {u"wmk_angle", u"range", 1200, 0},           {u"wmk_density", u"range", 1200, 0},
      {u"wmk_positionx_inch", u"range", 1200, 0},  {u"wmk_positiony_inch", u"range", 1200, 0},
      {u"wmk_firstpageonly", u"pickone", 1200, 0}, {u"wmk_opaque", u"pickone", 1200, 0},
      {u"wmk_font", u"pickone", 1140, 0},          {u"wmk_fontstyle", u"pickone", 1140, 0},
      {u"wmk_fontsize", u"range", 1200, 0},        {u"wmk_measurementunit", u"pickone", 1200, 0},
      {u"wmk_positionx_mm", u"range", 1200, 0},    {u"wmk_positiony_mm", u"range", 1200, 0},
      {u"wmk_renderfont", u"string", 1160, 0},     {u"wmk_renderfontstyle", u"string", 1160, 0},
  };
  FeatureInfoRecord* first = list();
  const FeatureInfoRecord* r = first;
  for (const Row& row : rows) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->tag, 0x4F464E49u);
    EXPECT_EQ(text(r->name), row.name);
    EXPECT_EQ(text(r->kind), row.kind);
    EXPECT_EQ(text(r->empty), u"");
    EXPECT_EQ(r->priority, row.priority);
    EXPECT_EQ(r->hostAttributeB, row.hostB);
    EXPECT_EQ(r->hostAttributeA, 0u);
    EXPECT_EQ(r->pad4 | r->pad60, 0u);
    r = r->next;
  }
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(text(first->next->defaultValue), u"off");
  // The presets of the UI language come first; the first is the default.
  EXPECT_EQ(text(first->next->next->defaultValue), u"Confidential");
  release(first);
}

TEST_F(FeatureRecords, PickOneItemsAndTheirDisplayTexts) {
  FeatureItemRecord* names = item(u"wmk_namelist");
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->tag, 0x4D455449u);
  EXPECT_EQ(text(names->kind), u"pickone");
  std::vector<std::u16string> shown;
  for (auto* o = static_cast<FeatureOptionRecord*>(names->kindRecord); o; o = o->next) {
    EXPECT_EQ(o->tag, 0x4B434950u);
    EXPECT_EQ(text(o->displayText), text(o->name));
    ASSERT_NE(o->value, nullptr);
    EXPECT_EQ(o->value->tag, 0x4C415644u);
    EXPECT_EQ(text(o->value->value), text(o->name));
    shown.push_back(text(o->name));
  }
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"Confidential", u"Draft", u"Copy"}));
  EXPECT_EQ(names->optionCount, 3u);
  release(names);

  FeatureItemRecord* colour = item(u"wmk_color");
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->optionCount, 7u);
  auto* o = static_cast<FeatureOptionRecord*>(colour->kindRecord);
  EXPECT_EQ(text(o->name), u"wmk_color_black");
  EXPECT_EQ(text(o->displayText), u"");
  EXPECT_EQ(text(colour->currentValue), u"wmk_color_red");  // the current preset's
  EXPECT_EQ(colour->constraints, nullptr);
  release(colour);
  EXPECT_EQ(item(u"wmk_Color"), nullptr);
  EXPECT_EQ(item(nullptr), nullptr);
}

TEST_F(FeatureRecords, RangeAndStringRecords) {
  FeatureItemRecord* x = item(u"wmk_positionx_inch");
  ASSERT_NE(x, nullptr);
  auto* range = static_cast<FeatureRangeRecord*>(x->kindRecord);
  EXPECT_EQ(range->tag, 0x474E4152u);
  EXPECT_EQ(range->minimum, -414);
  EXPECT_EQ(range->maximum, 414);
  EXPECT_EQ(range->one, 1);
  EXPECT_EQ(range->decimals, 2);
  EXPECT_EQ(x->optionCount, 0u);
  release(x);
  // Until a paper is known the millimetre limits follow their inch twins.
  FeatureItemRecord* y = item(u"wmk_positiony_mm");
  EXPECT_EQ(static_cast<FeatureRangeRecord*>(y->kindRecord)->maximum, 1486);
  EXPECT_EQ(static_cast<FeatureRangeRecord*>(y->kindRecord)->decimals, 1);
  release(y);
  FeatureItemRecord* t = item(u"wmk_text");
  auto* s = static_cast<FeatureStringRecord*>(t->kindRecord);
  EXPECT_EQ(s->tag, 0x4E525453u);
  EXPECT_EQ(s->minLength, 0);
  EXPECT_EQ(s->maxLength, 31);
  EXPECT_EQ(text(s->charCheck), u"nocheck");
  EXPECT_EQ(s->zero24 | s->zero28, 0u);
  EXPECT_EQ(text(t->currentValue), u"CONFIDENTIAL");
  release(t);
}

TEST_F(FeatureRecords, ConstraintStatesFollowTheLastUpdate) {
  FeatureItemRecord* before = item(u"wmk_editbtn");
  EXPECT_EQ(before->constrained, 0u);
  ASSERT_NE(before->constraints, nullptr);
  EXPECT_EQ(before->constraints->active, 0u);
  release(before);
  EXPECT_EQ(update(u"wmk_editbtn"), 1);  // wmk_print is "off"
  FeatureItemRecord* after = item(u"wmk_editbtn");
  EXPECT_EQ(after->constrained, 1u);
  const FeatureConstraintRecord* cons = after->constraints;
  EXPECT_EQ(cons->tag, 0x534E4F43u);
  EXPECT_EQ(cons->active, 1u);
  EXPECT_EQ(cons->next, nullptr);
  const FeatureConditionRecord* cond = cons->conditions;
  EXPECT_EQ(cond->tag, 0x444E4F43u);
  EXPECT_EQ(text(cond->name), u"wmk_print");
  EXPECT_EQ(text(cond->value), u"off");
  EXPECT_EQ(text(cond->op), u"==");
  EXPECT_EQ(cond->next, nullptr);
  release(after);
  ASSERT_EQ(set(u"wmk_print", u"on"), 1);
  EXPECT_EQ(update(u"wmk_editbtn"), 0);
  EXPECT_EQ(update(u"wmk_unknown"), 0);
  // A null result pointer is never written through.
  fn<pluginfn::TwoArguments>(pluginfn::kCheckItem)(instance_, const_cast<char16_t*>(u"wmk_editbtn"), nullptr);
}

TEST_F(FeatureRecords, PositionTwinsConvertEachOther) {
  struct Case {
    const char16_t* feature;
    const char16_t* value;
    const char16_t* own;
    const char16_t* twin;
    const char16_t* twinValue;
  } cases[] = {
      {u"wmk_positionx_inch", u"100", u"100", u"wmk_positionx_mm", u"254"},
      {u"wmk_positionx_mm", u"254", u"254", u"wmk_positionx_inch", u"100"},
      {u"wmk_positionx_mm", u"-1", u"-1", u"wmk_positionx_inch", u"0"},
      {u"wmk_positiony_inch", u"-37", u"-37", u"wmk_positiony_mm", u"-94"},
      {u"wmk_positionx_mm", u"12.5", u"0", u"wmk_positionx_inch", u"0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set(c.feature, c.value), 1);
    EXPECT_EQ(value(c.feature), c.own);
    EXPECT_EQ(value(c.twin), c.twinValue);
  }
  EXPECT_EQ(set(u"wmk_nothing", u"1"), 0);
  EXPECT_EQ(set(u"wmk_text", nullptr), 0);
}

TEST_F(FeatureRecords, PositionRangesFollowThePaperAndClamp) {
  hostAnswers({{u"documentsize", u"a4"}});
  fn<pluginfn::Named>(pluginfn::kBeginSettings)(instance_, u"watermark");
  ASSERT_EQ(set(u"wmk_positionx_mm", u"2000"), 1);
  update(u"wmk_positionx_mm");
  EXPECT_EQ(value(u"wmk_positionx_mm"), u"1050");
  FeatureItemRecord* x = item(u"wmk_positionx_inch");
  update(u"wmk_positionx_inch");
  release(x);
  x = item(u"wmk_positionx_inch");
  EXPECT_EQ(static_cast<FeatureRangeRecord*>(x->kindRecord)->maximum, 413);  // 8268 / 10 = 826
  release(x);
  update(u"wmk_positiony_mm");
  FeatureItemRecord* y = item(u"wmk_positiony_mm");
  EXPECT_EQ(static_cast<FeatureRangeRecord*>(y->kindRecord)->minimum, -1485);
  release(y);
  EXPECT_GT(g_released, 0);
  // A custom paper's size comes from the host's settings.
  hostAnswers({{u"documentsize", u"custompapersize"},
               {u"custompapersize_width_mm", u"1000"},
               {u"custompapersize_length_mm", u"1500"}});
  update(u"wmk_positionx_mm");
  EXPECT_EQ(value(u"wmk_positionx_mm"), u"500");
  // An unknown paper keeps the range.
  hostAnswers({{u"documentsize", u"nopaper"}});
  set(u"wmk_positionx_mm", u"-900");
  update(u"wmk_positionx_mm");
  EXPECT_EQ(value(u"wmk_positionx_mm"), u"-500");
  // Without host lookups (context 0) nothing is asked.
  PluginValueAccess off{0, &hostValue, &hostRelease};
  attach(&off);
  g_released = 0;
  update(u"wmk_positionx_mm");
  EXPECT_EQ(g_released, 0);
  attach(nullptr);
  update(u"wmk_positionx_mm");
}

TEST_F(FeatureRecords, SelectionFollowsTheStore) {
  // Outside the editing period the chosen name selects the store's watermark.
  ASSERT_EQ(set(u"wmk_namelist", u"Draft"), 1);
  update(u"wmk_namestring");
  EXPECT_EQ(value(u"wmk_namestring"), u"Draft");
  update(u"wmk_text");
  EXPECT_EQ(value(u"wmk_text"), u"DRAFT");
  // A name no longer listed switches printing off.
  ASSERT_EQ(set(u"wmk_print", u"on"), 1);
  release(item(u"wmk_namelist"));  // its options as the store lists them
  ASSERT_EQ(set(u"wmk_namestring", u"Gone"), 1);
  update(u"wmk_print");
  EXPECT_EQ(value(u"wmk_print"), u"off");
  // A pick-one value outside its options falls back to the default.
  ASSERT_EQ(set(u"wmk_color", u"wmk_color_pink"), 1);
  EXPECT_EQ(value(u"wmk_color"), u"wmk_color_black");
}

// A document set under another language names its preset as that language
// words it: the name stands for the same preset here, printing stays on, and
// what the document holds of the watermark stays.
TEST_F(FeatureRecords, APresetNamedInAnotherLanguageIsTheSamePreset) {
  release(item(u"wmk_namelist"));  // its options as the store lists them
  ASSERT_EQ(set(u"wmk_print", u"on"), 1);
  ASSERT_EQ(set(u"wmk_namestring", u"下書き"), 1);  // Draft, as Japanese words it
  update(u"wmk_print");
  EXPECT_EQ(value(u"wmk_print"), u"on");
  update(u"wmk_namelist");
  update(u"wmk_namestring");
  EXPECT_EQ(value(u"wmk_namelist"), u"Draft");
  EXPECT_EQ(value(u"wmk_namestring"), u"Draft");
  update(u"wmk_angle");
  EXPECT_EQ(value(u"wmk_angle"), u"30");  // the store's Draft is chosen
  // A name no shipped language gives a preset still switches printing off.
  ASSERT_EQ(set(u"wmk_namestring", u"Gone"), 1);
  update(u"wmk_print");
  EXPECT_EQ(value(u"wmk_print"), u"off");
}

// A preset chosen in the list brings its settings at the next check of
// any item, whether or not the name has been checked before it.
TEST_F(FeatureRecords, AChosenPresetBringsItsSettingsWhicheverItemIsCheckedFirst) {
  release(item(u"wmk_namelist"));
  const auto checkAll = [&] {
    for (const char16_t* name : {u"wmk_angle", u"wmk_namelist", u"wmk_namestring"}) update(name);
  };
  ASSERT_EQ(set(u"wmk_namelist", u"Draft"), 1);
  checkAll();
  ASSERT_EQ(value(u"wmk_angle"), u"30");
  ASSERT_EQ(set(u"wmk_namelist", u"Confidential"), 1);
  update(u"wmk_angle");
  EXPECT_EQ(value(u"wmk_angle"), u"45");
  EXPECT_EQ(value(u"wmk_namestring"), u"Confidential");
}

TEST_F(FeatureRecords, RenderFontFromTheChosenFaceAndThePrinter) {
  update(u"wmk_renderfont");
  const std::u16string face = value(u"wmk_renderfont");
  EXPECT_FALSE(face.empty());
  // The printer names the bold face itself, or the chosen one prints bold.
  const std::u16string style = value(u"wmk_renderfontstyle");
  EXPECT_TRUE((face == u"Liberation Sans Bold" && style == u"wmk_fontstyle_regular") ||
              (face == u"Liberation Sans" && style == u"wmk_fontstyle_bold"))
      << WideToUtf8(face) << " " << WideToUtf8(style);

  // The style printed follows every change of the style chosen, also when
  // the printer's face stays the one printed with (a face without a bold
  // style of its own is printed made bold, then plain).
  ASSERT_EQ(set(u"wmk_font", u"IPAGothic"), 1);
  for (const char16_t* chosen : {u"wmk_fontstyle_bold", u"wmk_fontstyle_regular", u"wmk_fontstyle_bold"}) {
    ASSERT_EQ(set(u"wmk_fontstyle", chosen), 1);
    update(u"wmk_renderfont");
    EXPECT_EQ(value(u"wmk_renderfont"), u"IPAGothic");
    EXPECT_EQ(value(u"wmk_renderfontstyle"), chosen);
  }

  // A face without a font file prints with a face that has one.
  ASSERT_EQ(set(u"wmk_font", u"Teska Gothic Pro"), 1);
  ASSERT_EQ(set(u"wmk_fontstyle", u"wmk_fontstyle_regular"), 1);
  update(u"wmk_renderfont");
  EXPECT_NE(value(u"wmk_renderfont"), u"Teska Gothic Pro");
  EXPECT_FALSE(value(u"wmk_renderfont").empty());
}

class FeatureRecordsMode0 : public WatermarkPluginTest {};

TEST_F(FeatureRecordsMode0, OutsideModeOneTheRenderFontStays) {
  create(0);
  bind();
  update(u"wmk_renderfont");
  EXPECT_EQ(value(u"wmk_renderfont"), u"");
  EXPECT_EQ(value(u"wmk_renderfontstyle"), u"wmk_fontstyle_regular");
  FeatureItemRecord* font = item(u"wmk_font");
  EXPECT_EQ(font->optionCount, 0u);
  release(font);
}

TEST_F(FeatureRecords, ReleaseLeavesForeignRecordsAlone) {
  uint32_t host[6] = {0x554C4156, 1, 2, 3, 4, 5};
  release(host);
  EXPECT_EQ(host[5], 5u);
  uint32_t unknown[4] = {0x12345678, 9, 9, 9};
  release(unknown);
  release(nullptr);
  EXPECT_EQ(unknown[1], 9u);
}

}  // namespace
