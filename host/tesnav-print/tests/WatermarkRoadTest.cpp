// The watermark plug-in on the print road: a watermark chosen in the
// printing preferences and saved there (tesnav-sheet) is drawn on the pages
// of the next job, read back with the PCL XL reader.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "PrintRoadFixture.h"
#include "tesnav/testing/RunProgram.h"

namespace {

using printroad::PrintedJob;
using printroad::PrintedPage;

// The printing preferences of the sample printer, items chosen by the texts
// the sheet shows, saved as the user's settings.
bool savePreferences(const std::vector<std::string>& choices) {
  // The print host initialises the printer as the print system does, on its
  // first job in the test's root.
  static std::string initialisedIn;
  if (initialisedIn != tesnav::rootFolder()) {
    if (printroad::printJob({}).status != 0) return false;
    initialisedIn = tesnav::rootFolder();
  }
  std::string command = std::string(TESNAV_SHEET_EXE) + " 'Tesnav Sample Printer'";
  for (const std::string& c : choices) command += " --set '" + c + "'";
  command += " --save > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A watermark written in the plug-in's dialog (its fields by caption) from
// the preferences' button, added under its name and saved with them: the
// next job's watermark.
bool addWatermark(const std::string& name, const std::vector<std::string>& fields) {
  if (!savePreferences({"Watermark=on"})) return false;
  std::string command = std::string(TESNAV_SHEET_EXE) +
                        " 'Tesnav Sample Printer' --page Basic --click 'Edit Watermarks...' --dialog-enter 'Name=" +
                        name + "' --dialog-enter 'Text=TURNED'";
  for (const std::string& field : fields) command += " --dialog-enter '" + field + "'";
  command += " --dialog-click Add --dialog-ok --save > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The user's interface language for the programs run while it lives (a
// user switching it between sessions); the one before comes back after.
class UserLanguage {
 public:
  explicit UserLanguage(const char* lcid) {
    if (const char* before = std::getenv("TESNAV_LCID")) before_ = before, had_ = true;
    setenv("TESNAV_LCID", lcid, 1);
  }
  ~UserLanguage() {
    if (had_)
      setenv("TESNAV_LCID", before_.c_str(), 1);
    else
      unsetenv("TESNAV_LCID");
  }
  UserLanguage(const UserLanguage&) = delete;
  UserLanguage& operator=(const UserLanguage&) = delete;

 private:
  std::string before_;
  bool had_ = false;
};

// What the saved printing preferences show of an item (by its name), as
// their listing tells it: the text after the label on the line before
// "name: ITEM;".
std::string shownValue(const std::string& item) {
  std::string out;
  tesnav::testing::runProgram(std::string(TESNAV_SHEET_EXE) + " 'Tesnav Sample Printer' --list --cancel", out);
  std::istringstream lines(out);
  std::string line, before;
  while (std::getline(lines, line)) {
    if (line.find("name: " + item + ";") != std::string::npos) {
      const size_t colon = before.find(": ");
      return colon == std::string::npos ? before : before.substr(colon + 2);
    }
    before = line;
  }
  return "(not listed)";
}

// The text runs drawn in a font scaled to its points (the plug-in's text
// path; the document's texts come in fonts of 2048 units).
struct WatermarkRun {
  const pclxl::Operator* text = nullptr;
  std::string font;
  bool scaledFont = false;
  double scale = 0;
  double angle = 0;
  double x = 0, y = 0;    // start of the run
  double dx = 0, dy = 0;  // the run's whole advance
  std::vector<double> colour;
};

std::vector<WatermarkRun> watermarkRuns(const PrintedPage& page) {
  std::vector<WatermarkRun> runs;
  WatermarkRun state;
  for (const auto* op : page.operators) {
    if (op->name == "SetFont") {
      state.font = op->attr("FontName")->value.text();
      state.scaledFont = op->num("CharSize") == 1;
    }
    if (op->name == "SetCharScale") state.scale = op->num("CharScale");
    if (op->name == "SetCharAngle") state.angle = op->num("CharAngle");
    if (op->name == "SetCursor") state.x = op->num("Point", 0), state.y = op->num("Point", 1);
    if (op->name == "SetBrushSource" && op->has("PrimaryArray")) state.colour = op->attr("PrimaryArray")->value.numbers;
    if (op->name == "Text" && state.scaledFont) {
      WatermarkRun run = state;
      run.text = op;
      if (op->has("XSpacingData"))
        for (double v : op->attr("XSpacingData")->value.numbers) run.dx += v;
      if (op->has("YSpacingData"))
        for (double v : op->attr("YSpacingData")->value.numbers) run.dy += v;
      runs.push_back(run);
    }
    if (op->name == "Text") state.angle = 0;
  }
  return runs;
}

size_t textLength(const WatermarkRun& run) { return run.text->attr("TextData")->value.numbers.size(); }

// The printable page's centre: the clip rectangle the host sets for the plug-ins.
std::pair<double, double> pageCentre(const PrintedPage& page) {
  for (const auto* op : page.operators)
    if (op->name == "RectanglePath") return {op->num("BoundingBox", 2) / 2, op->num("BoundingBox", 3) / 2};
  return {0, 0};
}

size_t fontHeaders(const PrintedJob& job, const std::string& font) {
  size_t n = 0;
  for (const auto* op : job.stream.all("BeginFontHeader")) n += op->attr("FontName")->value.text() == font;
  return n;
}

TEST(WatermarkRoad, ThePresetIsDrawnOnEveryPage) {
  ASSERT_TRUE(savePreferences({"Watermark=on", "Watermarks=Confidential"}));
  PrintedJob job = printroad::printJob({}, 4);
  ASSERT_EQ(job.status, 0) << job.log;
  ASSERT_TRUE(job.stream.ok()) << job.stream.errors.front();
  ASSERT_EQ(job.pages.size(), 4u);
  std::string font;
  for (const PrintedPage& page : job.pages) {
    const std::vector<WatermarkRun> runs = watermarkRuns(page);
    ASSERT_EQ(runs.size(), 1u);
    const WatermarkRun& run = runs[0];
    EXPECT_EQ(textLength(run), 12u);  // CONFIDENTIAL
    EXPECT_EQ(run.angle, 45);
    EXPECT_NEAR(run.scale, 600, 0.5);  // 72 points at 600 dots per inch
    // Red at half density: the other parts move half way to white.
    EXPECT_EQ(run.colour, (std::vector<double>{255, 127, 127}));
    // The run is centred on the page: its middle lies within half a line of the centre.
    const auto [cx, cy] = pageCentre(page);
    EXPECT_LT(std::hypot(run.x + run.dx / 2 - cx, run.y + run.dy / 2 - cy), run.scale / 2) << run.x << "," << run.y;
    font = run.font;
  }
  // The render font (the printer's bold face) is downloaded once for the job.
  EXPECT_EQ(fontHeaders(job, font), 1u);
}

// The chosen angle is the printed one, the run turned about the page's
// centre by it, on either side of a quarter turn and below zero.
TEST(WatermarkRoad, EachAngleTurnsTheTextAboutTheCentre) {
  const struct {
    const char* chosen;
    double printed;
  } angles[] = {{"0", 0}, {"10", 10}, {"30", 30}, {"45", 45}, {"90", 90}, {"135", 135}, {"-30", 330}};
  std::pair<double, double> upright;
  for (const auto& a : angles) {
    SCOPED_TRACE(a.chosen);
    ASSERT_TRUE(addWatermark(std::string("Turned ") + a.chosen, {std::string("Angle (-180 - 180 degrees)=") + a.chosen}));
    PrintedJob job = printroad::printJob({}, 1);
    ASSERT_EQ(job.status, 0) << job.log;
    ASSERT_EQ(job.pages.size(), 1u);
    const std::vector<WatermarkRun> runs = watermarkRuns(job.pages[0]);
    ASSERT_EQ(runs.size(), 1u);
    const WatermarkRun& run = runs[0];
    EXPECT_EQ(run.angle, a.printed);
    // The run's advance points along the angle (the page's y grows downward).
    const double turn = a.printed * M_PI / 180;
    EXPECT_NEAR(std::atan2(-run.dy, run.dx), std::atan2(std::sin(turn), std::cos(turn)), 0.02);
    // The run's middle from the page's centre, along the text and across it
    // (toward the tops of its letters).
    const auto [cx, cy] = pageCentre(job.pages[0]);
    const double mx = run.x + run.dx / 2 - cx, my = run.y + run.dy / 2 - cy;
    const double along = mx * std::cos(turn) - my * std::sin(turn);
    const double across = -mx * std::sin(turn) - my * std::cos(turn);
    EXPECT_LT(std::abs(along), run.scale / 2);
    EXPECT_LT(std::abs(across), run.scale / 2);
    // The same text turned about the centre: its middle keeps its place.
    if (a.printed == 0) upright = {along, across};
    EXPECT_NEAR(along, upright.first, 6);
    EXPECT_NEAR(across, upright.second, 6);
  }
}

// Each style prints the face of that style.
TEST(WatermarkRoad, EachFontStylePrintsItsOwnFace) {
  const struct {
    const char* style;
    const char* font;
  } styles[] = {{"Regular", "TT_Liberation Serif"},
                {"Bold", "TT_Liberation Serif Bold"},
                {"Italic", "TT_Liberation Serif Italic"},
                {"Bold Italic", "TT_Liberation Serif Bold Italic"}};
  for (const auto& s : styles) {
    SCOPED_TRACE(s.style);
    ASSERT_TRUE(addWatermark(std::string("In ") + s.style, {"Font=Liberation Serif", std::string("Font Style=") + s.style}));
    PrintedJob job = printroad::printJob({}, 1);
    ASSERT_EQ(job.status, 0) << job.log;
    ASSERT_EQ(job.pages.size(), 1u);
    const std::vector<WatermarkRun> runs = watermarkRuns(job.pages[0]);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].font, s.font);
  }
}

TEST(WatermarkRoad, FirstPageOnlyAndAnOffsetFromTheCentre) {
  // The preset "Copy": no turn, 3 inches above the centre, first page only.
  ASSERT_TRUE(savePreferences({"Watermark=on", "Watermarks=Copy"}));
  PrintedJob job = printroad::printJob({}, 3);
  ASSERT_EQ(job.status, 0) << job.log;
  ASSERT_EQ(job.pages.size(), 3u);
  const std::vector<WatermarkRun> first = watermarkRuns(job.pages[0]);
  EXPECT_TRUE(watermarkRuns(job.pages[1]).empty());
  EXPECT_TRUE(watermarkRuns(job.pages[2]).empty());
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(textLength(first[0]), 4u);  // COPY
  EXPECT_EQ(first[0].scale, 500);
  EXPECT_EQ(first[0].angle, 0);
  // Black at 40 %: 152 from the plug-in; the engine's grey may round it up.
  ASSERT_EQ(first[0].colour.size(), 3u);
  for (double part : first[0].colour) EXPECT_NEAR(part, 152, 1);
  const auto [cx, cy] = pageCentre(job.pages[0]);
  // Centred across (the last glyph's own width is not among the advances),
  // its middle 300 hundredths of an inch above the centre.
  EXPECT_LT(std::abs(first[0].x + first[0].dx / 2 - cx), first[0].scale / 2);
  EXPECT_LT(std::abs(first[0].y - (cy - 1800)), first[0].scale / 2);
}

TEST(WatermarkRoad, AWatermarkAddedInTheDialogIsDrawnOnEveryPage) {
  // The preferences' button opens the plug-in's dialog; the user names and
  // writes a watermark, adds it and closes with OK; the sheet keeps it.
  ASSERT_TRUE(savePreferences({"Watermark=on"}));
  const std::string pictures = std::string(TESNAV_BINARY_DIR) + "/watermark-dialog";
  std::filesystem::create_directories(pictures);
  const std::string command = std::string(TESNAV_SHEET_EXE) +
                              " 'Tesnav Sample Printer' --page Basic --click 'Edit Watermarks...'"
                              " --dialog-enter 'Name=Mine' --dialog-enter 'Text=PLAN' --dialog-click Add --dialog-ok"
                              " --dialog-png '" +
                              pictures + "/dialog_watermark_preferences.png' --save > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  PrintedJob job = printroad::printJob({}, 3);
  ASSERT_EQ(job.status, 0) << job.log;
  ASSERT_EQ(job.pages.size(), 3u);
  for (const PrintedPage& page : job.pages) {
    const std::vector<WatermarkRun> runs = watermarkRuns(page);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(textLength(runs[0]), 4u);  // PLAN
  }
}

// The saved preferences name a preset as the language they were saved under
// words it. Under the other language the same preset shows, switched on;
// saved there, it is still on where it was chosen; and a job printed under
// either language carries the watermark as it was chosen.
TEST(WatermarkRoad, APresetChosenUnderOneLanguageIsChosenUnderTheOtherAndPrintedUnderBoth) {
  struct Side {
    const char* lcid;
    const char* on;
  };
  const Side english{"0x0409", "On"}, japanese{"0x0411", "オン"};
  struct Case {
    Side chosenUnder;
    std::string name;
    Side other;
    std::string nameThere;
    size_t letters;
  };
  const Case cases[] = {
      {english, "Draft", japanese, "下書き", 5},  // DRAFT
      {japanese, "複製", english, "Copy", 2},     // 複製
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      UserLanguage language(c.chosenUnder.lcid);
      ASSERT_TRUE(savePreferences({"wmk_print=on", "wmk_namelist=" + c.name}));
    }
    {
      UserLanguage language(c.other.lcid);
      EXPECT_EQ(shownValue("wmk_print"), c.other.on);
      EXPECT_EQ(shownValue("wmk_namelist"), c.nameThere);
      ASSERT_TRUE(savePreferences({"wmk_print=on"}));
    }
    {
      UserLanguage language(c.chosenUnder.lcid);
      EXPECT_EQ(shownValue("wmk_print"), c.chosenUnder.on);
      EXPECT_EQ(shownValue("wmk_namelist"), c.name);
    }
    for (const Side& side : {english, japanese}) {
      UserLanguage language(side.lcid);
      PrintedJob job = printroad::printJob({});
      ASSERT_EQ(job.status, 0) << side.lcid << "\n" << job.log;
      ASSERT_FALSE(job.pages.empty());
      const std::vector<WatermarkRun> runs = watermarkRuns(job.pages[0]);  // Copy marks the first page only
      ASSERT_EQ(runs.size(), 1u) << side.lcid;
      EXPECT_EQ(textLength(runs[0]), c.letters) << side.lcid;
    }
  }
}

// The Japanese presets print in a face that has their characters: each
// run's glyphs read back as the preset's text.
TEST(WatermarkRoad, TheJapanesePresetsPrintTheirCharacters) {
  UserLanguage language("0x0411");
  for (const char* preset : {"社外秘", "下書き", "複製"}) {
    SCOPED_TRACE(preset);
    ASSERT_TRUE(savePreferences({"wmk_print=on", std::string("wmk_namelist=") + preset}));
    PrintedJob job = printroad::printJob({}, 1);
    ASSERT_EQ(job.status, 0) << job.log;
    ASSERT_EQ(job.pages.size(), 1u);
    const std::vector<WatermarkRun> runs = watermarkRuns(job.pages[0]);
    ASSERT_EQ(runs.size(), 1u);
    for (double code : runs[0].text->attr("TextData")->value.numbers) EXPECT_NE(code, 0) << runs[0].font;
    EXPECT_NE(printroad::readerListing(job).find(std::string("characters \"") + preset + "\""), std::string::npos)
        << runs[0].font;
  }
}

// A job whose settings choose another preset prints that preset whole (its
// text, angle, size and colour); an item the job gives beside it wins over
// the preset's.
TEST(WatermarkRoad, APresetChosenForTheJobPrintsItsOwnSettings) {
  ASSERT_TRUE(savePreferences({"Watermark=on", "Watermarks=Draft"}));
  const struct {
    const char* lcid;
    printroad::Settings settings;
    double angle;
  } cases[] = {
      {"0x0409", {{"wmk_namelist", "Confidential"}}, 45},
      {"0x0409", {{"wmk_namelist", "Confidential"}, {"wmk_angle", "10"}}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcid) + (c.settings.size() > 1 ? " with an angle" : ""));
    UserLanguage language(c.lcid);
    PrintedJob job = printroad::printJob(c.settings, 1);
    ASSERT_EQ(job.status, 0) << job.log;
    ASSERT_EQ(job.pages.size(), 1u);
    const std::vector<WatermarkRun> runs = watermarkRuns(job.pages[0]);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(textLength(runs[0]), 12u);  // CONFIDENTIAL
    EXPECT_EQ(runs[0].angle, c.angle);
    EXPECT_NEAR(runs[0].scale, 600, 0.5);  // 72 points
    EXPECT_EQ(runs[0].colour, (std::vector<double>{255, 127, 127}));
  }
}

TEST(WatermarkRoad, NoWatermarkWhilePrintingIsOff) {
  ASSERT_TRUE(savePreferences({"Watermark=on", "Watermarks=Draft"}));
  ASSERT_TRUE(savePreferences({"Watermark=off"}));
  PrintedJob job = printroad::printJob({});
  ASSERT_EQ(job.status, 0) << job.log;
  ASSERT_EQ(job.pages.size(), 2u);
  for (const PrintedPage& page : job.pages) EXPECT_TRUE(watermarkRuns(page).empty());
}

}  // namespace
