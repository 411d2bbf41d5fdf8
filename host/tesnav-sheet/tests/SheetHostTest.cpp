#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tesnav/Spooler.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winddi.h"
#include "winspool.h"

namespace {

namespace fs = std::filesystem;

int run(const std::string& program, const std::string& args, std::string* out = nullptr) {
  std::string text;
  const int status = tesnav::testing::runProgram(program + " " + args, text);
  if (out) *out = text;
  return status;
}

int sheet(const std::string& args, std::string* out = nullptr) { return run(TESNAV_SHEET_EXE, args, out); }

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

class SheetHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The built driver folder with a configuration that names no
    // user-interface library: the built-in item page.
    folder_ = fs::path(tesnav::testing::tempFolder()) / "driver";
    fs::create_directories(folder_);
    for (const auto& entry : fs::directory_iterator(tesnav::testing::driverFolder()))
      if (entry.path().filename() != "tesnavcl.ini")
        fs::create_symlink(entry.path(), folder_ / entry.path().filename());
    std::ifstream in(fs::path(tesnav::testing::driverFolder()) / "tesnavcl.ini");
    std::ofstream ini(folder_ / "tesnavcl.ini");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("GUI_DllName", 0) != 0) ini << line << "\n";
  }
  // A printer as a user adds one: through the spooler's set-up program,
  // which installs it with the driver's printer event.
  void addPrinter(const std::string& name) {
    std::string out;
    ASSERT_EQ(0,
              run(TESNAV_SPOOL_EXE,
                  "add \"" + name + "\" --host 10.0.0.5 --community public --driver-folder " + folder_.string(), &out))
        << out;
    ASSERT_TRUE(has(out, "added \"" + name + "\"")) << out;
  }
  static std::vector<BYTE> storedDevmode(const std::u16string& name) {
    HANDLE printer = nullptr;
    std::vector<BYTE> devmode;
    if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return devmode;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
      const auto* dm = reinterpret_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode);
      if (dm) devmode.assign(dm, dm + reinterpret_cast<const DEVMODEW*>(dm)->dmSize);
    }
    ClosePrinter(printer);
    return devmode;
  }
  static int16_t storedOrientation(const std::u16string& name = u"Office") {
    const std::vector<BYTE> dm = storedDevmode(name);
    return dm.empty() ? -1 : reinterpret_cast<const DEVMODEW*>(dm.data())->dmOrientation;
  }
  fs::path folder_;
};

TEST_F(SheetHost, ChoicesOnTheItemPageAreSavedAsTheUsersDefaultsOnlyWithSave) {
  addPrinter("Office");
  std::string out;
  const std::string png = tesnav::testing::tempFolder() + "/sheet.png";
  ASSERT_EQ(0, sheet("Office --set Orientation=Landscape --set Copies=3 --png " + png, &out)) << out;
  EXPECT_TRUE(has(out, "sheet: Office Printing Preferences\n")) << out;
  EXPECT_TRUE(has(out, "  Orientation: Landscape\n")) << out;
  EXPECT_TRUE(has(out, "  Copies: 3\n")) << out;
  EXPECT_TRUE(has(out, "applied (result 1): not kept")) << out;
  EXPECT_TRUE(fs::file_size(png) > 0);
  EXPECT_EQ(1, storedOrientation()) << "OK without --save keeps nothing";

  ASSERT_EQ(0, sheet("Office --set Orientation=Landscape --save", &out)) << out;
  EXPECT_TRUE(has(out, "saved (result 1) as the user's defaults")) << out;
  EXPECT_EQ(2, storedOrientation());

  // Cancel keeps what was saved.
  ASSERT_EQ(0, sheet("Office --set Orientation=Portrait --cancel --save", &out)) << out;
  EXPECT_TRUE(has(out, "cancelled (result 0)")) << out;
  EXPECT_EQ(2, storedOrientation());
}

TEST_F(SheetHost, ItemsAndOptionsAreFoundByNameOrLabelInAnyCase) {
  addPrinter("Office");
  std::string out;
  ASSERT_EQ(0, sheet("Office --list", &out)) << out;
  EXPECT_TRUE(has(out, "  Orientation: Portrait\n      options: Portrait, Landscape\n")) << out;
  EXPECT_TRUE(has(out, "  Copies: 1\n      takes a number\n")) << out;
  // Names behind the labels come from the model.
  EXPECT_TRUE(has(out,
                  "  Duplex Printing: 1-Sided\n"
                  "      name: duplex; options: 1-Sided (off), Open to Left (opentoleft), Open to Top (opentotop)\n"))
      << out;
  EXPECT_TRUE(has(out,
                  "  Original Size: Letter (8 1/2 x 11\")\n"
                  "      name: documentsize; options: A4 (210 x 297 mm) (a4), A3 (297 x 420 mm) (a3),"))
      << out;

  ASSERT_EQ(0, sheet("Office --set orientation=landscape --set \"duplex printing=opentoleft\" "
                     "--set COLORBW=Blackandwhite --set DocumentSize=a4 --save",
                     &out))
      << out;
  EXPECT_TRUE(has(out, "  Orientation: Landscape\n")) << out;
  EXPECT_TRUE(has(out, "  Duplex Printing: Open to Left\n")) << out;
  EXPECT_TRUE(has(out, "  Colour Mode: Black and White\n")) << out;
  EXPECT_TRUE(has(out, "  Original Size: A4 (210 x 297 mm)\n")) << out;
  ASSERT_EQ(0, sheet("Office --set \"duplex=OPEN TO TOP\" --set \"original size=LETTER\"", &out)) << out;
  EXPECT_TRUE(has(out, "  Duplex Printing: Open to Top\n")) << out;
  EXPECT_TRUE(has(out, "  Original Size: Letter (8 1/2 x 11\")\n")) << out;
  EXPECT_EQ(2, storedOrientation());

  // A mistake names what the sheet offers; nothing is kept.
  struct Case {
    const char* set;
    const char* says;
  } mistakes[] = {
      {"Orientation=Sideways", "no option \"Sideways\" for \"Orientation\" (options: Portrait, Landscape)"},
      {"Stapler=on", "no item \"Stapler\" on the sheet (--list shows its items)"},
      {"documentsize=a0", "no option \"a0\" for \"Original Size\" (options: A4 (210 x 297 mm) (a4), A3 (297 x 420 mm) (a3),"},
      {"jobname=QuarterlyReportForTheBoard",
       "\"Job Name\" takes at most 16 characters, not \"QuarterlyReportForTheBoard\""},
  };
  for (const Case& c : mistakes) {
    EXPECT_EQ(2, sheet(std::string("Office --set ") + c.set + " --save", &out)) << out;
    EXPECT_TRUE(has(out, c.says)) << out;
  }
  EXPECT_EQ(2, storedOrientation());
}

TEST_F(SheetHost, ATextOfSignsAndDigitsIsTakenAsText) {
  addPrinter("Office");
  std::string out;
  for (const char* name : {"-", "--5", "5-5", "-05"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0, sheet(std::string("Office --set jobname=") + name, &out)) << out;
    EXPECT_TRUE(has(out, std::string("  Job Name: ") + name + "\n")) << out;
  }
}

TEST_F(SheetHost, AListTellsWhatAUserCanSetInItsWordsAndTheListOfThePropertiesSavesNothing) {
  addPrinter("Office");
  std::string before, out, after;
  ASSERT_EQ(0, run(TESNAV_SPOOL_EXE, "dump Office", &before)) << before;
  ASSERT_EQ(0, sheet("Office --device --list", &out)) << out;
  EXPECT_TRUE(has(out, "\nlisted (result 0): nothing changed\n")) << out;
  ASSERT_EQ(0, run(TESNAV_SPOOL_EXE, "dump Office", &after)) << after;
  EXPECT_EQ(before, after) << "listing the properties wrote the printer's data";

  ASSERT_EQ(0, sheet("Office --list", &out)) << out;
  for (const char* told : {
           // Buttons of the sheet's own pages: no Off or On to pick.
           "  Log In... (disabled) [warning]\n      name: btn_authentications; a button of the sheet's own pages (it "
           "opens a dialog there), nothing to set\n",
           "  Edit Watermarks... (disabled) [warning]\n      name: wmk_editbtn; a button of the sheet's own pages",
           // A list the item page has no control for.
           "      name: chapterpages_setting; set on the sheet's own pages, not here\n",
           // Switches in words.
           "  Paste Margin (postersticktab) (hidden now)\n      options: Off (0), On (1)\n",
           "  Reverse Order with Centre Staple (centerstaple_reverseorder) (hidden now)\n      options: Off (0), On (1)\n",
       })
    EXPECT_TRUE(has(out, told)) << told << "\n" << out;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(line.size() >= 2 && line.compare(line.size() - 2, 2, "; ") == 0) << "a name and nothing: " << line;
    EXPECT_EQ(std::string::npos, line.find("options: 0, 1")) << line;
    EXPECT_EQ(std::string::npos, line.find("...: Off")) << line;
  }
  EXPECT_EQ(2, sheet("Office --set btn_authentications=on --save", &out)) << out;
  EXPECT_TRUE(has(out, "\"Log In...\" is a button of the sheet's own pages (it opens a dialog there), nothing to set: "
                       "open the sheet without --set and --list and --click it on its page"))
      << out;
}

TEST_F(SheetHost, ANewPrintersSheetsOpenAtOnceAndItsDeviceSettingsAreKept) {
  addPrinter("My Office");
  std::string out;
  ASSERT_EQ(0, sheet("\"My Office\" --device --set finisher=FINISHER_1000", &out)) << out;
  EXPECT_TRUE(has(out, "sheet: My Office Properties\n")) << out;
  EXPECT_TRUE(has(out, "saved (result 1) in the printer's properties")) << out;
  ASSERT_EQ(0, sheet("\"My Office\" --device", &out)) << out;
  EXPECT_TRUE(has(out, "  Finisher: 1000-Sheet Finisher\n")) << out;
  EXPECT_TRUE(has(out, "  Duplex Unit: Installed\n")) << out;

  // The printer's default devmode is the driver's, so the sheet's first
  // view, the stored devmode and an unchanged job agree on the paper.
  const std::vector<BYTE> stored = storedDevmode(u"My Office");
  ASSERT_FALSE(stored.empty()) << "installing gives the printer the driver's default devmode";
  ASSERT_EQ(0, sheet("\"My Office\"", &out)) << out;
  const bool letter = reinterpret_cast<const DEVMODEW*>(stored.data())->dmPaperSize == DMPAPER_LETTER;
  EXPECT_TRUE(has(out, letter ? "  Original Size: Letter" : "  Original Size: A4")) << out;
  ASSERT_EQ(0, sheet("\"My Office\" --save", &out)) << out;
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(stored.data())->dmPaperSize,
            reinterpret_cast<const DEVMODEW*>(storedDevmode(u"My Office").data())->dmPaperSize);

  // Without the right to change the printer its properties open with a
  // user's rights, to look at; without the right to open it they do not.
  ASSERT_EQ(0, run(TESNAV_SPOOL_EXE, "set \"My Office\" --deny-admin", &out)) << out;
  EXPECT_EQ(0, sheet("\"My Office\" --device", &out)) << out;
  EXPECT_TRUE(has(out, "start page: Device Settings (")) << out;
  ASSERT_EQ(0, run(TESNAV_SPOOL_EXE, "set \"My Office\" --deny-all", &out)) << out;
  EXPECT_EQ(1, sheet("\"My Office\" --device", &out)) << out;
  EXPECT_TRUE(has(out, "cannot open the printer (error 5")) << out;
}

TEST_F(SheetHost, AValueTheSheetRefusesOrDropsIsToldAndNothingIsSaved) {
  addPrinter("Office");
  ASSERT_EQ(0, sheet("Office --set Copies=5 --save"));
  // (arguments, status, what is told)
  const struct {
    const char* args;
    int status;
    const char* told;
  } cases[] = {
      {"--set copies=1000 --save", 1, "refused: Copies=1000 (the sheet keeps 5)"},
      {"--set copies=abc --save", 1, "the sheet did not take \"abc\" for \"Copies\" (it shows \"5\")"},
      {"--set Staple=topleft --save", 1, "\"Staple\" cannot be changed now: the sheet shows it disabled"},
      {"--set Staple=nowhere --save", 2, "no option \"nowhere\" for \"Staple\""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(c.status, sheet(std::string("Office ") + c.args, &out)) << c.args << "\n" << out;
    EXPECT_TRUE(has(out, c.told)) << c.args << "\n" << out;
    EXPECT_FALSE(has(out, "saved (result")) << c.args << "\n" << out;
  }
  std::string out;
  ASSERT_EQ(0, sheet("Office --list --cancel", &out)) << out;
  EXPECT_TRUE(has(out, "  Copies: 5\n")) << out;
}

// Sheets of one printer saving side by side, two the printing preferences
// (each changing a setting of its own, back and forth), one the printer's
// properties: every save succeeds, the last value of each setting stays,
// and what none touched (the user code) is kept.
// A printer its driver never installed has no model to show: the sheet
// says so and how to install it, in words.
TEST_F(SheetHost, APrinterItsDriverNeverInstalledIsToldHowToInstall) {
  std::string out;
  ASSERT_EQ(0, run(TESNAV_SPOOL_EXE, "add Bare --no-driver-event --driver-folder " + folder_.string(), &out)) << out;
  EXPECT_EQ(1, sheet("Bare --list", &out)) << out;
  EXPECT_TRUE(has(out, "the printer was never installed by its driver (added with --no-driver-event)")) << out;
  EXPECT_FALSE(has(out, "error 0")) << out;
}

TEST_F(SheetHost, SheetsSavingSideBySideLoseNothing) {
  addPrinter("Office");
  std::string out;
  ASSERT_EQ(0, sheet("Office --set usercode=24680 --save", &out)) << out;
  const std::string program = TESNAV_SHEET_EXE;
  const auto loop = [&](const std::string& item, const std::string& first, const std::string& last) {
    return "(for v in " + first + " " + last + " " + first + " " + last + " " + first + " " + last + "; do " + program +
           " Office --set " + item + "=$v --save >/dev/null 2>&1 || echo failed; done) & ";
  };
  const std::string script = loop("orientation", "portrait", "landscape") + loop("username", "bob", "alice") +
                             "(for i in 1 2 3 4 5 6; do " + program +
                             " Office --device --set finisher=finisher_1000 >/dev/null 2>&1 || echo failed; done) & wait";
  ASSERT_EQ(0, tesnav::testing::runProgram("sh -c '" + script + "'", out));
  EXPECT_FALSE(has(out, "failed")) << out;
  ASSERT_EQ(0, sheet("Office --list", &out)) << out;
  EXPECT_TRUE(has(out, "User Code: 24680")) << out;
  EXPECT_TRUE(has(out, "Orientation: Landscape")) << out;
  EXPECT_TRUE(has(out, "User Name: alice")) << out;
  ASSERT_EQ(0, sheet("Office --device", &out)) << out;
  EXPECT_TRUE(has(out, "  Finisher: 1000-Sheet Finisher\n")) << out;
}

}  // namespace

namespace {

// The item page and the items hidden for now read as words in both
// languages: the marks on the rows are explained, a value the plug-in works
// out as one of its names shows as its wording, and the model's inner items
// (what a pop-up stores) stay out.
TEST_F(SheetHost, TheItemPageExplainsItsMarksReadsAsWordsAndLeavesTheModelsInnerItemsOut) {
  addPrinter("Words");
  for (const char* locale : {"", "TESNAV_LCID=0x0411 "}) {
    std::string out;
    ASSERT_EQ(0, run(std::string(locale) + TESNAV_SHEET_EXE, "Words --list", &out)) << out;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(std::string::npos, line.find(": wmk_fontstyle_")) << locale << line;
      EXPECT_EQ(std::string::npos, line.find("popup_")) << locale << line;
      const size_t hidden = line.find(" (hidden now)");
      // "  Label (name) (hidden now)", never a bare name.
      if (hidden != std::string::npos) {
        EXPECT_EQ(')', line[hidden - 1]) << locale << line;
      }
    }
    // What the marks on the rows mean.
    if (*locale) {
      EXPECT_TRUE(has(out, "page 1: \u8A73\u7D30\u8A2D\u5B9A\n")) << out;
      EXPECT_TRUE(has(out, "  legend: [warning] \u73FE\u5728\u306E\u307B\u304B\u306E\u8A2D\u5B9A\u3067\u306F")) << out;
      continue;
    }
    EXPECT_TRUE(has(out, "  legend: [warning] Cannot be chosen with the other settings chosen now.\n")) << out;
    EXPECT_TRUE(has(out, "  Font Style Printed: Regular\n")) << out;
    EXPECT_TRUE(has(out, "  Slip Sheet Paper Type (slipsheet_mediatype) (hidden now)\n")) << out;
  }
}

// The chosen watermark's settings edited on the item page are the
// document's own: they are saved and kept, until another watermark is chosen,
// which brings its own.
TEST_F(SheetHost, WatermarkSettingsEditedOnTheItemPageAreKeptUntilAnotherWatermarkIsChosen) {
  addPrinter("Marks");
  std::string out;
  ASSERT_EQ(0, sheet("Marks --list", &out)) << out;
  EXPECT_TRUE(has(out, "  Angle (-180 - 180 degrees): 45\n")) << "the stored watermark's" << out;
  ASSERT_EQ(0, sheet("Marks --set wmk_print=on --set wmk_angle=60 --set wmk_color=wmk_color_red --save", &out)) << out;
  EXPECT_TRUE(has(out, "saved (result 1)")) << out;
  ASSERT_EQ(0, sheet("Marks", &out)) << out;
  EXPECT_TRUE(has(out, "  Angle (-180 - 180 degrees): 60\n")) << out;
  EXPECT_TRUE(has(out, "  Colour: Red\n")) << out;
  ASSERT_EQ(0, sheet("Marks --set wmk_namelist=Draft --save", &out)) << out;
  ASSERT_EQ(0, sheet("Marks", &out)) << out;
  EXPECT_TRUE(has(out, "  Angle (-180 - 180 degrees): 30\n")) << out;
  EXPECT_TRUE(has(out, "  Colour: Blue\n")) << out;
  ASSERT_EQ(0, sheet("Marks --set wmk_namelist=Confidential --save", &out)) << out;
  ASSERT_EQ(0, sheet("Marks", &out)) << out;
  EXPECT_TRUE(has(out, "  Angle (-180 - 180 degrees): 45\n")) << "the edit went with its watermark" << out;
}

// A setting has one name in both programs: what the sheet lists, a job
// takes, plug-ins' items and items the model hides for now included.
TEST_F(SheetHost, EverySettingHasOneNameInBothProgramsHiddenOnesIncluded) {
  addPrinter("Names");
  std::string out;
  ASSERT_EQ(0, sheet("Names --list", &out)) << out;
  EXPECT_TRUE(has(out, "name: wmk_print; options: Off, On")) << out;
  EXPECT_TRUE(has(out, "(drawframeborder) (hidden now)")) << out;
  EXPECT_TRUE(has(out, "  Page Order (pageorder) (hidden now)\n      options: Left to Right (lefttoright), Right to Left (righttoleft)")) << out;

  EXPECT_EQ(2, sheet("Names --set drawframeborder=on", &out));
  EXPECT_TRUE(has(out, "\"drawframeborder\" is not on the sheet now: the model's rules hide it")) << out;
  ASSERT_EQ(0, sheet("Names --set layout=2pagespersheet --set drawframeborder=on --set wmk_print=on", &out)) << out;

  const std::string description = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";
  const std::string job = tesnav::testing::tempFolder() + "/names.prn";
  // A plug-in's setting goes with the plug-ins' settings the preferences
  // keep: before they were ever saved a job cannot carry it and says so
  // rather than print without it; once saved, one job can turn it on.
  EXPECT_EQ(2, run(TESNAV_PRINT_EXE, description + " " + job + " --printer Names --set wmk_print=on", &out));
  EXPECT_TRUE(has(out, "\"wmk_print\" is not carried by a job's settings: choose it in the printing preferences"))
      << out;
  ASSERT_EQ(0, sheet("Names --set Watermark=off --save", &out)) << out;
  ASSERT_EQ(0, run(TESNAV_PRINT_EXE, description + " " + job + " --printer Names --set wmk_print=on --account", &out))
      << out;
  EXPECT_TRUE(has(out, "wmk_print=on")) << out;
  EXPECT_FALSE(has(out, "wmk_print=on (printed")) << out;
  ASSERT_EQ(0, run(TESNAV_PRINT_EXE,
                   description + " " + job +
                       " --printer Names --set layout=2pagespersheet --set drawframeborder=on --set pageorder=righttoleft"
                       " --account",
                   &out))
      << out;
  EXPECT_TRUE(has(out, "drawframeborder=on")) << out;
}

}  // namespace
