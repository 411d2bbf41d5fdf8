// The watermark on a page: which pages get it, and the font, colour,
// position and raster operation it is drawn with.
#include <gtest/gtest.h>

#include "RecordingTable.h"
#include "WatermarkRenderJob.h"

namespace {

// Sends page events to a drawing job and reads back, from a recorder behind the drawing table,
// what it drew. The recorder also holds the settings, so a test changes the map and sends another
// page; the job is the same throughout and picks up the change. Calls pile up in the recorder
// until a test clears them, which is why counts are running totals and why looking at the first
// call needs a clear list. The live count tells whether every object made was deleted again.
class RenderJob : public ::testing::Test {
 protected:
  void SetUp() override {
    g_draw = &recorder_;
    recorder_.settings = {{u"wmk_print", u"on"},    {u"wmk_renderfont", u"Liberation Sans"},
                          {u"wmk_text", u"DRAFT"},  {u"wmk_color", u"wmk_color_red"},
                          {u"wmk_density", u"100"}, {u"wmk_renderfontstyle", u"wmk_fontstyle_bold"}};
  }
  void TearDown() override { g_draw = nullptr; }

  // One page event, as the graphics host sends it.
  void page(uint32_t number, uint32_t event = pluginevent::kPage, uint32_t width = 4960, uint32_t height = 7016) {
    // The page info takes height before width, the reverse of this helper's parameters.
    PluginPageInfo info{0, 1, number, height, width};
    PluginEventRecord record{&context_, &info};
    job_.handleEvent(nullptr, event, &cell_, &record, 0, nullptr);
  }
  size_t texts() const { return recorder_.named("text").size(); }
  // Takes the first brush recorded and throws when there is none, so clear the calls before the
  // page in question.
  const DrawCall& onlyBrush() const { return *recorder_.named("brush").at(0); }

  // The order of these members matters: the table is made from the recorder and the cell points at
  // the table, and members are initialised in the order they are declared.
  DrawRecorder recorder_;
  TdApi table_ = recorder_.table();
  TdApiHolder cell_{&table_};
  int context_ = 0;
  WatermarkRenderJob job_{u"watermark"};
};

TEST_F(RenderJob, WhichPagesGetTheWatermark) {
  page(1);
  page(2);
  EXPECT_EQ(texts(), 2u);
  recorder_.settings[u"wmk_firstpageonly"] = u"on";
  page(1);
  page(2);
  // One more than before, not two: page 1 was drawn and page 2 was left out.
  EXPECT_EQ(texts(), 3u);
  page(1, pluginevent::kPageAlternate);
  EXPECT_EQ(texts(), 3u);
  // The value is compared exactly, so On does not switch the watermark on, and neither does a
  // missing setting.
  recorder_.settings[u"wmk_print"] = u"On";
  page(1);
  EXPECT_EQ(texts(), 3u);
  recorder_.settings.erase(u"wmk_print");
  page(1);
  EXPECT_EQ(texts(), 3u);
}

TEST_F(RenderJob, DrawsTheTextCentredPlusOffsetWithFontAndRop) {
  recorder_.settings[u"wmk_angle"] = u"-45";
  recorder_.settings[u"wmk_positionx_inch"] = u"100";
  recorder_.settings[u"wmk_positiony_inch"] = u"-50";
  recorder_.settings[u"wmk_opaque"] = u"off";
  page(1);
  const DrawCall& font = *recorder_.named("font").at(0);
  EXPECT_EQ(font.text, u"Liberation Sans");
  // No size is set, so 72 is the default, and the angle -45 is brought into the full circle as 360
  // - 45 = 315.
  EXPECT_EQ(font.numbers, (std::vector<double>{72, 315, 1, 0}));
  const DrawCall& text = *recorder_.named("text").at(0);
  EXPECT_EQ(text.text, u"DRAFT");
  // Offsets are hundredths of an inch at 600 dots per inch: 100 gives 600 dots and -50 gives -300.
  // They are added to the middle of the page, 4960 / 2 = 2480 and 7016 / 2 = 3508.
  EXPECT_EQ(text.numbers, (std::vector<double>{600 + 2480, -300 + 3508, 5, 160}));
  // Blue, green, red; three bytes.
  EXPECT_EQ(onlyBrush().numbers, (std::vector<double>{0, 0, 255, 11}));
  EXPECT_EQ(recorder_.live, 0);
  // The brush goes back before the font.
  ASSERT_GE(recorder_.calls.size(), 2u);
  EXPECT_EQ(recorder_.calls[recorder_.calls.size() - 2].object, onlyBrush().object);
  EXPECT_EQ(recorder_.calls.back().object, font.object);

  // Cleared so that the lookups of the first call below find the new page and not the old one.
  recorder_.calls.clear();
  recorder_.settings[u"wmk_opaque"] = u"on";
  recorder_.settings.erase(u"wmk_angle");
  recorder_.settings[u"wmk_fontsize"] = u"120";
  page(1);
  // The last number is the raster operation: 240 with opaque on, where the page above had 160 with
  // it off.
  EXPECT_EQ(recorder_.named("text").at(0)->numbers[3], 240);
  EXPECT_EQ(recorder_.named("font").at(0)->numbers[0], 120);
  EXPECT_EQ(recorder_.named("font").at(0)->numbers[1], 0);
}

// Red is the base, so its full channel stays 255 and the fading shows in green. Values outside 0
// to 100 and a missing setting give the same 127 as density 50, while text that is no number and
// empty text give the plain colour, as 100 does.
TEST_F(RenderJob, DensityBlendsTheColour) {
  struct Case {
    const char16_t* density;  // null: no setting
    double red, green;
  } cases[] = {
      {u"100", 255, 0},    {u"50", 255, 127}, {u"150", 255, 127}, {u"-1", 255, 127},
      {nullptr, 255, 127}, {u"abc", 255, 0},  {u"", 255, 0},      {u"0", 255, 254},
  };
  for (const Case& c : cases) {
    recorder_.calls.clear();
    if (c.density)
      recorder_.settings[u"wmk_density"] = c.density;
    else
      recorder_.settings.erase(u"wmk_density");
    page(1);
    const DrawCall& brush = onlyBrush();
    EXPECT_EQ(brush.numbers[2], c.red) << (c.density ? "set" : "none");
    EXPECT_EQ(brush.numbers[1], c.green) << (c.density ? "set" : "none");
  }
}

// Density 100 returns the colour itself and lower values move it towards white, though 0 takes a
// zero channel to 254 and not to 255. Above 100 the function reports false but still writes the
// colour unchanged; out starts at 0, so the 9 must have been written.
TEST(BlendDensity, FollowsTheOrderOfItsOperations) {
  struct Case {
    BYTE colour, density, out;
    bool result;
  } cases[] = {{0, 0, 254, true}, {0, 50, 127, true}, {128, 30, 216, true}, {77, 100, 77, true}, {9, 101, 9, false}};
  for (const Case& c : cases) {
    BYTE out = 0;
    EXPECT_EQ(blendDensity(c.colour, c.density, out), c.result);
    EXPECT_EQ(out, c.out) << int(c.colour) << "/" << int(c.density);
  }
}

TEST_F(RenderJob, BadSettingsDrawNothingAndLeakNothing) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"wmk_renderfont", u""}, {u"wmk_fontsize", u"big"}, {u"wmk_angle", u"4x"}, {u"wmk_positionx_inch", u"1in"}};
  // One setting is spoilt at a time and the map put back, so each row fails by its own value. 4x
  // and 1in begin with a digit, which shows that a number with letters after it is refused whole.
  for (const auto& [name, value] : cases) {
    auto saved = recorder_.settings;
    recorder_.settings[name] = value;
    page(1);
    recorder_.settings = saved;
  }
  EXPECT_EQ(texts(), 0u);
  EXPECT_EQ(recorder_.live, 0);
  // Now the drawing calls fail and not the settings: first the font cannot be made, then the text
  // call reports 0 with its objects already in use. Both ways out must still delete what was made.
  recorder_.fontFails = true;
  page(1);
  recorder_.fontFails = false;
  recorder_.textResult = 0;
  page(1);
  EXPECT_EQ(recorder_.live, 0);
}

}  // namespace
