// The benchmark's documents are sound: the host draws every item of them,
// the check finds broken items, and the PostScript of the same pages runs
// in Ghostscript with the sheets the layout asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "PostScriptWriter.h"
#include "PrintRoadDocuments.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using printroad::DocumentSpec;
using printroad::Kind;
using tesnav::testing::readFile;
using tesnav::testing::tempFolder;

// The fields are the kind, the page count, four pages to a sheet, and a repeat count that only the
// last entry gives. Page counts of 5 and 3 do not divide by four, so the four-up entries also
// exercise a partly filled sheet.
const DocumentSpec kSmall[] = {{Kind::Text, 5, false},  {Kind::Text, 5, true},    {Kind::Vector, 3, false},
                               {Kind::Vector, 3, true}, {Kind::Images, 1, false}, {Kind::Images, 2, true},
                               {Kind::Text, 3, true, 2}};

// The search resumes one character after the start of the last hit, so overlapping matches count
// too: "aa" is found twice in "aaa". The sheet count below relies on this, because two
// neighbouring matches may share a newline.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PrintRoadDocuments, EveryDocumentIsSoundAndCarriesItsSettings) {
  for (const DocumentSpec& spec : kSmall) {
    SCOPED_TRACE(printroad::documentName(spec));
    Json::Value doc = printroad::makeDocument(spec);
    // Comparing with an empty list, instead of asking whether the result is empty, makes a failure
    // print the problems that were found.
    EXPECT_EQ(std::vector<std::string>{}, printroad::checkDescription(doc));
    EXPECT_EQ(doc["pages"].size(), static_cast<Json::ArrayIndex>(spec.pages));
    EXPECT_EQ(doc["settings"]["layout"].asString(), spec.fourUp ? "4pagespersheet" : "1pagepersheet");
    EXPECT_EQ(doc["settings"]["colorbw"].asString(), spec.kind == Kind::Text ? "blackandwhite" : "color");
    // A description without "repeat" reads as 1, so the field may be left out for a document
    // printed once.
    EXPECT_EQ(doc.get("repeat", 1).asInt(), spec.repeat);
    // Pages differ, so no road can reuse one page for the next.
    if (spec.pages > 1) {
      // The guard matters: on a one-page document the non-const index 1 would add a null page, and
      // the comparison would pass without proving anything.
      EXPECT_NE(doc["pages"][0], doc["pages"][1]);
    }
  }
}

TEST(PrintRoadDocuments, TheCheckFindsWhatTheHostCannotDraw) {
  // Each entry has one defect: a bezier with three points, an unknown type, a rect of three
  // numbers, a colour given as a word, an empty text, an image without a source, a clip without
  // rects. A new entry must also break a single rule, or the count below no longer fits.
  const char* broken[] = {
      R"({"type": "bezier", "points": [[0,0],[1,1],[2,2]], "stroke": {"color": "#000000", "width": 1}})",
      R"({"type": "hexagon", "rect": [0,0,10,10]})",
      R"({"type": "rectangle", "rect": [0,0,10], "fill": {"solid": "#000000"}})",
      R"({"type": "rectangle", "rect": [0,0,10,10], "fill": {"solid": "red"}})",
      R"({"type": "text", "x": 1, "y": 2, "text": "", "face": "Arial", "size": 10})",
      R"({"type": "image", "rect": [0,0,10,10]})",
      R"({"type": "line", "points": [[0,0],[5,5]], "stroke": {"color": "#000000", "width": 1}, "clip": {"rects": []}})",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    Json::Value doc = printroad::makeDocument({Kind::Vector, 1, false});
    Json::Value item;
    // A typing error in an entry stops the test here, so it cannot pass for a defect found by the
    // check.
    ASSERT_TRUE(Json::Reader().parse(text, item));
    doc["pages"][0]["items"].append(item);
    // The page is sound before the item is added and is built anew for each entry, so exactly one
    // problem must come back. Zero means the defect was missed, two that it was reported twice or
    // that the base page is broken.
    EXPECT_EQ(1u, printroad::checkDescription(doc).size());
  }
  Json::Value empty = printroad::makeDocument({Kind::Text, 1, false});
  empty["pages"] = Json::Value(Json::arrayValue);
  EXPECT_FALSE(printroad::checkDescription(empty).empty());
}

// The print host draws every item; the job holds one page per page.
TEST(PrintRoadDocuments, TheHostDrawsEveryItem) {
  const std::string folder = tempFolder();
  for (Kind kind : {Kind::Text, Kind::Vector, Kind::Images}) {
    const DocumentSpec spec{kind, 2, false};
    SCOPED_TRACE(printroad::documentName(spec));
    Json::Value doc = printroad::makeDocument(spec);
    // The pictures go into the folder that also takes the description, before the host starts.
    ASSERT_TRUE(printroad::writeImages(doc, folder));
    const std::string path = folder + "/" + printroad::documentName(spec) + ".json";
    ASSERT_TRUE(printroad::writeDescription(doc, path));
    const std::string log = folder + "/host.txt";
    // The log is named before 2>&1, so the error output follows the normal output into the same
    // file.
    const std::string command =
        std::string(TESNAV_PRINT_EXE) + " " + path + " " + folder + "/job.prn > " + log + " 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << readFile(log);
    EXPECT_EQ(0, count(readFile(log), "was not drawn")) << readFile(log);
    // The absence of "was not drawn" would also hold for an empty log. The closing summary shows
    // that the host got to its end and counted no undrawn item.
    EXPECT_NE(std::string::npos, readFile(log).find("(0 item(s) not drawn)")) << readFile(log);
    EXPECT_FALSE(readFile(folder + "/job.prn").empty());
  }
}

// The same pages as PostScript: one sheet per page, or four pages to a
// sheet; Ghostscript reads every page without an error.
TEST(PrintRoadDocuments, ThePostScriptRunsInGhostscript) {
  const std::string folder = tempFolder();
  // The shell returns 0 only if gs was found and ran. The result is asked once and kept for all
  // documents.
  const bool haveGs = std::system("gs --version > /dev/null 2>&1") == 0;
  for (const DocumentSpec& spec : kSmall) {
    SCOPED_TRACE(printroad::documentName(spec));
    Json::Value doc = printroad::makeDocument(spec);
    ASSERT_TRUE(printroad::writeImages(doc, folder));
    const std::string ps = folder + "/" + printroad::documentName(spec) + ".ps";
    std::string error;
    ASSERT_TRUE(printroad::writePostScript(doc, folder, ps, &error)) << error;
    const int pages = printroad::printedPages(spec);
    // Adding 3 before the division rounds up: 5 pages give 8 / 4 = 2 sheets, 4 pages give 7 / 4 =
    // 1.
    const int sheets = spec.fourUp ? (pages + 3) / 4 : pages;
    EXPECT_EQ(sheets, printroad::sheetCount(doc));
    const std::string text = readFile(ps);
    // With a newline on both sides only a line holding nothing but showpage counts, not the word
    // inside a longer line.
    EXPECT_EQ(sheets, count(text, "\nshowpage\n"));
    EXPECT_NE(std::string::npos, text.find("%%Pages: " + std::to_string(sheets) + "\n"));
    // Without Ghostscript the checks on the text above still run for every document; only the run
    // itself is left out, and the skip is reported after the loop.
    if (!haveGs) continue;
    // Each sheet is counted as Ghostscript finishes it.
    const std::string log = folder + "/gs.txt";
    // The -c part redefines showpage to finish the sheet and then print a line. bind puts the
    // original operator into the procedure before def changes the name, so it does not call
    // itself. -f ends the PostScript given on the command line and lets the file follow.
    const std::string command =
        "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage -r72 -c '/showpage { showpage (sheet\\n) print } bind def' "
        "-f " +
        ps + " > " + log + " 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << readFile(log);
    EXPECT_EQ(sheets, count(readFile(log), "sheet\n")) << readFile(log);
    EXPECT_EQ(std::string::npos, readFile(log).find("Error")) << readFile(log);
  }
  if (!haveGs) GTEST_SKIP() << "Ghostscript is not installed; the PostScript was not run";
}

TEST(PrintRoadDocuments, AnImageThatCannotBeReadFailsThePostScript) {
  const std::string folder = tempFolder();
  Json::Value doc = printroad::makeDocument({Kind::Images, 1, false});
  std::string error;
  // The folder "nowhere" is not created, so the picture cannot be opened. The call must return
  // false and also name the picture in its error text.
  EXPECT_FALSE(printroad::writePostScript(doc, folder + "/nowhere", folder + "/x.ps", &error));
  EXPECT_NE(std::string::npos, error.find("photo-0.png")) << error;
}

}  // namespace
