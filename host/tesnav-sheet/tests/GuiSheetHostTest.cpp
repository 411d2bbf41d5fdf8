/*
 * Runs the printer sheet tool as a separate program and judges it by its exit status, the text it
 * prints and the pictures it writes. The fixture adds a printer named Office, run() builds the
 * command line and has() looks for expected text in what came back. Steps on a command line act in
 * the order given. What one run keeps is read back by the next, so the order of the runs inside a
 * test matters. Changed preferences reach the next run through --save, while the properties sheet
 * and some stored fields keep theirs on a plain OK. Status 0 means the steps ran, 1 that OK was
 * refused, and 2 that a step could not be carried out, such as one naming a page or field that is
 * not there.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winspool.h"

namespace {

namespace fs = std::filesystem;

// The tool in the locale of `lcid` ("0x0411": Japanese), else the machine's.
int run(const std::string& args, std::string& out, const std::string& lcid = "") {
  // The locale goes in front of the command as an environment assignment, so it holds for that one
  // run. With lcid "0x0411" the command starts "TESNAV_LCID=0x0411 " and goes on with the tool's
  // path and args. The args keep their own shell quoting, which is why captions with spaces, "&"
  // or parentheses stand in single quotes in the tests.
  const std::string locale = lcid.empty() ? "" : "TESNAV_LCID=" + lcid + " ";
  return tesnav::testing::runProgram(locale + std::string(TESNAV_SHEET_EXE) + " " + args, out);
}

// A plain substring search, so the newlines in an expected text are what tie it to whole lines. "
// Edit: 3\n" does not match "  Edit: 30\n", but it does match a more deeply indented "      Edit:
// 3\n". A leading "\n" is needed where the indentation itself matters. Several lines given in one
// text must follow each other directly in the output.
bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The sample printer on the built driver folder: its sheets come from the
// user-interface library and the sample screen definitions.
class GuiSheetHost : public ::testing::Test {
 protected:
  // googletest calls this before each test on the fixture. A fatal failure here keeps the test
  // body from running, so the tests may rely on Office being there with its driver folder and its
  // model name.
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    config.driverFolder = tesnav::testing::driverFolder();
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    // The model the printer was installed with chooses its wording files.
    HANDLE printer = nullptr;
    // Writing printer data needs a handle with administer rights, and those have to be asked for
    // when the printer is opened. The first two members, data type and devmode, stay null.
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(u"Office", &printer, &admin));
    const std::u16string model = u"Teska Sample Printer";
    // A REG_SZ value is counted in bytes with its terminator. The model name has 20 characters, so
    // (20 + 1) * 2 gives 42 bytes.
    SetPrinterDataExW(printer, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ,
                      reinterpret_cast<const BYTE*>(model.c_str()), static_cast<DWORD>((model.size() + 1) * 2));
    ClosePrinter(printer);
  }
};

// Goes through the three ways a sheet can end: a plain OK reports "applied (result 1)", OK with
// --save reports "saved (result 1)" and Cancel reports "cancelled (result 0)". Other tests lean on
// these words to tell the endings apart.
TEST_F(GuiSheetHost, PreferencesListTheDefinedPagesAndStartWhereTheDefaultsSay) {
  std::string out;
  const std::string png = tesnav::testing::tempFolder() + "/preferences.png";
  ASSERT_EQ(0, run("Office --png " + png, out)) << out;
  EXPECT_TRUE(has(out, "page 1: Basic\npage 2: Layout\npage 3: Quality\n")) << out;
  // The preferences open on their first page.
  EXPECT_TRUE(has(out, "start page: Basic (")) << out;
  // The newline and two spaces in front pin the text to a control that stands directly on the
  // page. Controls inside a tab's area are printed six spaces in.
  EXPECT_TRUE(has(out, "\n  Static: Choose how the document is printed.\n")) << out;
  EXPECT_TRUE(has(out, "applied (result 1)")) << out;
  EXPECT_GT(fs::file_size(png), 0u);

  ASSERT_EQ(0, run("Office --apply --save", out)) << out;
  EXPECT_TRUE(has(out, "saved (result 1)")) << out;
  ASSERT_EQ(0, run("Office --cancel", out)) << out;
  EXPECT_TRUE(has(out, "cancelled (result 0)")) << out;
}

// Compares two pictures of the same page, one with the value as it stands and one after a click on
// Toner Saving. The second run has no --save, so the click is there for the picture alone.
TEST_F(GuiSheetHost, TheQualityPageShowsTheTonerPictureOfTheValueAndLoopsThePaperClip) {
  // The pictures stay in build/quality-page/ for looking at.
  const std::string folder = std::string(TESNAV_BINARY_DIR) + "/quality-page/";
  // Creating a folder that is already there is no error, so the test can be repeated on the same
  // build folder and writes over its earlier pictures.
  fs::create_directories(folder);
  std::string out;
  ASSERT_EQ(0, run("Office --page Quality --png " + folder + "quality-page.png", out)) << out;
  EXPECT_TRUE(has(out,
                  "  Picture: quality_tonersaving_picture\n  Static: Loading paper into the tray:\n"
                  "  Clip: playing\n"))
      << out;
  ASSERT_EQ(0,
            run("Office --page Quality --click 'Toner Saving' --png " + folder + "quality-page-tonersaving.png", out))
      << out;
  const std::string normal = tesnav::testing::readFile(folder + "quality-page.png");
  // An empty first file would also differ from the second picture, so the comparison below would
  // prove nothing without this check.
  EXPECT_FALSE(normal.empty());
  EXPECT_NE(normal, tesnav::testing::readFile(folder + "quality-page-tonersaving.png"))
      << "the picture follows Toner Saving";
}

// Looks pages up by loosely typed titles. Case, spaces and the "&" mark do not count: "papertrays"
// and "PAPER TRAYS" both turn to Paper Trays.
TEST_F(GuiSheetHost, APageIsFoundByItsTitleInAnyCaseWithOrWithoutItsMark) {
  struct Case {
    // Goes into the command as it stands, so it carries the shell quotes it needs: a space would
    // split the title in two, and a bare "&" would end the command.
    const char* asked;
    // Left empty, the run takes the machine's locale. The Japanese title is asked for under the
    // Japanese locale, where the page bears that name.
    const char* lcid;
    // The line the tool prints when it turns to a page. It shows the page's real title, however it
    // was asked for.
    const char* turned;
  } cases[] = {
      {"basic", "", "page: Basic\n"},
      {"'PAPER TRAYS'", "", "page: Paper Trays\n"},
      {"papertrays", "", "page: Paper Trays\n"},
      {"'&Quality'", "", "page: Quality\n"},
      {"ジョブ", "0x0411", "page: ジョブ\n"},
  };
  // The locale is handed on with the case, and a failed status ends the test at once. The title
  // asked for is in the message, since the output alone would not tell which case failed.
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(0, run(std::string("Office --page ") + c.asked, out, c.lcid)) << c.asked << ": " << out;
    EXPECT_TRUE(has(out, c.turned)) << c.asked << ": " << out;
  }
}

// Follows one check box through six runs on the same printer: off, clicked and saved, still on,
// clicked again but cancelled, still on. Each reading run depends on the saving run before it, so
// the order cannot be changed.
TEST_F(GuiSheetHost, AClickOnACheckBoxIsSavedWithTheDevmode) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Quality", out)) << out;
  // A step names a control without its "&", while the listing prints the caption with it. That is
  // why the click says "Toner Saving" and the expected line says "Toner &Saving".
  EXPECT_TRUE(has(out, "\n  Button: Toner &Saving [ ]\n")) << out;
  ASSERT_EQ(0, run("Office --page Quality --click 'Toner Saving' --save", out)) << out;
  EXPECT_TRUE(has(out, "Toner &Saving [x]")) << out;
  ASSERT_EQ(0, run("Office --page Quality", out)) << out;
  EXPECT_TRUE(has(out, "Toner &Saving [x]")) << out;
  // Cancel leaves the saved value.
  ASSERT_EQ(0, run("Office --page Quality --click 'Toner Saving' --cancel --save", out)) << out;
  // A fresh run is needed to see what was kept. The cancelled run had the box switched off on the
  // page, so its own output says nothing about the saved value.
  ASSERT_EQ(0, run("Office --page Quality", out)) << out;
  EXPECT_TRUE(has(out, "Toner &Saving [x]")) << out;
  // A page or control that is not found ends the run with status 2, apart from status 1 for a
  // refused OK. Names are therefore not skipped silently when a caption changes.
  EXPECT_EQ(2, run("Office --page Nowhere", out));
  EXPECT_TRUE(has(out, "no page \"Nowhere\"")) << out;
  EXPECT_EQ(2, run("Office --click Nothing", out));
}

// Checks the whole group in one text. A click has to set its own option and clear the option
// chosen before, and a test of the clicked button alone would not show the second half.
TEST_F(GuiSheetHost, RadioGroupsShowTheOptionsAndAClickPicksOne) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Basic", out)) << out;
  EXPECT_TRUE(has(out, "  Button: &Portrait [x]\n  Button: &Landscape [ ]\n")) << out;
  EXPECT_TRUE(has(out, "  Button: &1-Sided [x]\n  Button: Open to Le&ft [ ]\n  Button: Open to &Top [ ]\n")) << out;
  // Two groups are changed in one run, so this also shows that a click in the second group leaves
  // the first as it was set.
  ASSERT_EQ(0, run("Office --page Basic --click Landscape --click 'Open to Top' --save", out)) << out;
  ASSERT_EQ(0, run("Office --page Basic", out)) << out;
  EXPECT_TRUE(has(out, "  Button: &Portrait [ ]\n  Button: &Landscape [x]\n")) << out;
  EXPECT_TRUE(has(out, "  Button: &1-Sided [ ]\n  Button: Open to Le&ft [ ]\n  Button: Open to &Top [x]\n")) << out;
}

// Covers three ways to act on a feature besides its buttons: a click on its picture, a balloon for
// a feature the model holds, and a balloon for one the administrator has fixed. The saved
// landscape of the first run is the starting point of the last.
TEST_F(GuiSheetHost, AClickOnAFeaturePictureStepsItAndABalloonTellsWhy) {
  std::string out;
  // Orientation starts at Portrait, so one step takes it to Landscape. The picture is named by its
  // own caption, "Picture: Orientation".
  ASSERT_EQ(0, run("Office --page Basic --click 'Picture: Orientation' --save", out)) << out;
  EXPECT_TRUE(has(out, "  Button: &Portrait [ ]\n  Button: &Landscape [x]\n  Picture: Orientation\n")) << out;
  // Collate is held by the model's constraints: its balloon shows and opens the explanation.
  EXPECT_TRUE(has(out, "  Button: &Collate [x] (disabled)\n  Button: Collate (why?)\n")) << out;
  ASSERT_EQ(0, run("Office --page Basic --click 'Collate (why?)'", out)) << out;
  EXPECT_TRUE(has(out, "dialog: Why It Cannot Be Chosen\n")) << out;

  // A feature the administrator's customization fixes: the other option greyed, with its balloon.
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Office", &printer, &admin));
  const std::string lock =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ucf version=\"1.0\"><featurelock>"
      "<item name=\"orientation\" fixvalue=\"portrait\"/></featurelock></ucf>";
  // REG_BINARY holds the bytes alone, so the size is that of the XML without a terminator, unlike
  // the REG_SZ model name in SetUp.
  SetPrinterDataExW(printer, u"PrinterDriverData\\capsdb_scope", u"UI_Customize", REG_BINARY,
                    reinterpret_cast<const BYTE*>(lock.data()), static_cast<DWORD>(lock.size()));
  ClosePrinter(printer);
  // Landscape is what the devmode holds by now. Portrait shown as chosen means that the fixed
  // value wins over the saved one, and that the click on the picture did not step it either.
  ASSERT_EQ(0, run("Office --page Basic --click 'Orientation (why?)' --click 'Picture: Orientation'", out)) << out;
  EXPECT_TRUE(has(out, "dialog: Why It Cannot Be Chosen\n")) << out;
  EXPECT_TRUE(has(out, "  Button: &Portrait [x]\n  Button: &Landscape [ ] (disabled)\n  Button: Orientation (why?)\n"))
      << out;
}

// Saves on two pages in two runs and then reads both pages back. The paper and copies are checked
// after the job name was saved, so they also have to survive a second save.
TEST_F(GuiSheetHost, EnteredPaperCopiesAndJobNameAreSavedWithTheDevmode) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Layout --enter 'Original Size=Letter' --enter Copies=3 --save", out)) << out;
  // The field turns away the double quote alone and keeps the rest: Q"3 report becomes "Q3
  // report", with one refused character reported. The run still ends with status 0.
  ASSERT_EQ(0, run("Office --page Job --enter 'Job Name=Q\"3 report' --save", out)) << out;
  EXPECT_TRUE(has(out, "refused characters: 1\n")) << out;
  EXPECT_TRUE(has(out, "  Edit: Q3 report\n")) << out;
  ASSERT_EQ(0, run("Office --page Layout", out)) << out;
  // Stops at the opening parenthesis because the size follows in the unit of the locale, and this
  // run uses the machine's.
  EXPECT_TRUE(has(out, "  ComboBoxEx32: Letter (")) << out;
  EXPECT_TRUE(has(out, "  Edit: 3\n")) << out;
  ASSERT_EQ(0, run("Office --page Job", out)) << out;
  EXPECT_TRUE(has(out, "  Edit: Q3 report\n")) << out;
  EXPECT_EQ(2, run("Office --page Job --enter 'Nothing=1'", out));
  EXPECT_TRUE(has(out, "no field \"Nothing\"")) << out;
}

// Every field of a page filled in, in the page's order and in the other: what
// was typed into one field stays when the next is typed into, and is saved.
TEST_F(GuiSheetHost, EveryFieldTypedIntoOnAPageKeepsItsTextAndIsSaved) {
  struct Field {
    // The two texts belong to the two orders of typing. They differ so that the second round
    // cannot pass on values the first one left in the printer.
    std::string caption, text[2], shown;  // shown: the page's line, "%" for the text
    // False for a field whose text is checked just after typing and not in the next run.
    bool kept = true;                     // in the printer of this fixture, after saving
  };
  // Listed in the order of the page. The entries of shown differ in form because an edit field is
  // printed below its label, while the combo box and the list carry their value on their own line.
  const std::vector<Field> fields = {
      {"Job Name", {"Monthly", "Weekly"}, "  Static: &Job Name\n  Edit: %\n"},
      // The user name is kept by the job-code store that the printer's
      // installation sets up; this printer is added without it.
      {"User Name", {"clerk", "keeper"}, "  Static: &User Name\n  Edit: %\n", false},
      {"Comment (kept on this computer)", {"third", "fourth"}, "  Static: Co&mment (kept on this computer)\n  Edit: %\n"},
      {"Department", {"Design", "Sales"}, "  ComboBoxEx32: %\n"},
      {"Priority", {"Urgent", "Overnight"}, "  ListBox: %\n"}};
  // Order 0 types from the first field to the last and order 1 from the last to the first. A field
  // that loses its text when a later one is typed into is thus caught whichever of the two comes
  // first.
  for (int order : {0, 1}) {
    std::string steps;
    for (size_t i = 0; i < fields.size(); ++i) {
      // With five fields, order 1 takes index 4 when i is 0 and index 0 when i is 4.
      const Field& field = fields[order ? fields.size() - 1 - i : i];
      // The whole entry stands in one pair of single quotes, since captions such as the comment's
      // hold spaces and parentheses.
      steps += " --enter '" + field.caption + "=" + field.text[order] + "'";
    }
    std::string typed, saved;
    ASSERT_EQ(0, run("Office --page Job" + steps + " --save", typed)) << typed;
    EXPECT_TRUE(has(typed, "saved (result 1)")) << typed;
    // Ends with Cancel so that reading the values back stores nothing itself.
    ASSERT_EQ(0, run("Office --page Job --cancel", saved)) << saved;
    for (const Field& field : fields) {
      std::string line = field.shown;
      // Puts the text in place of the mark: "  ListBox: %\n" becomes "  ListBox: Urgent\n" in
      // order 0. Each shown string needs its "%", because replace throws when find has returned
      // npos.
      line.replace(line.find('%'), 1, field.text[order]);
      EXPECT_TRUE(has(typed, line)) << "order " << order << ", as typed: " << line << typed;
      if (field.kept) {
        EXPECT_TRUE(has(saved, line)) << "order " << order << ", saved: " << line << saved;
      }
    }
  }
}

// Walks through the tabs of one page: which tab is current, what lies in its area, and what
// happens when a tab may not be left. The refused run closes nothing with OK, so the runs after it
// do not start from the locked print.
TEST_F(GuiSheetHost, TheFinishingTabsSwitchScrollAndKeepAnInvalidEntry) {
  std::string out;
  const std::string png = tesnav::testing::tempFolder() + "/finishing.png";
  ASSERT_EQ(0, run("Office --page Finishing --png " + png, out)) << out;
  EXPECT_TRUE(has(out, "page 4: Finishing\n")) << out;
  // Six spaces mark a control inside the tab's area. Staple is disabled here, and
  // TheDevicePageShowsTheMachineWithItsInstalledOptions shows that it opens up once a finisher is
  // installed.
  EXPECT_TRUE(has(out, "      Static: &Staple (disabled)\n")) << out;
  // The brackets mark the current tab, so the same control prints its two titles with the brackets
  // moved when the tab changes.
  EXPECT_TRUE(has(out, "  SysTabControl32: [Staple and Punch] Output\n")) << out;
  EXPECT_GT(fs::file_size(png), 0u);
  // The tab's area is as tall as the page holds: every item of Output shows, nothing scrolls.
  ASSERT_EQ(0, run("Office --page Finishing --tab Output", out)) << out;
  EXPECT_TRUE(has(out, "      Button: &Reverse Order [ ]\n")) << out;
  EXPECT_TRUE(has(out, "      Static: Job &Type\n")) << out;
  EXPECT_FALSE(has(out, "ScrollBar:")) << out;
  EXPECT_TRUE(has(out, "  SysTabControl32: Staple and Punch [Output]\n")) << out;
  // A scroll step on a page without a scroll bar is an error with status 2, not a step that does
  // nothing.
  EXPECT_EQ(2, run("Office --page Finishing --tab Output --scroll 2", out));
  EXPECT_TRUE(has(out, "nothing scrolls on the page")) << out;
  // A locked print needs a user ID: without one the tab stays, and so does the sheet.
  EXPECT_EQ(1,
            run("Office --page Finishing --tab Output --enter 'Job Type=Locked Print' --tab 'Staple and Punch'", out));
  // The tab control still has Output in brackets, so the switch asked for last did not take place.
  // The same missing user ID then stops OK, which gives status 1.
  EXPECT_TRUE(has(out, "  SysTabControl32: Staple and Punch [Output]\n")) << out;
  EXPECT_TRUE(has(out, "\nmessage: Warning: Enter a user ID of 1 to 8 letters or digits.\n")) << out;
  EXPECT_TRUE(has(out, "OK was refused: the page stays")) << out;
  EXPECT_EQ(2, run("Office --page Finishing --tab Nowhere", out));
  EXPECT_TRUE(has(out, "no tab \"Nowhere\"")) << out;
}

// The department, priority and comment are stored by OK itself. The runs that enter them have no
// --save, and the next run still shows them.
TEST_F(GuiSheetHost, StoredEntriesSurviveReopeningAndATooShortOneKeepsThePage) {
  const std::string comment = "--enter 'Comment (kept on this computer)=";
  std::string out;
  // "ab" has two characters, one short of the three the warning asks for, so OK is refused with
  // status 1.
  EXPECT_EQ(1, run("Office --page Job " + comment + "ab'", out));
  EXPECT_TRUE(has(out, "\nwarning: Warning: The comment must hold 3 to 40 characters")) << out;
  // The first and the last place found are the same when there is one warning. Both would be npos
  // with none at all, so the check before this one is needed as well.
  EXPECT_EQ(out.find("\nwarning:"), out.rfind("\nwarning:")) << out;  // one warning
  EXPECT_TRUE(has(out, "OK was refused: the page stays")) << out;
  // "secret" has six characters and so fits the length from 3 to 40. The refusal comes from the
  // word itself.
  EXPECT_EQ(1, run("Office --page Job " + comment + "secret'", out));  // a reserved word

  ASSERT_EQ(
      0,
      run("Office --page Job " + comment + "Quarterly figures' --enter Department=Design --enter Priority=Urgent", out))
      << out;
  const std::string png = tesnav::testing::tempFolder() + "/job.png";
  ASSERT_EQ(0, run("Office --page Job --png " + png, out)) << out;
  EXPECT_GT(fs::file_size(png), 0u);
  EXPECT_TRUE(has(out, "  Edit: Quarterly figures\n")) << out;
  EXPECT_TRUE(has(out, "  ComboBoxEx32: Design\n")) << out;
  EXPECT_TRUE(has(out, "  ListBox: Urgent\n")) << out;
  // Cancel keeps what was stored before.
  ASSERT_EQ(0, run("Office --page Job --enter Department=Sales --cancel", out)) << out;
  ASSERT_EQ(0, run("Office --page Job", out)) << out;
  EXPECT_TRUE(has(out, "  ComboBoxEx32: Design\n")) << out;
}

// --tab also picks an icon of a list that serves as the page's menu, not just a tab of a tab
// control. The list names the icon picked, and the items of its screen are printed inside the
// area. Poster's box stays clear, so showing the screen does not switch the setting on.
TEST_F(GuiSheetHost, TheImpositionIconsSwitchTheSubScreenUnderItsTitleBar) {
  std::string out;
  const std::string png = tesnav::testing::tempFolder() + "/imposition.png";
  ASSERT_EQ(0, run("Office --page Imposition --tab Poster --png " + png, out)) << out;
  EXPECT_TRUE(has(out, "  Button: Restore &Defaults\n")) << out;
  EXPECT_TRUE(has(out, "      Button: &Poster [ ]\n")) << out;
  EXPECT_TRUE(has(out, "  SysListView32: Poster\n")) << out;
  EXPECT_GT(fs::file_size(png), 0u);
}

TEST_F(GuiSheetHost, TheBasicAndImpositionPagesShowThePrintedResultBesideTheirSettings) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Basic --cancel", out)) << out;
  EXPECT_TRUE(has(out, "\n  Picture: basic_preview\n")) << out;
  // Pairs the title of an icon with the part of the picture's name that goes with it. "Pages per
  // Sheet" and "nup" lead to "  Picture: imposition_nup_preview\n".
  const std::pair<std::string, std::string> tabs[] = {
      {"Pages per Sheet", "nup"}, {"Booklet", "booklet"}, {"Poster", "poster"}};
  for (const auto& [tab, name] : tabs) {
    ASSERT_EQ(0, run("Office --page Imposition --tab '" + tab + "' --cancel", out)) << out;
    EXPECT_TRUE(has(out, "  Picture: imposition_" + name + "_preview\n")) << tab << "\n" << out;
  }
  // Layout's picture turns with the orientation chosen on Basic.
  const std::string portrait = tesnav::testing::tempFolder() + "/layout-portrait.png";
  const std::string landscape = tesnav::testing::tempFolder() + "/layout-landscape.png";
  ASSERT_EQ(0, run("Office --page Layout --png " + portrait + " --cancel", out)) << out;
  // The click on Basic and the picture of Layout are in the same run, so the preview has to follow
  // a change that is not applied yet. Cancel then drops the change.
  ASSERT_EQ(0, run("Office --page Basic --click Landscape --page Layout --png " + landscape + " --cancel", out)) << out;
  EXPECT_NE(tesnav::testing::readFile(portrait), tesnav::testing::readFile(landscape));
}

// Enters the password twice, first with a confirmation that differs and then with the same digits.
// A dialog's controls are printed four spaces in, which tells them from those of the page in the
// same output.
TEST_F(GuiSheetHost, ALockedPrintTakesThePasswordTwice) {
  std::string out;
  // The button that opens the job type's dialog is named for it, whatever
  // the job type is now.
  ASSERT_EQ(0, run("Office --page Job --cancel", out)) << out;
  EXPECT_TRUE(has(out, "\n  Button: Job &Type...\n  Edit: Normal Print\n")) << out;
  const std::string png = tesnav::testing::tempFolder() + "/locked-print.png";
  // Shared by both attempts and ends with a space, so that the confirmation can be added directly.
  // Each run opens the dialog anew, and the second attempt does not build on the first.
  const std::string open =
      "Office --page Job --click 'Job Type...' --dialog-enter 'Job Type=Locked Print' "
      "--dialog-enter 'Password (4 to 8 digits)=1234' ";
  // 1234 against 1235: the dialog answers with its message and empties the confirmation. The
  // status is still 0, because the steps themselves could be carried out.
  ASSERT_EQ(0, run(open + "--dialog-enter 'Confirm Password=1235' --dialog-ok", out)) << out;
  EXPECT_TRUE(has(out, "dialog: Job Type\n")) << out;
  EXPECT_TRUE(has(out, "message: Warning: The two passwords differ: enter the password again.\n")) << out;
  EXPECT_TRUE(has(out, "    Static: &Confirm Password\n    Edit: \n")) << out;  // emptied
  ASSERT_EQ(0, run(open + "--dialog-enter 'Confirm Password=1234' --dialog-ok --dialog-png " + png + " --save", out))
      << out;
  // The listing masks a password with a star for each digit, so both fields read "****" for 1234.
  // Two masked fields in a row show that the confirmation was kept this time.
  EXPECT_TRUE(has(out, "    Edit: ****\n    Static: &Confirm Password\n    Edit: ****\n")) << out;
  EXPECT_TRUE(has(out, "  Edit: Locked Print\n")) << out;  // the job type as the page shows it now
  EXPECT_GT(fs::file_size(png), 0u);
}

// A dialog's picture shows it whole, as it stands when it comes up: the
// same picture whether taken as it is shown or when it waits for the user.
TEST_F(GuiSheetHost, ADialogsPictureShowsItsControls) {
  std::string out;
  const std::string waiting = tesnav::testing::tempFolder() + "/manage-waiting.png";
  const std::string shown = tesnav::testing::tempFolder() + "/manage-shown.png";
  // The "&" is part of the caption as typed here, so the single quotes also keep the shell from
  // reading it.
  const std::string open = "Office --page Shortcuts --click '&Manage Shortcuts...' ";
  ASSERT_EQ(0, run(open + "--dialog-png " + waiting, out)) << out;
  ASSERT_EQ(0, run(open + "--shown-png " + shown, out)) << out;
  // Compares the files byte for byte. Two separate runs must therefore draw and encode the dialog
  // alike, and a caret or a focus mark that differs between the two moments would fail it.
  EXPECT_EQ(tesnav::testing::readFile(shown), tesnav::testing::readFile(waiting));
}

// Help can be asked for in a dialog, on the sheet and by a button of the page itself. In each case
// the tool prints the topic as a "help: " line, and that line is what is checked.
TEST_F(GuiSheetHost, HelpButtonsOpenTheTopicsOfTheirScreens) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Job --click 'Job Type...' --dialog-click Help", out)) << out;
  EXPECT_TRUE(has(out, "\nhelp: password.htm\n")) << out;
  ASSERT_EQ(0, run("Office --page Layout --click Help", out)) << out;
  EXPECT_TRUE(has(out, "\nhelp: layout.htm\n")) << out;
  ASSERT_EQ(0, run("Office --page Summary --click Help", out)) << out;
  EXPECT_TRUE(has(out, "\nhelp: summary.htm\n")) << out;
  // A page's own Help button opens its page's topic, once.
  ASSERT_EQ(0, run("Office --page Quality --click '&Help'", out)) << out;
  // The page's own Help button is its last control, right before the line of the sheet's buttons.
  // This shows that the page has one besides the sheet's.
  EXPECT_TRUE(has(out, "  Button: &Help\nsheet buttons:")) << out;
  // The help line is followed directly by "applied", so a second help line after it would break
  // the match.
  EXPECT_TRUE(has(out, "\nhelp: quality.htm\napplied")) << out;
  ASSERT_EQ(0, run("Office --page 印刷品質 --click 'ヘルプ(&H)'", out, "0x0411")) << out;
  EXPECT_TRUE(has(out, "\nhelp: quality.htm\n")) << out;
}

// Two page steps in one run print both pages into the same output, which is then searched for
// entries of either one.
TEST_F(GuiSheetHost, TheQualityAndJobPagesListTheirEntriesInTheUsersLanguage) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Quality --page Job", out)) << out;
  // A field of several lines prints its first line after "Edit: " and the others four spaces in.
  EXPECT_TRUE(has(out, "  Edit: Pull the tray out.\n    Fan the paper and lay it in, print side up.\n")) << out;
  EXPECT_TRUE(has(out, "  ComboBoxEx32: Sales\n")) << out;
  ASSERT_EQ(0, run("Office --page 印刷品質 --page ジョブ", out, "0x0411")) << out;
  EXPECT_TRUE(has(out, "  Edit: トレイを引き出します。\n    用紙をさばき、印刷面を上にしてセットします。\n"
                       "    ガイドを用紙に合わせます。\n    トレイを奥まで押し込みます。\n"))
      << out;
  // Sales and 営業部 are the same choice worded for two locales. The next two runs use this to show
  // what is stored.
  EXPECT_TRUE(has(out, "  ComboBoxEx32: 営業部\n")) << out;
  // The department is kept by its key: chosen in Japanese, it reads in English.
  ASSERT_EQ(0, run("Office --page ジョブ --enter 部署=デザイン部", out, "0x0411")) << out;
  ASSERT_EQ(0, run("Office --page Job", out)) << out;
  EXPECT_TRUE(has(out, "  ComboBoxEx32: Design\n")) << out;
}

// The properties sheet asks the printer for its options as it opens. The runs build on each other:
// no answer first, then an answer that sets options, then no answer again with the options still
// there.
TEST_F(GuiSheetHost, ThePrinterTellsItsOptionsAsItsPropertiesOpen) {
  std::string out;
  ASSERT_EQ(0, run("Office --device", out)) << out;
  EXPECT_TRUE(has(out, "      Button: &Bridge Unit [ ]\n")) << out;
  EXPECT_TRUE(has(out, "dialog shown: Checking the Printer\n")) << out;
  // With this file in the root folder the printer has an answer to give. Without it, as in the run
  // before, the check comes up but Bridge Unit stays off.
  tesnav::testing::writeFile(tesnav::rootFolder() + "/fake-device.txt",
                             "address=10.1.2.3\nport=0\nmodel=Teska Sample Printer\n"
                             "interpreters=PCL XL Emulation\ncolorants=4\nmediaunit=4\nmediafeed=420000\n"
                             "mediacross=297000\nmemory=1073741824\noptions=4,21,40\n"
                             "tray=Tray 1|297|210|1||0|3|8|1\n");
  const std::string png = tesnav::testing::tempFolder() + "/checking.png";
  ASSERT_EQ(0, run("Office --device --shown-png " + png, out)) << out;
  EXPECT_TRUE(has(out, "dialog shown: Checking the Printer\n")) << out;
  EXPECT_TRUE(has(out, "      Button: &Bridge Unit [x]\n")) << out;
  // The answer sets a list as well as a check box: the optional tray is shown as the 2-Tray Unit
  // although no step chose it.
  EXPECT_TRUE(has(out, "      Static: &Optional Tray\n      ComboBoxEx32: 2-Tray Unit\n")) << out;
  EXPECT_GT(fs::file_size(png), 0u);
  // What the sheet applied as it opened stays after a Cancel, and its result says so.
  fs::remove(tesnav::rootFolder() + "/fake-device.txt");
  // The file is gone, so the checked Bridge Unit can come only from what the earlier run kept.
  ASSERT_EQ(0, run("Office --device --cancel", out)) << out;
  // Cancel gives result 0 when nothing was applied. Here the sheet had already applied the options
  // before Cancel was pressed, so the result is 1.
  EXPECT_TRUE(has(out, "\ncancelled (result 1): the sheet applied the printer's options as it opened (it asks the "
                       "printer for them); they stay in the printer's properties\n"))
      << out;
  EXPECT_TRUE(has(out, "      Button: &Bridge Unit [x]\n")) << out;
}

// The address of the web page is taken from the address line of the printer's answer.
// DeviceOptionsTellASilentPrinterCancelAndThePortsWebPage covers the other source, the name of the
// port.
TEST_F(GuiSheetHost, ThePortalButtonOpensThePrintersWebPage) {
  std::string out;
  tesnav::testing::writeFile(tesnav::rootFolder() + "/fake-device.txt",
                             "address=10.1.2.3\nport=0\nmodel=Teska Sample Printer\n");
  ASSERT_EQ(0, run("Office --device --click 'Printer &Web Page...'", out)) << out;
  EXPECT_TRUE(has(out, "opened: open http://10.1.2.3\n")) << out;
}

// The button is on Job, but what it sets belongs to Layout, so a second run opens that page to see
// the values. One Copy then has to bring the copies back from 3 to 1.
TEST_F(GuiSheetHost, AScriptButtonSetsThePaperAndCopiesAndSaysSo) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Job --click 'Letter, 3 Copies' --save", out)) << out;
  EXPECT_TRUE(has(out, "Letter paper and 3 copies are set.")) << out;
  ASSERT_EQ(0, run("Office --page Layout", out)) << out;
  EXPECT_TRUE(has(out, "  ComboBoxEx32: Letter (")) << out;
  EXPECT_TRUE(has(out, "  Edit: 3\n")) << out;
  ASSERT_EQ(0, run("Office --page Job --click 'One Copy' --save", out)) << out;
  ASSERT_EQ(0, run("Office --page Layout", out)) << out;
  EXPECT_TRUE(has(out, "  Edit: 1\n")) << out;
}

// Security_Feature as the driver stores it: the names, a UTF-16LE text with
// its terminator, in the job-code library's coding ("JD", then every byte
// XOR the default 15-byte table).
void storeHiddenFeatures(const std::u16string& names) {
  // The table is applied from the first byte of the text, not counting the "JD" in front, and
  // starts over after 15 bytes. XOR undoes itself, so the same table serves for coding and
  // decoding.
  const uint8_t table[15] = {0x3A, 0x91, 0x5C, 0x07, 0xE4, 0x28, 0xB6, 0x4F, 0x13, 0xD9, 0x72, 0xA0, 0x6E, 0xC5, 0x8B};
  std::vector<uint8_t> plain;
  // Splits each UTF-16 unit into two bytes, low byte first, whatever the byte order of the
  // machine. "tonersaving,duplex" has 18 characters, so with its terminator it gives 19 * 2 = 38
  // bytes.
  for (char16_t unit : names + u'\0') plain.insert(plain.end(), {uint8_t(unit & 0xFF), uint8_t(unit >> 8)});
  // The two letters go in uncoded. The 38 bytes of the example make a stored value of 40.
  std::vector<uint8_t> coded = {'J', 'D'};
  for (size_t i = 0; i < plain.size(); ++i) coded.push_back(plain[i] ^ table[i % 15]);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // googletest's ASSERT macros need a function that returns void. A failure here ends this helper,
  // while the calling test goes on.
  ASSERT_TRUE(OpenPrinterW(u"Office", &printer, &admin));
  EXPECT_EQ(ERROR_SUCCESS, SetPrinterDataExW(printer, u"PrinterDriverData\\common_scope", u"Security_Feature",
                                             REG_BINARY, coded.data(), static_cast<DWORD>(coded.size())));
  ClosePrinter(printer);
}

// The script sets the paper size and the copies. Hiding toner saving or duplex leaves it working,
// while hiding the document size makes it report that it could not do its work.
TEST_F(GuiSheetHost, AScriptReachesEveryFeatureTheStoredSecurityListLeavesIt) {
  struct Case {
    const char16_t* hidden;
    const char* answer;
  } cases[] = {
      {u"", "Letter paper and 3 copies are set."},
      {u"tonersaving,duplex", "Letter paper and 3 copies are set."},
      {u"tonersaving,documentsize", "The paper size or the copies could not be set."},
  };
  for (const Case& c : cases) {
    // Writes over the list of the case before, so the cases do not add up. Each click is a new
    // run, which reads the list afresh.
    storeHiddenFeatures(c.hidden);
    std::string out;
    // The status is 0 even for the case the script cannot fulfil. The button was pressed as asked,
    // and the difference shows in the message alone.
    ASSERT_EQ(0, run("Office --page Job --click 'Letter, 3 Copies'", out)) << out;
    EXPECT_TRUE(has(out, c.answer)) << out;
  }
}

// Denies the right, looks at the sheet, gives the right back and looks again. The second look
// shows that the buttons were grey because of the denied access and not for another reason, such
// as a missing address.
TEST_F(GuiSheetHost, APrinterTheUserMayNotAdministerShowsItsPropertiesDisabled) {
  tesnav::spool::PrinterConfig config;
  // The configuration is read first, so that updatePrinter writes it back with this one field
  // changed and the others as they were.
  ASSERT_TRUE(tesnav::spool::getPrinter(u"Office", config));
  config.deniedAccess = 0x4;
  ASSERT_TRUE(tesnav::spool::updatePrinter(config));
  std::string out;
  ASSERT_EQ(0, run("Office --device", out)) << out;
  EXPECT_TRUE(has(out, "start page: Device Options (")) << out;
  EXPECT_TRUE(has(out, "  Button: &Get from the Printer (disabled)\n")) << out;
  EXPECT_TRUE(has(out, "  Button: Printer &Web Page... (disabled)\n")) << out;
  config.deniedAccess = 0;
  ASSERT_TRUE(tesnav::spool::updatePrinter(config));
  ASSERT_EQ(0, run("Office --device", out)) << out;
  // The newline right after the caption matters: a button that is still grey would have "
  // (disabled)" there, and the text would not match.
  EXPECT_TRUE(has(out, "  Button: &Get from the Printer\n")) << out;
}

TEST_F(GuiSheetHost, PropertiesStartAtTheirFirstPageWithTheDefinedWidth) {
  std::string document, device;
  ASSERT_EQ(0, run("Office", document)) << document;
  ASSERT_EQ(0, run("Office --device", device)) << device;
  EXPECT_TRUE(has(device, "page 1: Device Options\npage 2: About\n")) << device;
  EXPECT_TRUE(has(device, "start page: Device Options (")) << device;
  // Both sheets are 300 units wide.
  auto width = [&](const std::string& out) {
    // Cuts the width out as text. The search starts at "start page:", takes the first parenthesis
    // after it and stops at " x ", so "start page: Basic (300 x" gives "300". A title with a
    // parenthesis of its own would lead it astray, which neither Basic nor Device Options has.
    const std::string line = out.substr(out.find("start page:"));
    const size_t open = line.find('(');
    return line.substr(open + 1, line.find(" x ") - open - 1);
  };
  // Compares the two sheets with each other and not with a fixed number, so the test holds as long
  // as both widths change together.
  EXPECT_EQ(width(document), width(device)) << document << device;
}

// Reads the About page in both languages, first as installed and then with an administrator's
// customization. These runs end with Cancel, as they are there to read.
TEST_F(GuiSheetHost, TheAboutPageTellsTheDriverAndTheVersionsItsModulesCarry) {
  std::string out;
  ASSERT_EQ(0, run("Office --device --page About --cancel", out)) << out;
  EXPECT_TRUE(has(out, "  ListBox: \n    Teska PCL6 Driver\n    Version\t")) << out;
  // TESNAV_PRODUCT_VERSION has to be a string literal, since it is joined to its neighbours at
  // compile time. A tab stands between a module's name and its version.
  EXPECT_TRUE(has(out, "\n    User interface core\t" TESNAV_PRODUCT_VERSION "\n"
                       "    Graphics core\t" TESNAV_PRODUCT_VERSION "\n"))
      << out;
  EXPECT_TRUE(has(out, "\n    Open-source software in this driver\n")) << out;
  // A sentence of the licence text wraps only where the list ends.
  EXPECT_TRUE(has(out, " Each is\n    used under its own licence; the notices follow.\n")) << out;
  EXPECT_TRUE(has(out, "\n    Customization: as shipped\n")) << out;
  // In Japanese the licence text's heading and introduction are Japanese; its
  // notices stay as their authors wrote them.
  ASSERT_EQ(0, run("Office --device --page バージョン情報 --cancel", out, "0x0411")) << out;
  EXPECT_TRUE(has(out, "\n    このドライバーのオープンソースソフトウェア\n    \n    このドライバーは、")) << out;
  // The English heading has to be gone, not just joined by the Japanese one. The JsonCpp notice
  // checked next stays in English.
  EXPECT_FALSE(has(out, "Open-source software")) << out;
  EXPECT_TRUE(has(out, "\n    JsonCpp - Copyright")) << out;
  // An administrator's customization is told as what it means.
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Office", &printer, &admin));
  const std::string customization = R"(<ucf><popupbeforeprint type="jobtype"/></ucf>)";
  // The same value of the same key that holds a feature lock in
  // AClickOnAFeaturePictureStepsItAndABalloonTellsWhy. The page was read as "as shipped" before
  // this write, so the changed wording comes from it.
  SetPrinterDataExW(printer, u"PrinterDriverData\\capsdb_scope", u"UI_Customize", REG_BINARY,
                    reinterpret_cast<const BYTE*>(customization.data()), static_cast<DWORD>(customization.size()));
  ClosePrinter(printer);
  ASSERT_EQ(0, run("Office --device --page About --cancel", out)) << out;
  EXPECT_TRUE(has(out, "\n    Customization: the administrator's settings apply\n")) << out;
  ASSERT_EQ(0, run("Office --device --page バージョン情報 --cancel", out, "0x0411")) << out;
  EXPECT_TRUE(has(out, "\n    カスタマイズ: 管理者による設定が適用されています\n")) << out;
}

// Looks for one version in two places, the About page and the header of a printed job. The printer
// is one added through the spooler tool, not the fixture's Office.
TEST_F(GuiSheetHost, TheAboutPageAndEveryJobNameTheOneVersionTheModulesCarry) {
  // A printer its driver installed, as a user adds one.
  std::string out;
  ASSERT_EQ(0, tesnav::testing::runProgram(std::string(TESNAV_SPOOL_EXE) + " add Installed --driver-folder " +
                                               tesnav::testing::driverFolder(),
                                           out))
      << out;
  ASSERT_EQ(0, run("Installed --device --page About --cancel", out)) << out;
  EXPECT_TRUE(has(out, "\n    Version\t" TESNAV_PRODUCT_VERSION "\n")) << out;
  const std::string job = tesnav::testing::tempFolder() + "/version.prn";
  // Prints the sample document into a file, which then stands for what would reach the printer.
  // The version is searched for in those bytes.
  ASSERT_EQ(0, tesnav::testing::runProgram(std::string(TESNAV_PRINT_EXE) + " " + TESNAV_SOURCE_DIR +
                                               "/data/samples/sample-document.json " + job + " --printer Installed",
                                           out))
      << out;
  EXPECT_TRUE(has(tesnav::testing::readFile(job), " ;Version " TESNAV_PRODUCT_VERSION "\n"));
}

// Changes the installed options step by step and compares the page's picture after each change. At
// the end the options are taken away again, and the picture has to match the first one exactly.
TEST_F(GuiSheetHost, TheDevicePageShowsTheMachineWithItsInstalledOptions) {
  // The pictures stay in build/machine-picture/ for looking at.
  const std::string folder = std::string(TESNAV_BINARY_DIR) + "/machine-picture/";
  fs::create_directories(folder);
  std::string out;
  ASSERT_EQ(0, run("Office --device --png " + folder + "device-page.png", out)) << out;
  EXPECT_TRUE(has(out, "\n  Picture: machine_image\n")) << out;
  // Every option and the printer's address show at once, beside the
  // picture, in either language: nothing is left under a scroll.
  EXPECT_TRUE(has(out, "      Static: Wa&termark Plug-in\n      ComboBoxEx32: Not Installed\n")) << out;
  EXPECT_TRUE(has(out, "\n  Edit: Printer Address\n")) << out;
  // A scroll bar is listed like other controls, so its absence means that the page holds all it
  // has to show.
  EXPECT_FALSE(has(out, "ScrollBar:")) << out;
  ASSERT_EQ(0, run("Office --device --cancel", out, "0x0411")) << out;
  EXPECT_FALSE(has(out, "ScrollBar:")) << out;
  // The picture follows the option lists that drive the preferences.
  ASSERT_EQ(0, run("Office --device --set finisher=finisher_1000 --set lctunit=installed", out)) << out;
  ASSERT_EQ(0, run("Office --device --png " + folder + "device-page-options.png", out)) << out;
  const std::string base = tesnav::testing::readFile(folder + "device-page.png");
  const std::string options = tesnav::testing::readFile(folder + "device-page-options.png");
  EXPECT_FALSE(base.empty());
  EXPECT_NE(base, options) << "an installed option changes the picture";
  ASSERT_EQ(0, run("Office --device --set optionaltray=2tray", out)) << out;
  ASSERT_EQ(0, run("Office --device --png " + folder + "device-page-feed-unit.png", out)) << out;
  // Compared with the picture that already has the finisher and the large tray, not with the bare
  // one. The difference is therefore the feed unit's own.
  EXPECT_NE(options, tesnav::testing::readFile(folder + "device-page-feed-unit.png")) << "the feed unit is drawn";
  // The finisher chosen, Staple can be chosen.
  ASSERT_EQ(0, run("Office --list", out)) << out;
  const size_t staple = out.find("\n  Staple: ");
  // Must end the test when it fails: npos + 1 wraps round to 0, and the next statement would look
  // at the first line of the list instead.
  ASSERT_NE(std::string::npos, staple) << out;
  // Takes the Staple line alone, since other features in the list may well be disabled. For "\n
  // Staple: Off\n" found at 100, the text starts at 101, the next newline is at 114 and the length
  // is 114 - 100 - 1 = 13.
  EXPECT_EQ(std::string::npos, out.substr(staple + 1, out.find('\n', staple + 1) - staple - 1).find("(disabled)"))
      << out;
  // Taken away again, the picture is the bare printer's.
  ASSERT_EQ(0, run("Office --device --set finisher=notinstalled --set lctunit=notinstalled "
                   "--set optionaltray=notinstalled",
                   out))
      << out;
  ASSERT_EQ(0, run("Office --device --png " + folder + "device-page-bare.png", out)) << out;
  // Equal bytes, not just a similar look: a part of an option left drawn would show up here.
  EXPECT_EQ(base, tesnav::testing::readFile(folder + "device-page-bare.png"));
}

// Compares the picture of the page under different tray settings. The first picture is the base
// for both comparisons, so it has to be taken before a tray is set.
TEST_F(GuiSheetHost, ThePaperTraysPageMarksTheTraysOfTheSettings) {
  const std::string folder = std::string(TESNAV_BINARY_DIR) + "/machine-picture/";
  fs::create_directories(folder);
  std::string out;
  ASSERT_EQ(0, run("Office --page 'Paper Trays' --png " + folder + "trays-page.png", out)) << out;
  // Slip sheets are switched on together with their tray, and the page then lists that tray with
  // its choice.
  ASSERT_EQ(0, run("Office --set slipsheet=on --set slipsheet_inputtray=tray2 --set transparency_inputtray=tray2 "
                   "--save",
                   out))
      << out;
  ASSERT_EQ(0, run("Office --page 'Paper Trays' --png " + folder + "trays-page-slipsheet-tray2.png", out)) << out;
  EXPECT_TRUE(has(out, "  Static: Slip Sheet Tray\n  ComboBoxEx32: Tray 2\n")) << out;
  EXPECT_NE(tesnav::testing::readFile(folder + "trays-page.png"),
            tesnav::testing::readFile(folder + "trays-page-slipsheet-tray2.png"));
  // Tray 3 is drawn, and marked, once the feed unit is installed and chosen.
  ASSERT_EQ(0, run("Office --device --set optionaltray=1tray", out)) << out;
  // Switches slip sheets off again, as the earlier run saved them as on and they would otherwise
  // still be in force for the tray 3 picture.
  ASSERT_EQ(0, run("Office --set slipsheet=off --set standardpages_inputtray=tray3 --save", out)) << out;
  ASSERT_EQ(0, run("Office --page 'Paper Trays' --png " + folder + "trays-page-tray3.png", out)) << out;
  EXPECT_NE(tesnav::testing::readFile(folder + "trays-page.png"),
            tesnav::testing::readFile(folder + "trays-page-tray3.png"));
}

// Follows a shortcut from the list into the settings, the usage log and back: a setting changed by
// hand afterwards leaves the list at "Untitled".
TEST_F(GuiSheetHost, AShortcutPickedInTheListAppliesItsSettings) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Shortcuts", out)) << out;
  EXPECT_TRUE(has(out, "  SysListView32: Default\n")) << out;
  // The caption of the list ends in a colon, so the colon belongs to the name and the "=" after it
  // starts the value.
  ASSERT_EQ(0, run("Office --page Shortcuts --enter 'Choose a shortcut by its picture:=2-Sided' --save", out)) << out;
  // Closing with OK counted the shortcut in the user's usage log.
  std::string log;
  // Looks for the log by its file name through the whole root folder, so the test does not depend
  // on where it is kept. TESNAV_ROOT has to be set, because the result of getenv goes straight
  // into the path. With no such file log stays empty and the assertion below fails.
  for (const auto& entry : fs::recursive_directory_iterator(std::getenv("TESNAV_ROOT")))
    if (entry.path().filename() == "feature_count.json") log = tesnav::testing::readFile(entry.path().string());
  const size_t shortcuts = log.find("\"shortcut\":{");
  ASSERT_NE(shortcuts, std::string::npos) << log;
  // The search starts where the shortcut section begins, so a count of the same name in front of
  // it is not taken for this one.
  EXPECT_NE(log.find("\"f_duplex\":1", shortcuts), std::string::npos) << log;
  ASSERT_EQ(0, run("Office --page Basic", out)) << out;
  EXPECT_TRUE(has(out, "  Button: Open to Le&ft [x]\n")) << out;
  ASSERT_EQ(0, run("Office --page Basic --click 'Open to Top' --save", out)) << out;
  const std::string png = tesnav::testing::tempFolder() + "/shortcuts-page.png";
  ASSERT_EQ(0, run("Office --page Shortcuts --png " + png, out)) << out;
  EXPECT_TRUE(has(out, "  SysListView32: Untitled\n")) << "a changed setting leaves the shortcut" << out;
  // This shortcut wants stapling, which the printer cannot do without a finisher. The run still
  // ends with status 0, and the message names the setting that is held back.
  ASSERT_EQ(0, run("Office --page Shortcuts --enter 'Choose a shortcut by its picture:=Postcard 2-Up'", out)) << out;
  EXPECT_TRUE(has(out, "cannot be used with this printer:\n- Staple\n")) << out;
}

// Registering is possible only while the settings match no shortcut. The test therefore first sees
// the button grey, then changes a setting, registers, and sees it grey again because the new
// shortcut matches.
TEST_F(GuiSheetHost, TheRegisterButtonSavesTheSettingsUnderATypedNameAndTheManagerRenamesIt) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Shortcuts", out)) << out;
  EXPECT_TRUE(has(out, "  Button: &Register Current Settings... (disabled)\n")) << "the settings are a shortcut" << out;
  ASSERT_EQ(0, run("Office --page Basic --click 'Open to Top' --save", out)) << out;
  // Opens the dialog and types the name but does not close it with OK. The first use leaves it
  // that way, the second adds a comment and --dialog-ok.
  const std::string press =
      "Office --page Shortcuts --click 'Register Current Settings...' --dialog-enter 'Name:=Top' ";
  ASSERT_EQ(0, run(press + "--save", out)) << out;
  EXPECT_TRUE(has(out,
                  "  SysListView32: Untitled\n  Picture: shortcut_preview\n"
                  "  Button: &Register Current Settings...\n"))
      << "Cancel registers nothing" << out;
  ASSERT_EQ(0, run(press + "--dialog-enter 'Comment:=Both sides' --dialog-ok --save", out)) << out;
  EXPECT_TRUE(has(out, "  SysListView32: Top\n")) << out;
  EXPECT_TRUE(has(out, "  Button: &Register Current Settings... (disabled)\n")) << out;
  // "Shortcuts" picks the entry to work on and has to come before the new name, which goes to the
  // entry picked.
  ASSERT_EQ(0, run("Office --page Shortcuts --click 'Manage Shortcuts...' --dialog-enter 'Shortcuts=Top' "
                   "--dialog-enter 'Name:=Top Binding' --dialog-ok --save",
                   out))
      << out;
  EXPECT_TRUE(has(out, "dialog: Manage Shortcuts\n")) << out;
  // The renamed shortcut is shown as the current one, so its settings came through the change of
  // name and still match those saved.
  ASSERT_EQ(0, run("Office --page Shortcuts", out)) << out;
  EXPECT_TRUE(has(out, "  SysListView32: Top Binding\n")) << out;
}

// Takes one shortcut through the manager: imported, exported, deleted, imported from the exported
// file and then refused as a duplicate. Each run needs the list the one before it saved.
TEST_F(GuiSheetHost, TheManagerMovesDeletesExportsAndImportsShortcuts) {
  const std::string folder = tesnav::testing::tempFolder();
  // The least an import needs here is a name and one setting.
  tesnav::testing::writeFile(folder + "/mine.json", R"({"name": "Mine", "settings": {"duplex": "opentotop"}})");
  const std::string manage = "Office --page Shortcuts --click 'Manage Shortcuts...' ";
  std::string out;
  ASSERT_EQ(0, run(manage + "--dialog-enter 'Shortcuts=Postcard 2-Up' --dialog-click '&Up' --dialog-ok --save", out))
      << out;
  // Up is grey for the first entry of the list, so the grey button tells that the shortcut got
  // there.
  EXPECT_TRUE(has(out, "    Button: &Up (disabled)\n    Button: &Down\n")) << "moved to the top" << out;
  EXPECT_TRUE(has(out, "    Edit: Postcard 2-Up (disabled)\n")) << "factory shortcuts keep their names" << out;
  // --file gives the answer to the file dialog that the Import button opens, so no window has to
  // be handled by hand.
  ASSERT_EQ(0, run(manage + "--dialog-click '&Import...' --file '" + folder + "/mine.json' --dialog-ok --save", out))
      << out;
  // The next steps pick the imported entry by its name.
  ASSERT_EQ(0, run(manage + "--dialog-enter 'Shortcuts=Mine' --dialog-click '&Export...' --file '" + folder +
                       "/out.json' --dialog-click 'De&lete' --yes --dialog-ok --save",
                   out))
      << out;
  EXPECT_TRUE(has(out, "message: : Delete the selected shortcut?\n")) << out;
  // The exported text has no space after the colon, unlike the file imported above. The name was
  // thus written anew and the file was not just copied.
  EXPECT_TRUE(has(tesnav::testing::readFile(folder + "/out.json"), "\"name\":\"Mine\"")) << "exported";
  ASSERT_EQ(0, run(manage + "--dialog-click '&Import...' --file '" + folder + "/out.json' --dialog-ok --save", out))
      << out;
  EXPECT_FALSE(has(out, "message: Warning")) << "imported back" << out;
  // The same file as in the run before, which went in without a warning. The name is now in the
  // list, and that alone makes the difference.
  ASSERT_EQ(0, run(manage + "--dialog-click '&Import...' --file '" + folder + "/out.json' --dialog-ok", out)) << out;
  EXPECT_TRUE(has(out, "message: Warning: The file cannot be imported")) << "the name is taken" << out;
}

// Turns to Basic, then Layout, then Basic again and checks the order by the places of the page
// lines in the output. A page may be named more than once in a run.
TEST_F(GuiSheetHost, StepsRunPageByPageInTheirOrderWithKeysAndCaptionsAsTheyAreShown) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Basic --click Landscape --page Layout --enter '&Copies=3' --key Tab --page Basic "
                   "--save",
                   out))
      << out;
  const size_t basic = out.find("page: Basic\n"), layout = out.find("page: Layout\n");
  ASSERT_NE(std::string::npos, basic) << out;
  ASSERT_NE(std::string::npos, layout) << out;
  EXPECT_LT(basic, layout) << out;
  // Searches from the Layout line on, so the first "page: Basic" is not found again.
  EXPECT_NE(std::string::npos, out.find("page: Basic\n", layout)) << out;  // turned to again
  EXPECT_NE(std::string::npos, out.find("focus: ")) << out;
  // Reads both pages in one run, in the other order. It shows that changes made on two pages were
  // saved together.
  ASSERT_EQ(0, run("Office --page Layout --page Basic", out)) << out;
  EXPECT_TRUE(has(out, "  Edit: 3\n")) << out;
  EXPECT_TRUE(has(out, "  Button: &Landscape [x]\n")) << out;
  // A mnemonic presses its button: Restore Defaults puts the orientation back.
  ASSERT_EQ(0, run("Office --page Basic --key Alt+D", out)) << out;
  EXPECT_TRUE(has(out, "  Button: &Portrait [x]\n")) << out;
  EXPECT_EQ(2, run("Office --key Nowhere", out));
  // One page that is found does not save the run: a later step that names nothing still gives
  // status 2.
  EXPECT_EQ(2, run("Office --page Basic --page Nowhere", out));
}

// Alt and a caption's letter, in English and in Japanese ("(&S)"), on a page
// and in a dialog: a label's letter moves to its field, a check box's or
// radio button's is clicked.
TEST_F(GuiSheetHost, AMnemonicMovesToItsFieldOrClicksItsButtonOnPagesAndInDialogs) {
  struct Case {
    const char* lcid;
    const char* steps;
    // Texts that must all appear. A text with several lines also fixes the order in which the
    // focus moved.
    std::vector<const char*> shown;
  };
  // The letter is the one after "&" in the caption, also where a Japanese caption has it in
  // parentheses at the end. In the watermark cases Alt+W comes first, because the button that
  // opens the dialog can be used only with the watermark on.
  const Case cases[] = {
      {"0x0409", "--page Layout --key Alt+O", {"focus: ComboBox: Letter (8 1/2 x 11\")\n"}},
      {"0x0409", "--page Basic --key Alt+L", {"focus: Button: &Landscape\n", "  Button: &Landscape [x]\n"}},
      {"0x0409", "--page Basic --key Alt+W --click 'Edit Watermarks...' --dialog-key Alt+N --dialog-key Alt+G",
       {"dialog: Watermark\n  focus: Edit: Confidential\n  focus: Edit: 45\n"}},
      {"0x0411", "--page 印刷品質 --key Alt+S", {"focus: Button: トナー節約(&S)\n", "  Button: トナー節約(&S) [x]\n"}},
      {"0x0411", "--page 基本設定 --key Alt+W --click 'ウォーターマークの編集...' --dialog-key Alt+Y",
       {"dialog: ウォーターマーク\n  focus: ComboBox: 太字\n"}},
  };
  for (const Case& c : cases) {
    std::string out;
    // The locale is given for each case, so the machine's does not matter. Cancel keeps a box
    // ticked in one case from being ticked when the next one opens the sheet.
    ASSERT_EQ(0, run("Office " + std::string(c.steps) + " --cancel", out, c.lcid)) << c.steps << "\n" << out;
    for (const char* text : c.shown) EXPECT_TRUE(has(out, text)) << c.steps << "\n" << out;
  }
}

// The watermark has one name in Japanese, on the check box, the list, the
// button and the dialog; its position is in the unit of the user's locale,
// as the paper is: millimetres in Japan, inches in the U.S.
TEST_F(GuiSheetHost, TheWatermarkHasOneNameAndItsPositionTheLocalesUnit) {
  const struct {
    const char* lcid;
    const char* steps;
    // The caption of the position is checked in two pieces, up to "(" and from the unit on. What
    // stands between them in the parentheses is left open.
    std::vector<const char*> shown;
    // The unit of the other locale. A sheet that showed both units would pass the texts above and
    // fail here.
    const char* other;  // what the sheet does not show
  } cases[] = {
      {"0x0411", "--page 基本設定 --key Alt+W --click 'ウォーターマークの編集...'",
       {"  Button: ウォーターマーク(&W) [x]\n", "  Static: ウォーターマークの種類(&M)\n",
        "  Button: ウォーターマークの編集(&E)...\n", "dialog: ウォーターマーク\n    Static: ウォーターマークの種類(&M)\n",
        "    Static: 横位置(&H) (", " mm)\n    Edit: 0.0\n"},
       "インチ"},
      {"0x0409", "--page Basic --key Alt+W --click 'Edit Watermarks...'",
       {"dialog: Watermark\n", "    Static: &Horizontal (", " in.)\n    Edit: 0.00\n"},
       " mm)"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_EQ(0, run("Office " + std::string(c.steps) + " --cancel", out, c.lcid)) << c.steps << "\n" << out;
    for (const char* text : c.shown) EXPECT_TRUE(has(out, text)) << text << "\n" << out;
    EXPECT_FALSE(has(out, c.other)) << out;
    // A second Japanese word for a watermark. It must not turn up beside ウォーターマーク in the sheet or
    // its dialog, whichever locale is used.
    EXPECT_FALSE(has(out, "透かし")) << out;
  }
}

// Tab and Shift+Tab go through a page as it reads: a menu's tabs or icons
// before what they show, a balloon right after its control, through the
// fields of combo boxes, a radio group as one stop.
TEST_F(GuiSheetHost, TabMovesThroughAPageAsItReadsWithTheMenuBeforeWhatItShows) {
  std::string out;
  // Seven keys and seven focus lines. The tabs have the focus at the start: the first Tab goes
  // into the area, Shift+Tab goes back to the tabs, and the other five move on through the area.
  ASSERT_EQ(0, run("Office --page Finishing --tab Output --key Tab --key Shift+Tab --key Tab --key Tab --key Tab "
                   "--key Tab --key Tab --cancel",
                   out))
      << out;
  EXPECT_TRUE(has(out,
                  "focus: ComboBox: Standard Tray\nfocus: SysTabControl32: finishing_menu\n"
                  "focus: ComboBox: Standard Tray\nfocus: Button: Output Tray (why?)\nfocus: Button: &Reverse Order\n"
                  "focus: ComboBox: Off\nfocus: Button: Rotate by &180 Degrees\n"))
      << out;
  // A radio group is one stop: its checked button.
  ASSERT_EQ(0, run("Office --page Basic --key Tab --key Tab --cancel", out)) << out;
  EXPECT_TRUE(has(out, "focus: Button: &1-Sided\nfocus: Button: Collate (why?)\n")) << out;
  // Goes two stops forward and two back. The list of icons is where the focus ends, so it stands
  // right before Restore Defaults.
  ASSERT_EQ(0, run("Office --page Imposition --key Tab --key Tab --key Shift+Tab --key Shift+Tab --cancel", out)) << out;
  EXPECT_TRUE(has(out,
                  "focus: Button: Restore &Defaults\nfocus: ComboBox: 1 Page per Sheet\n"
                  "focus: Button: Restore &Defaults\nfocus: SysListView32: imposition_menu\n"))
      << out;
}

// Separates what Apply has saved from what Cancel drops. The same Cancel reports result 1 after an
// Apply and result 0 without one.
TEST_F(GuiSheetHost, ApplyGreysOutOnceAppliedAndCancelAfterItKeepsWhatItSaved) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Basic", out)) << out;
  EXPECT_TRUE(has(out, "sheet buttons: OK | Cancel | Apply (disabled) | Help\n")) << out;
  // Clicking the option already chosen changes nothing: Apply stays grey.
  ASSERT_EQ(0, run("Office --page Basic --click Portrait", out)) << out;
  EXPECT_TRUE(has(out, "Apply (disabled)")) << out;
  // The second click on Landscape comes after Apply and chooses what is already chosen, so it must
  // not wake the Apply button again.
  ASSERT_EQ(
      0,
      run("Office --page Basic --click Landscape --click Apply --click Landscape --page Layout --cancel --save", out))
      << out;
  // Counts how often Apply is listed as grey, moving on by one character after each find. Two are
  // expected; a single one would mean that a listing still had something to apply.
  EXPECT_EQ(2u, [&] {
    size_t count = 0;
    for (size_t at = out.find("Apply (disabled)"); at != std::string::npos; at = out.find("Apply (disabled)", at + 1))
      ++count;
    return count;
  }()) << out;
  EXPECT_TRUE(has(out, "cancelled (result 1): what was applied before is saved as the user's defaults\n")) << out;
  ASSERT_EQ(0, run("Office --page Basic", out)) << out;
  EXPECT_TRUE(has(out, "  Button: &Landscape [x]\n")) << out;
  // Cancel without Apply keeps nothing.
  ASSERT_EQ(0, run("Office --page Basic --click Portrait --cancel --save", out)) << out;
  EXPECT_TRUE(has(out, "cancelled (result 0): nothing changed\n")) << out;
}

// The escapes spell 基本設定, the title of the Basic page in Japanese, and 横, the landscape option.
// Apply is named in English on purpose of the check below, although the button itself reads in
// Japanese.
TEST_F(GuiSheetHost, AJapaneseSheetHasTheSystemsJapaneseTitleAndButtons) {
  std::string out;
  ASSERT_EQ(0, run("Office --page \u57FA\u672C\u8A2D\u5B9A --click \u6A2A --click Apply", out, "0x0411")) << out;
  EXPECT_TRUE(has(out, "sheet: Office \u5370\u5237\u8A2D\u5B9A\n")) << out;
  EXPECT_TRUE(has(out, "sheet buttons: OK | \u30AD\u30E3\u30F3\u30BB\u30EB | \u9069\u7528(A) (disabled) | "
                       "\u30D8\u30EB\u30D7\n"))
      << "Apply, clicked by its English name, greyed" << out;
  // The two sheets are titled differently: the preferences put a space after the printer's name,
  // while the properties join the name to the word with a particle.
  ASSERT_EQ(0, run("Office --device --cancel", out, "0x0411")) << out;
  EXPECT_TRUE(has(out, "sheet: Office\u306E\u30D7\u30ED\u30D1\u30C6\u30A3\n")) << out;
  ASSERT_EQ(0, run("Office --page Basic --cancel", out, "0x0409")) << out;
  EXPECT_TRUE(has(out, "sheet: Office Printing Preferences\n")) << out;
  EXPECT_TRUE(has(out, "sheet buttons: OK | Cancel | Apply (disabled) | Help\n")) << out;
}

TEST_F(GuiSheetHost, RestoreDefaultsOnTheLayoutPageRestoresCopiesAndTheOriginalSize) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Layout --enter 'Original Size=A4' --enter Copies=3 --save", out)) << out;
  ASSERT_EQ(0, run("Office --page Layout", out)) << out;
  // Confirms that there is something to restore. With one copy already, the checks after the click
  // would pass without the button having done anything.
  ASSERT_TRUE(has(out, "  Edit: 3\n")) << out;
  ASSERT_EQ(0, run("Office --page Layout --click 'Restore &Defaults' --save", out)) << out;
  ASSERT_EQ(0, run("Office --page Layout", out)) << out;
  EXPECT_TRUE(has(out, "  Edit: 1\n")) << out;
  // Asks just that A4 is gone. The size that comes back is not named here.
  EXPECT_FALSE(has(out, "ComboBoxEx32: A4")) << out;
}

// Covers a printer that stays silent and then one that answers. The order matters: the answer file
// is written in the middle, and the runs before it need it to be absent.
TEST_F(GuiSheetHost, DeviceOptionsTellASilentPrinterCancelAndThePortsWebPage) {
  std::string out;
  // A port named as the system names a standard TCP/IP port reaches its address.
  ASSERT_EQ(0, tesnav::testing::runProgram(std::string(TESNAV_SPOOL_EXE) + " set Office --port IP_10.0.0.5", out))
      << out;
  ASSERT_EQ(0, run("Office --device --click 'Printer &Web Page...' --cancel", out)) << out;
  EXPECT_TRUE(has(out, "opened: open http://10.0.0.5\n")) << out;
  // No printer answers: the user is told so, and Cancel says cancelled.
  ASSERT_EQ(0, run("Office --device --click 'Get from the Printer' --cancel", out)) << out;
  EXPECT_TRUE(has(out, "message: Checking the Printer: The printer did not answer.")) << out;
  EXPECT_TRUE(has(out, "cancelled (result ")) << out;
  EXPECT_FALSE(has(out, "saved (result")) << out;
  // A printer that answers says nothing more.
  tesnav::testing::writeFile(tesnav::rootFolder() + "/fake-device.txt",
                             "address=10.1.2.3\nport=0\nmodel=Teska Sample Printer\n"
                             "interpreters=PCL XL Emulation\ncolorants=4\nmemory=1073741824\noptions=4,21\n");
  ASSERT_EQ(0, run("Office --device --click 'Get from the Printer'", out)) << out;
  EXPECT_FALSE(has(out, "did not answer")) << out;
  EXPECT_TRUE(has(out, "saved (result 1)")) << out;
}

// Sets values on two pages in one run and reads them back through --list, which prints features
// without opening a page.
TEST_F(GuiSheetHost, ThePagesOfferColourPaperTypeResolutionAndTheWatermark) {
  std::string out;
  ASSERT_EQ(0, run("Office --page Quality --click 'Black and White' --enter 'Paper Type=Recycled Paper' "
                   "--enter 'Resolution=1200 dpi' --page Basic --click Watermark --enter Watermarks=Draft --save",
                   out))
      << out;
  ASSERT_EQ(0, run("Office --list", out)) << out;
  EXPECT_TRUE(has(out, "  Colour Mode: Black and White\n")) << out;
  // Checked by its value alone, as the caption in front of the colon is left open.
  EXPECT_TRUE(has(out, ": Recycled Paper\n")) << out;
  EXPECT_TRUE(has(out, "  Resolution: 1200 dpi\n")) << out;
  EXPECT_TRUE(has(out, "  Watermark: On\n")) << out;
  EXPECT_TRUE(has(out, "  Watermarks: Draft\n")) << out;
  // Switched on, the watermark's list and its editing button can be used.
  ASSERT_EQ(0, run("Office --page Basic", out)) << out;
  EXPECT_TRUE(has(out, "  Button: &Watermark [x]\n")) << out;
  EXPECT_TRUE(has(out, "  ComboBoxEx32: Draft\n")) << out;
  // The listing would add " (disabled)" to the caption if the button were grey, so its absence
  // tells that the button can be used.
  EXPECT_FALSE(has(out, "Edit Watermarks... (disabled)")) << out;
}

}  // namespace

// These tests stand after the unnamed namespace but in the same translation unit, so they still
// reach the fixture, run() and has(). This one adds, changes and deletes rows of a list, each step
// in a run of its own that works on the list saved before.
TEST_F(GuiSheetHost, ChapterPagesAreAddedChangedAndDeletedInTheirList) {
  std::string out;
  const std::string page = "Office --page Chapters ";
  // "Chapter Pages" is the check box that switches the feature on, while "Chapter Pages:" with its
  // colon, used further down, is the list. One Add with "5, 1-3" makes two rows, 5 and 1-3, which
  // are later picked one at a time.
  ASSERT_EQ(0, run(page + "--click 'Chapter Pages' --enter 'Pages=5, 1-3' --enter 'Input Tray=Tray 2' "
                          "--click 'A&dd' --save",
                   out))
      << out;
  EXPECT_TRUE(has(out, "  Button: A&dd (disabled)\n")) << out;  // 5 and 1-3 are taken now
  // Picking a row fills the fields from it; Change stores the fields in that row.
  ASSERT_EQ(0,
            run(page + "--enter 'Chapter Pages:=5' --enter 'Chapter Print Mode=2-Sided' --click '&Change' --save", out))
      << out;
  // Picks the row again in a new run. The fields show 2-Sided, so Change was stored in the row and
  // not just left in the fields.
  ASSERT_EQ(0, run(page + "--enter 'Chapter Pages:=5'", out)) << out;
  EXPECT_TRUE(has(out, "  Edit: 5\n  Static: Chapter Print &Mode\n  ComboBoxEx32: 2-Sided\n")) << out;
  ASSERT_EQ(0, run(page + "--enter 'Chapter Pages:=1-3' --click 'Dele&te' --yes --save", out)) << out;
  EXPECT_TRUE(has(out, "dialog: \n")) << out;  // the question, answered Yes
  ASSERT_EQ(0, run(page, out)) << out;
  EXPECT_TRUE(has(out, "  SysListView32: 5\n")) << out;
  // Picking a row that is not in the list is an error with status 2, which serves here as proof
  // that the row was deleted.
  EXPECT_EQ(2, run(page + "--enter 'Chapter Pages:=1-3'", out)) << out;  // no such row any more
}

// The summary shows the same settings three ways: as a tree, as rows of the form "name | value"
// that --rows prints, and as the text of the entry picked. The test changes the settings between
// runs and compares all three with what was set.
TEST_F(GuiSheetHost, TheSummaryPageFollowsEachChangeOfTheSettings) {
  // The pictures stay in build/summary-page/ for looking at.
  const std::string folder = std::string(TESNAV_BINARY_DIR) + "/summary-page/";
  fs::create_directories(folder);
  std::string out;
  const std::string page = "Office --page Summary --rows ";
  ASSERT_EQ(0, run(page + "--png " + folder + "summary.png", out)) << out;
  EXPECT_TRUE(has(out, "  Static: C&urrent Settings\n  SysTreeView32: Current Settings\n    Current Settings: \n"))
      << out;
  EXPECT_TRUE(has(out, "\n      Duplex Printing: \n        1-Sided\n")) << out;
  EXPECT_TRUE(has(out, "\n      Copies: \n        1\n")) << out;  // the detail wording, cut at its colon
  // Colour, paper, pages per sheet, the watermark and the job type are there too.
  for (const char* setting : {"Colour Mode: \n        Colour", "Paper Type: \n        Plain Paper",
                              "Pages per Sheet: \n        1 Page per Sheet", "Watermark: \n        Off",
                              "Job Type: \n        Normal Print"})
    EXPECT_TRUE(has(out, std::string("\n      ") + setting + "\n")) << setting << out;
  // Goes together with the later check, where a job name is set and has to appear.
  EXPECT_FALSE(has(out, "Job Name")) << out;                      // shown only with a name
  EXPECT_TRUE(has(out, "\n    Duplex Printing | 1-Sided\n")) << out;
  EXPECT_FALSE(has(out, "Chapter Page List")) << out;  // only while chapter pages are on and listed
  EXPECT_TRUE(has(out, "  Edit: \n")) << out;
  // Every setting a user chooses on the first pages is listed, the
  // watermark and the job type among them.
  EXPECT_TRUE(has(out, "\n      Watermark: \n        Off\n      Job Type: \n        Normal Print\n")) << out;

  ASSERT_EQ(0, run("Office --set duplex=opentoleft --set jobname=Report --set Watermark=on --save", out)) << out;
  ASSERT_EQ(0, run(page, out)) << out;
  EXPECT_TRUE(has(out, "\n      Duplex Printing: \n        Open to Left\n")) << out;
  // A setting that depends on another is printed one level deeper, under the value that brings it
  // in.
  EXPECT_TRUE(has(out, "\n      Watermark: \n        On\n        Watermarks: \n          Confidential\n")) << out;
  EXPECT_TRUE(has(out, "\n      Job Name: \n        Report\n")) << out;
  EXPECT_TRUE(has(out, "\n    Duplex Printing | Open to Left\n")) << out;

  // 1-3 on the second tray, then 5 on the first.
  const std::string chapters = "Office --page Chapters --save ";
  // Switches chapter pages on and leaves the list empty, a state of its own that the summary has
  // to show without a heading for the list.
  ASSERT_EQ(0, run(chapters + "--click 'Chapter Pages'", out)) << out;
  ASSERT_EQ(0, run(page, out)) << out;
  // No pages listed yet: no empty list anywhere.
  EXPECT_TRUE(has(out, "\n      Chapter Pages: \n        On\n      Job Name: ")) << out;
  EXPECT_FALSE(has(out, "Chapter Page List")) << out;
  EXPECT_FALSE(has(out, "Input Tray")) << out;
  // The tray is entered before Add is pressed, since the new row takes what the fields hold at
  // that moment.
  ASSERT_EQ(0, run(chapters + "--enter 'Pages=1-3' --enter 'Input Tray=Tray 2' --click 'A&dd'", out)) << out;
  ASSERT_EQ(0, run(chapters + "--enter 'Pages=5' --enter 'Input Tray=Tray 1' --click 'A&dd'", out)) << out;
  ASSERT_EQ(0, run(page + "--png " + folder + "summary-chapters.png", out)) << out;
  EXPECT_TRUE(has(out,
                  "\n        Chapter Page List: \n          Pages: 1-3\n            Chapter Print Mode: 1-Sided\n"
                  "            Input Tray: Tray 2\n          Pages: 5\n"))
      << out;
  // Tray 2 was entered first and Tray 1 second, so this row does not follow the order of the
  // chapters. The list of chapters in the checks around it does.
  EXPECT_TRUE(has(out, "\n    Input Tray | Tray 1, Tray 2\n")) << out;  // the trays in the order of their options
  // In a row the whole list is run together on one line with commas, where the tree gives each
  // part a line of its own.
  EXPECT_TRUE(
      has(out, "\n    Chapter Page List | Pages: 1-3, Chapter Print Mode: 1-Sided, Input Tray: Tray 2, Pages: 5, "))
      << out;
  EXPECT_TRUE(has(out, "  Edit: Chapter Page List: \n      Pages: 1-3\n        Chapter Print Mode: 1-Sided\n")) << out;
  EXPECT_NE(tesnav::testing::readFile(folder + "summary.png"),
            tesnav::testing::readFile(folder + "summary-chapters.png"));
}

// Every page, menu tab and dialog of both sheets of the sample printer, in
// each shipped language, as the walk finds them: first as installed, then
// with the settings that open the remaining dialogs (a watermark on, a
// setting no shortcut holds). A fault the walk tells (a shown internal name
// or placeholder, a cut text, overlapping or misplaced controls, a missing
// or doubled mnemonic, a tab order against the layout) fails, unless it is
// one of those still known (walk-known-faults.txt, each line "<sheet>: <fault>",
// its numbers written as "#": a known cut stays known as its sizes change).
std::string withoutNumbers(const std::string& line) {
  // A run of digits becomes a single "#", so "cut 95 of 120" and "cut 102 of 120" both read "cut #
  // of #". A decimal such as 12.5 becomes "#.#". A digit that follows a "#" already in the text
  // adds nothing.
  std::string out;
  for (size_t i = 0; i < line.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(line[i])))
      out += line[i];
    else if (out.empty() || out.back() != '#')
      out += '#';
  return out;
}

// Collects the faults of eight walks, two languages by two sheets by two states, and reports the
// unknown ones together at the end. One run of the test thus tells them all.
TEST_F(GuiSheetHost, AWalkThroughEveryPageAndDialogFindsNoFault) {
  // Compared as whole lines, so an entry has to match to the letter once its numbers are replaced.
  // An entry that no longer turns up does not fail the test.
  std::set<std::string> known;
  std::istringstream list(tesnav::testing::readFile(std::string(TESNAV_SOURCE_DIR) +
                                                    "/host/tesnav-sheet/tests/walk-known-faults.txt"));
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) known.insert(line);
  std::string found;
  // The state is a label that goes into each fault line, and it also decides about the extra
  // watermark step. The settings themselves have to be made by the caller before the walk.
  auto walk = [&](const std::string& state) {
    for (const std::string language : {"en", "ja"})
      for (const std::string sheet : {"preferences", "properties"}) {
        std::string out;
        const std::string lcid = language == "ja" ? "0x0411" : "0x0409";
        // The watermark switched on in the English sheet shows off in the
        // Japanese one: it is switched on there too, so that the Japanese
        // walk opens the watermark dialog.
        if (state == "changed" && sheet == "preferences") {
          // ASSERT returns from this lambda, not from the test, so the remaining sheets of the
          // walk are left out after a failure.
          ASSERT_EQ(0, run("Office --set wmk_print=on --save", out, lcid)) << out;
        }
        // The status is not looked at. The line with "walk: " shows that the walk took place, and
        // its fault lines are judged one by one against the known ones.
        run("Office --walk" + std::string(sheet == "properties" ? " --device" : ""), out, lcid);
        EXPECT_TRUE(has(out, "walk: ")) << out;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
          // rfind with position 0 can match at the start of the line alone, so a line that merely
          // mentions a fault further on is passed over.
          if (line.rfind("fault: ", 0) != 0) continue;
          // "fault: " has seven characters, which substr(7) cuts off. The key starts with
          // language, sheet and state, as in "ja properties installed: ", so a fault known in one
          // language or state is still new in another.
          const std::string fault = withoutNumbers(language + " " + sheet + " " + state + ": " + line.substr(7));
          if (!known.count(fault)) found += fault + "\n";
        }
      }
  };
  // Has to come first, because the two saves below change the printer's settings for good within
  // this test.
  walk("installed");
  std::string out;
  ASSERT_EQ(0, run("Office --set Watermark=on --save", out)) << out;
  // With duplex on, the sizes of the Layout page hold some choices back and show their balloons.
  ASSERT_EQ(0, run("Office --page Basic --click Landscape --click 'Open to Left' --save", out)) << out;
  walk("changed");
  // What was found stays in build/sheet-walk/ for looking at.
  fs::create_directories(std::string(TESNAV_BINARY_DIR) + "/sheet-walk");
  // Written before the check, and also when nothing was found. An empty file then replaces the
  // faults of an earlier run.
  std::ofstream(std::string(TESNAV_BINARY_DIR) + "/sheet-walk/faults.txt") << found;
  EXPECT_EQ("", found);
}
