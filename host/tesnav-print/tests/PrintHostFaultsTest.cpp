// tesnav-print given what a person or an application easily gets wrong: a
// description of the wrong shape, files that are missing or broken, a
// command line with a typo, a job that cannot be written. Each is refused
// with a message saying where and why, and no job is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LinkedDriverFolder.h"
#include "PrintRoadFixture.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"

namespace {

namespace fs = std::filesystem;
using tesnav::testing::readFile;
using tesnav::testing::tempFolder;
using tesnav::testing::writeFile;

// What one run of the print host left for the checks; standard output and standard error are
// together in log.
struct HostRun {
  int status = -1;  // the exit status, -1 when the program did not exit
  std::string log;
};

// Runs the host through the shell, as a process of its own. The arguments are pasted in as shell
// text, so a caller quotes paths that may hold spaces. The environment text stands before the
// program's name, so an assignment such as TESNAV_SPOOL_FAIL_WRITES=3 holds for that one run and
// does not reach later ones.
HostRun runPrint(const std::string& arguments, const std::string& environment = "") {
  printroad::installSamplePrinter();
  const std::string log = tempFolder("faults") + "/log.txt";
  const std::string command = environment + " " + TESNAV_PRINT_EXE + " " + arguments + " > '" + log + "' 2>&1";
  const int raw = std::system(command.c_str());
  HostRun run;
  // std::system() returns a wait status, not the exit code, and WEXITSTATUS means something only
  // after WIFEXITED: on Linux an exit with 2 arrives as 512 and is turned back into 2 here.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.log = readFile(log);
  return run;
}

// Counts the entries directly in the folder whose names end in the suffix. A folder that does not
// exist counts as 0, so a test may ask before anything was spooled.
size_t filesIn(const std::string& folder, const std::string& suffix) {
  size_t n = 0;
  if (!fs::exists(folder)) return 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    // The length is compared first because the subtraction is unsigned: for a name of 1 character
    // and ".job", 1 - 4 would wrap and compare() would throw. For "7.job" the comparison starts at
    // 5 - 4 = 1 and adds 1 to the count.
    n += name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  }
  return n;
}

// A description file in a folder of its own, with the sample pictures and
// a few broken ones beside it.
std::string description(const std::string& name, const std::string& text) {
  // Has to be a new folder at each call, since create_symlink() throws when the link is already
  // there.
  const std::string folder = tempFolder("descriptions") + "/";
  const std::string samples = std::string(TESNAV_SOURCE_DIR) + "/data/samples/";
  writeFile(folder + "checker.png", readFile(samples + "checker.png"));
  writeFile(folder + "broken.png", "not a picture at all");
  const std::string checker = readFile(samples + "checker.png");
  // A PNG ends with an IEND chunk of 12 bytes, so cutting 20 also takes 8 bytes from the chunk
  // before it. The signature and the header stay whole, which makes the fault one of the body,
  // unlike broken.png.
  writeFile(folder + "cut.png", checker.substr(0, checker.size() - 20));
  // The file claims 20000 x 20000 = 400,000,000 pixels. Even at one byte a pixel that is more than
  // 256 MiB, which is 268,435,456 bytes, so the claim alone must be enough to refuse it.
  writeFile(folder + "huge.png",
            readFile(std::string(TESNAV_SOURCE_DIR) + "/fuzz/corpus/png/huge-claim-20000x20000.png"));
  // A link out of the folder, a pipe and a device in a picture's place.
  fs::create_symlink(samples + "checker.png", folder + "linked.png");
  ::mkfifo((folder + "pipe.png").c_str(), 0600);
  // Reading /dev/zero never comes to an end, and opening a pipe nobody writes to blocks. A host
  // that opened either as a picture would hang instead of giving a message.
  fs::create_symlink("/dev/zero", folder + "zero.png");
  writeFile(folder + name, text);
  return folder + name;
}

// From any folder up to the file system's root and down to the sample
// pictures, which are readable: only the climb keeps them out.
std::string climbToSamples() {
  // Climbing above the root stays at the root, so 32 steps are enough from any folder at most 32
  // levels deep. The source folder must be an absolute path: substr(1) takes off its leading
  // slash, so that it continues the climb.
  std::string path;
  for (int i = 0; i < 32; ++i) path += "../";
  return path + std::string(TESNAV_SOURCE_DIR).substr(1) + "/data/samples/";
}

// Puts the item on the first page as its first item, which is why the messages expected for it
// begin with pages[0].items[0].
std::string itemDocument(const std::string& item) { return "{\"pages\": [{\"items\": [" + item + "]}]}"; }

TEST(PrintHostFaults, DescriptionsOfTheWrongShapeAreRefusedWithThePathAndWhatWasExpected) {
  struct Case {
    const char* what;
    std::string text;
    // Pieces that must all be in the log, in any order. A message is split where it contains a
    // long path, as with the pictures outside the folder.
    std::vector<std::string> told;
  };
  // Lines and columns in the expected messages count from 1. The text of "not JSON" has 11
  // characters, so its value is missed at column 12; the trailing comma of the first such case is
  // itself the 25th character of its line.
  const std::vector<Case> cases = {
      {"settings a string",
       "{\"settings\": \"vector\", \"pages\": []}",
       {"settings: expected an object of settings, found a string"}},
      {"pages of numbers", "{\"pages\": [1, 2]}", {"pages[0]: expected an object (page), found a number"}},
      {"an item that is a number",
       itemDocument("3"),
       {"pages[0].items[0]: expected an object (drawing item), found a number"}},
      {"repeat -1", "{\"repeat\": -1, \"pages\": []}", {"repeat: expected a whole number from 1 to 100000"}},
      {"repeat 1e12", "{\"repeat\": 1e12, \"pages\": []}", {"repeat: expected a whole number from 1 to 100000"}},
      {"a name that is an object",
       "{\"name\": {\"a\": 1}, \"pages\": []}",
       {"name: expected a string, found an object"}},
      {"100,000 nested brackets", std::string(100000, '['), {"nested deeper than 64"}},
      {"not JSON", "{\"pages\": [", {"the page description", "line 1, column 12: the text ends where a value belongs"}},
      {"a point of strings",
       itemDocument("{\"type\": \"line\", \"points\": [[\"a\", 1], [2, 3]]}"),
       {"pages[0].items[0].points[0][0]: expected a coordinate in points, found a string"}},
      {"a coordinate beyond the limit",
       itemDocument("{\"type\": \"line\", \"points\": [[1e300, 1], [2, 3]]}"),
       {"pages[0].items[0].points[0][0]: expected a coordinate in points"}},
      {"a stroke width that is a string",
       itemDocument("{\"type\": \"line\", \"points\": [[0, 0], [2, 3]], \"stroke\": {\"width\": \"thin\"}}"),
       {"pages[0].items[0].stroke.width: expected a width in points from 0, found a string"}},
      {"two faults in an item: the first of its fields told",
       itemDocument("{\"type\": \"text\", \"bold\": 1, \"text\": 2}"),
       {"pages[0].items[0].text: expected a string, found a number"}},
      {"an item without a type",
       itemDocument("{\"rect\": [0, 0, 10, 10]}"),
       {"pages[0].items[0].type: expected the item's type"}},
      {"a missing pattern file",
       itemDocument("{\"type\": \"rectangle\", \"rect\": [0, 0, 10, 10], \"fill\": {\"pattern\": \"missing.png\"}}"),
       {"pages[0].items[0].fill.pattern: cannot read the picture \"missing.png\": No such file or directory"}},
      {"a broken image",
       itemDocument("{\"type\": \"image\", \"file\": \"broken.png\", \"rect\": [0, 0, 10, 10]}"),
       {"pages[0].items[0].file: cannot read the picture \"broken.png\": not a PNG picture"}},
      {"a picture whose body is cut short",
       itemDocument("{\"type\": \"image\", \"file\": \"cut.png\", \"rect\": [0, 0, 10, 10]}"),
       {"pages[0].items[0].file: cannot read the picture \"cut.png\": the picture ends early"}},
      {"a picture outside the description's folder",
       itemDocument("{\"type\": \"image\", \"file\": \"" + climbToSamples() + "checker.png\", \"rect\": [0, 0, 10, 10]}"),
       {"pages[0].items[0].file: the picture \"../", "lies outside the description's folder"}},
      {"a picture that is a link out of the description's folder",
       itemDocument("{\"type\": \"image\", \"file\": \"linked.png\", \"rect\": [0, 0, 10, 10]}"),
       {"pages[0].items[0].file: the picture \"linked.png\" lies outside the description's folder"}},
      {"a pattern that is a pipe",
       itemDocument("{\"type\": \"rectangle\", \"rect\": [0, 0, 10, 10], \"fill\": {\"pattern\": \"pipe.png\"}}"),
       {"pages[0].items[0].fill.pattern: the picture \"pipe.png\" is no plain file"}},
      {"a picture that is a link to a device",
       itemDocument("{\"type\": \"image\", \"file\": \"zero.png\", \"rect\": [0, 0, 10, 10]}"),
       {"pages[0].items[0].file: the picture \"zero.png\" lies outside the description's folder"}},
      {"a pattern climbing out and back in",
       itemDocument("{\"type\": \"rectangle\", \"rect\": [0, 0, 10, 10], \"fill\": {\"pattern\": \"a/../../" +
                    climbToSamples() + "checker.png\"}}"),
       {"pages[0].items[0].fill.pattern: the picture", "lies outside the description's folder"}},
      {"an item type the description has not", itemDocument("{\"type\": \"circle\", \"rect\": [0, 0, 10, 10]}"),
       {"pages[0].items[0].type: expected an item type (text, line, polyline, polygon, bezier, rectangle, ellipse, "
        "image), found \"circle\""}},
      {"an unknown hatch",
       itemDocument("{\"type\": \"rectangle\", \"rect\": [0, 0, 10, 10], \"fill\": {\"hatch\": \"dots\"}}"),
       {"pages[0].items[0].fill.hatch: expected a hatch (horizontal, vertical, fdiagonal, bdiagonal, cross, diagcross), "
        "found \"dots\""}},
      {"a colour by its name",
       itemDocument("{\"type\": \"text\", \"x\": 1, \"y\": 2, \"text\": \"a\", \"color\": \"red\"}"),
       {"pages[0].items[0].color: expected a colour \"#RRGGBB\", found \"red\""}},
      {"a stroke colour one digit short",
       itemDocument("{\"type\": \"line\", \"points\": [[0, 0], [2, 3]], \"stroke\": {\"color\": \"#00000\"}}"),
       {"pages[0].items[0].stroke.color: expected a colour \"#RRGGBB\", found \"#00000\""}},
      {"a misspelt key",
       itemDocument("{\"type\": \"text\", \"x\": 1, \"y\": 2, \"text\": \"a\", \"colour\": \"#FF0000\"}"),
       {"pages[0].items[0].colour: not a key of a drawing item (its keys: type, text, face, color,"}},
      {"a key of another program", itemDocument("{\"type\": \"text\", \"x\": 1, \"y\": 2, \"font\": \"Arial\"}"),
       {"pages[0].items[0].font: not a key of a drawing item"}},
      {"a fill's unknown key",
       itemDocument("{\"type\": \"rectangle\", \"rect\": [0, 0, 10, 10], \"fill\": {\"colour\": \"#000000\"}}"),
       {"pages[0].items[0].fill.colour: not a key of a fill (its keys: solid, hatch, pattern, color, background, "
        "transparent)"}},
      {"no pages", "{\"name\": \"empty\", \"pages\": []}",
       {"pages: expected an array of at least one page, found an empty array"}},
      {"no page list", "{\"name\": \"empty\"}", {"pages: expected an array of at least one page, found none"}},
      {"a misspelt item list", "{\"pages\": [{\"itmes\": []}]}",
       {"pages[0].itmes: not a key of a page (its keys: items)"}},
      {"a misspelt name", "{\"nmae\": \"report\", \"pages\": [{}]}",
       {"nmae: not a key of the document (its keys: name, settings, repeat, pages)"}},
      {"misspelt settings", "{\"setings\": {\"copies\": 2}, \"pages\": [{}]}",
       {"setings: not a key of the document"}},
      {"a trailing comma", "{\"pages\": [{\"items\": []},\n  ]}",
       {"line 1, column 25: a comma before a closing bracket"}},
      {"a trailing comma among the document's keys", "{\"pages\": [{}], \"name\": \"a\",}",
       {"line 1, column 28: a comma before a closing bracket"}},
      {"text after the document", "{\"pages\": [{}]}\n}", {"line 2, column 1: text after the end of the JSON value"}},
      {"a comment", "{\"pages\": [{}]} // the end", {"line 1, column 17: a comment (JSON has none)"}},
      {"a number of another form", "{\"pages\": [{}], \"repeat\": 01}", {"a number not in JSON's form"}},
      {"a polygon of one point",
       itemDocument("{\"type\": \"polygon\", \"points\": [[0, 0]], \"fill\": {\"solid\": \"#000000\"}}"),
       {"pages[0].items[0].points: expected at least 2 points for a polygon, found 1 point"}},
      {"a line without points", itemDocument("{\"type\": \"line\"}"),
       {"pages[0].items[0].points: expected at least 2 points for a line, found none"}},
      {"a bezier of two points", itemDocument("{\"type\": \"bezier\", \"points\": [[0, 0], [5, 5]]}"),
       {"pages[0].items[0].points: expected a start and three points a curve for a bezier (4, 7, 10, ... points), "
        "found 2 points"}},
      {"a tiny file claiming a huge picture",
       itemDocument("{\"type\": \"image\", \"file\": \"huge.png\", \"rect\": [0, 0, 10, 10]}"),
       {"\"huge.png\": a picture of 20000 x 20000 pixels is beyond the memory budget of 256 MiB"}},
  };
  // The spool folder is read from this process while the host works on it from its own, so the
  // files there show what the host really left.
  const std::string spool = tesnav::spool::spoolFolder();
  for (const Case& c : cases) {
    // Counted before the run and compared afterwards, so the check holds whatever jobs are already
    // in the folder.
    const size_t jobs = filesIn(spool, ".job");
    const std::string out = tempFolder("faults") + "/out.prn";
    // Without this, an output file left by an earlier case could be taken for one written by this
    // run.
    std::remove(out.c_str());
    const auto start = std::chrono::steady_clock::now();
    // description() is called anew for each case, so its pictures and links lie beside the
    // document, where the relative names in the cases expect them.
    HostRun run = runPrint("'" + description("doc.json", c.text) + "' '" + out + "'");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Status 2 is the host's answer to faulty input, be it the description's content or the
    // command line. A description that cannot be read, an unknown printer or a failed job give 1
    // in the tests below.
    EXPECT_EQ(run.status, 2) << c.what << "\n" << run.log;
    for (const auto& text : c.told) EXPECT_NE(run.log.find(text), std::string::npos) << c.what << "\n" << run.log;
    EXPECT_EQ(filesIn(spool, ".job"), jobs) << c.what << ": no job is started";
    EXPECT_FALSE(fs::exists(out)) << c.what;
    EXPECT_LT(seconds, 20) << c.what;  // generous: refused before anything large is made
  }
}

// The path does not exist, so nothing of the description's content can be judged, and the run ends
// with 1 instead of 2. The reason is told as a Windows error number with its text.
TEST(PrintHostFaults, AMissingDescriptionTellsTheReason) {
  HostRun run = runPrint("/no/such/description.json " + tempFolder("faults") + "/out.prn");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.log.find("cannot read the page description /no/such/description.json: error 2: The system cannot "
                         "find the file specified."),
            std::string::npos)
      << run.log;
}

// Besides naming the mistake, each of these runs must print the usage text. A description's fault
// also ends with 2, so the status alone would not show that the command line was refused.
TEST(PrintHostFaults, CommandLineMistakesAreUsageErrors) {
  const std::string doc = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";
  const std::string out = tempFolder("faults") + "/out.prn";
  struct Case {
    std::string arguments, told;
  };
  // An option that takes a value is placed last to leave it without one. The last two cases drop
  // the output file and then the description as well, and the message names the first thing that
  // is lacking.
  const std::vector<Case> cases = {
      {doc + " " + out + " --bogus", "unknown option --bogus"},
      {doc + " " + out + " third", "one argument too many: third"},
      {doc + " " + out + " --printer", "--printer needs a value"},
      {doc + " " + out + " --set", "--set needs a value"},
      {doc + " " + out + " --model x", "unknown option --model"},
      {doc, "no output file"},
      {"", "no page description"},
  };
  for (const Case& c : cases) {
    HostRun run = runPrint(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.log;
    EXPECT_NE(run.log.find(c.told), std::string::npos) << c.arguments << "\n" << run.log;
    EXPECT_NE(run.log.find("usage: tesnav-print"), std::string::npos) << c.arguments;
  }
}

TEST(PrintHostFaults, AnUnknownPrinterIsAnErrorAndIsNotAdded) {
  const std::string doc = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";
  HostRun run = runPrint(doc + " " + tempFolder("faults") + "/out.prn --printer 'No Such Printer'");
  // The description is a good one, so the printer's name is the one fault, and the status is 1.
  EXPECT_EQ(run.status, 1) << run.log;
  EXPECT_NE(run.log.find("no printer \"No Such Printer\" (error 1801: The printer name is invalid.)"),
            std::string::npos)
      << run.log;
  // Asked from this process after the host has ended: a printer the host had added under the
  // unknown name would be found here.
  tesnav::spool::PrinterConfig config;
  EXPECT_FALSE(tesnav::spool::getPrinter(u"No Such Printer", config));
}

// The devmode and the model's items come from the printer interface
// module: a driver folder without it prints nothing and leaves no job.
TEST(PrintHostFaults, ADriverWithoutItsPrinterInterfaceIsAnError) {
  LinkedDriverFolder driver("no-interface");
  // Takes the module out of this test's own driver folder, before the printer is used for the
  // first time. fs::remove() does not follow a symbolic link, so a link's target would stay.
  fs::remove(driver.folder() + "/tesnavui.dll");
  tesnav::spool::PrinterConfig config;
  config.name = u"No Interface";
  config.driverFolder = driver.folder();
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  const std::string doc = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";
  // runPrint() installs the sample printer here too, but --printer chooses the one whose driver
  // folder is incomplete.
  HostRun run = runPrint(doc + " " + tempFolder("faults") + "/out.prn --printer 'No Interface'");
  EXPECT_EQ(run.status, 1) << run.log;
  EXPECT_NE(run.log.find("cannot load the printer interface module " + driver.folder() + "/tesnavui.dll"),
            std::string::npos)
      << run.log;
  // Compared with 0 and not with an earlier count, so no spooled data of any other job may be in
  // the folder either.
  EXPECT_EQ(filesIn(tesnav::spool::spoolFolder(), ".spl"), 0u);
}

// Every page of a job goes through the image primitives: a driver folder
// whose library is missing fails at the document's start, naming the
// library, and leaves no job.
TEST(PrintHostFaults, ADriverWithoutItsImagePrimitivesFailsAtTheDocumentsStart) {
  LinkedDriverFolder driver("no-primitives");
  // The printer interface stays in place this time, so the run gets past the devmode and fails
  // later than in the test above, in DrvStartDoc.
  fs::remove(driver.folder() + "/tippcore64.dll");
  tesnav::spool::PrinterConfig config;
  config.name = u"No Primitives";
  config.driverFolder = driver.folder();
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  const std::string doc = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";
  HostRun run = runPrint(doc + " " + tempFolder("faults") + "/out.prn --printer 'No Primitives'");
  EXPECT_EQ(run.status, 1) << run.log;
  EXPECT_NE(run.log.find("DrvStartDoc failed: The image primitives library tippcore64.dll cannot be loaded"),
            std::string::npos)
      << run.log;
  // No mention of DrvSendPage shows that the job stopped at its start and that no page was tried
  // after the failure.
  EXPECT_EQ(run.log.find("DrvSendPage"), std::string::npos) << run.log;
  EXPECT_EQ(filesIn(tesnav::spool::spoolFolder(), ".spl"), 0u);
}

// The description is checked while the driver starts up: a fault found
// late in a long description still stops the run before the job starts,
// and its message wins over a start-up that fails as well.
TEST(PrintHostFaults, AFaultLateInALongDescriptionStopsTheRunBeforeTheJobStarts) {
  LinkedDriverFolder driver("late-fault");
  // This printer cannot start up at all, which gives one of the cases a second failure to compete
  // with the description's.
  fs::remove(driver.folder() + "/tesnavui.dll");
  tesnav::spool::PrinterConfig config;
  config.name = u"Late Fault";
  config.driverFolder = driver.folder();
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  std::string pages;
  // Each page is 93 characters, so the text grows to about 1.86 million. The good pages have the
  // indexes 0 to 19999, which makes the faulty one after them pages[20000].
  for (int i = 0; i < 20000; ++i)
    pages +=
        "{\"items\": [{\"type\": \"rectangle\", \"rect\": [72, 72, 300, 300], \"fill\": {\"solid\": \"#FF0000\"}}]},";
  const std::string lastPageFaulty = "{\"pages\": [" + pages + "{\"items\": [3]}]}";
  const std::string lastPageTold = "pages[20000].items[0]: expected an object (drawing item), found a number";
  struct Case {
    const char* what;
    std::string text, options, told;
  };
  // Every generated page ends in a comma. The faulty last page simply follows it, while the case
  // with a member after the pages cuts the final comma off, as it would otherwise be a fault of
  // its own and be reported first.
  const std::vector<Case> cases = {
      {"a faulty last page", lastPageFaulty, "", lastPageTold},
      {"a faulty member after the pages",
       "{\"pages\": [" + pages.substr(0, pages.size() - 1) + "], \"name\": {\"a\": 1}}", "",
       "name: expected a string, found an object"},
      {"and an unknown printer", lastPageFaulty, " --printer 'No Such Printer'", lastPageTold},
      {"and a printer without its printer interface", lastPageFaulty, " --printer 'Late Fault'", lastPageTold},
  };
  const std::string spool = tesnav::spool::spoolFolder();
  for (const Case& c : cases) {
    // Both kinds of file are counted, so neither a job entry nor spooled data may be added by the
    // run.
    const size_t jobs = filesIn(spool, ".job"), spooled = filesIn(spool, ".spl");
    const std::string out = tempFolder("faults") + "/out.prn";
    std::remove(out.c_str());
    // Kept in a variable because the message has to begin with exactly this path.
    const std::string path = description("long.json", c.text);
    HostRun run = runPrint("'" + path + "' '" + out + "'" + c.options);
    // An unknown printer alone ends with 1, so a 2 in the last two cases shows that the
    // description's fault won.
    EXPECT_EQ(run.status, 2) << c.what << "\n" << run.log;
    // The description's message alone, whatever else failed.
    EXPECT_EQ(run.log.find("tesnav-print: the page description " + path + ": "), 0u) << c.what << "\n" << run.log;
    // The first line break is also the last character, so the log is a single line and no second
    // message follows.
    EXPECT_EQ(run.log.find('\n'), run.log.size() - 1) << c.what << "\n" << run.log;
    EXPECT_NE(run.log.find(c.told), std::string::npos) << c.what << "\n" << run.log;
    EXPECT_EQ(filesIn(spool, ".job"), jobs) << c.what << ": no job is started";
    EXPECT_EQ(filesIn(spool, ".spl"), spooled) << c.what << ": nothing is spooled";
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

// A job whose stream cannot be written whole (here the spooler's writes fail
// from the n-th on, as on a full disk) is a failed job wherever it breaks,
// at its last write too: the host says so, exits 1, and the spooler job is
// deleted. Past its last write the same job prints.
TEST(PrintHostFaults, AJobThatCannotBeWrittenWholeFailsAndIsDeleted) {
  // The sample is parsed and written out again, so that its repeat count can be changed without a
  // second copy of the document.
  Json::Value doc;
  std::ifstream in(std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json");
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &doc, nullptr));
  doc["repeat"] = 30;  // a job of several writes
  const std::string path = description("long.json", Json::writeString(Json::StreamWriterBuilder(), doc));
  // description() brings just checker.png from the samples, and a picture must lie inside the
  // description's folder, so gradient.png is copied beside the new file. Cutting the path at its
  // last slash gives that folder.
  writeFile(path.substr(0, path.rfind('/')) + "/gradient.png",
            readFile(std::string(TESNAV_SOURCE_DIR) + "/data/samples/gradient.png"));
  const std::string spool = tesnav::spool::spoolFolder();
  int n = 1;
  // Lets the first failing write move on by one until the job gets through. A job of 5 writes
  // would fail for n from 1 to 5 and print at 6, so every write is once the first to fail, the
  // last one included.
  for (; n < 100; ++n) {
    const std::string out = tempFolder("faults") + "/out.prn";
    HostRun run = runPrint("'" + path + "' '" + out + "'", "TESNAV_SPOOL_FAIL_WRITES=" + std::to_string(n));
    // The first success ends the loop, and n is then one more than the number of writes.
    if (run.status == 0) {
      EXPECT_TRUE(fs::exists(out));
      break;
    }
    EXPECT_EQ(run.status, 1) << "write " << n << "\n" << run.log;
    EXPECT_NE(run.log.find("the job failed and was deleted"), std::string::npos) << run.log;
    // Checked after each failed run, so a job that was not deleted is reported at the write that
    // left it behind.
    EXPECT_EQ(filesIn(spool, ".job"), 0u) << "write " << n;
    EXPECT_EQ(filesIn(spool, ".spl"), 0u) << "write " << n;
    EXPECT_FALSE(fs::exists(out)) << "write " << n;
  }
  // At least 4 means at least 3 writes, so the job broke at its start, in between and at its end.
  // An n of 100 would mean that no run ever succeeded.
  EXPECT_GE(n, 4) << "the job is written in several pieces";
  EXPECT_LT(n, 100);
}

// tesnav-print killed in the middle of a long job whose pages wait in the
// reverse-order store: the store went with the process, and the spooler's
// next start (here tesnav-spool's) deletes the incomplete job.
TEST(PrintHostFaults, AKilledJobLeavesNothingBehindAfterTheNextStart) {
  // Installed here because the host is started without runPrint(), which does it for the other
  // tests.
  ASSERT_TRUE(printroad::installSamplePrinter());
  // 100000 is the largest repeat a description may have; the job has to be long enough to be still
  // running when it is killed.
  const std::string path =
      description("killed.json",
                  "{\"settings\": {\"graphicsmode\": \"vector\"}, \"repeat\": 100000, \"pages\": [{\"items\": ["
                  "{\"type\": \"rectangle\", \"rect\": [72, 72, 300, 300], \"fill\": {\"solid\": \"#FF0000\"}}]}]}");
  const std::string out = tempFolder("faults") + "/out.prn";
  // Started with fork() and execl() and not through the shell, so that child is the host's own
  // process and the signal hits the host.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(TESNAV_PRINT_EXE, TESNAV_PRINT_EXE, path.c_str(), out.c_str(), "--set", "reverseorder=on",
          static_cast<char*>(nullptr));
    // Reached only when execl() failed. _exit() leaves at once, so the copy of the test program
    // does not go on with the tests or run its exit handlers; the check for a signal below then
    // fails.
    _exit(127);
  }
  const std::string spool = tesnav::spool::spoolFolder();
  const std::string root = tesnav::rootFolder();
  // Killed once its job is spooling and some pages are stored.
  for (int i = 0; i < 200 && filesIn(spool, ".job") == 0; ++i) usleep(20000);
  // The loop above waits at most 200 * 20 ms = 4 seconds for the job file. This further half
  // second gives the host time to put pages into the store.
  usleep(500000);
  // SIGKILL cannot be caught, so the host has no chance to tidy up. What is gone afterwards went
  // with the process itself.
  kill(child, SIGKILL);
  int status = 0;
  // Waiting also makes sure that the process has ended and its handles are closed before the
  // folders are looked at.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the job ended before it was killed";
  // The incomplete job must still be there now, or its absence further down would say nothing
  // about the spooler's start.
  EXPECT_EQ(filesIn(spool, ".job"), 1u);
  // Searches the whole root folder at any depth, so the test does not depend on where the store
  // keeps its files.
  auto leftovers = [&] {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(root))
      n += e.path().filename().string().find("sortpaper") != std::string::npos;
    return n;
  };
  EXPECT_EQ(leftovers(), 0u) << "the reverse-order store went with its handles";
  // Listing is a harmless command; what matters is that a new process starts the spooler. Its
  // output is thrown away and only its status counts.
  ASSERT_EQ(std::system((std::string(TESNAV_SPOOL_EXE) + " list > /dev/null").c_str()), 0);
  EXPECT_EQ(filesIn(spool, ".job"), 0u);
  EXPECT_EQ(filesIn(spool, ".spl"), 0u);
  tesnav::spool::PrinterConfig config;
  // The clean-up may take the job but not the printer it belonged to.
  EXPECT_TRUE(tesnav::spool::getPrinter(u"Tesnav Sample Printer", config)) << "the printer is whole";
}

}  // namespace
