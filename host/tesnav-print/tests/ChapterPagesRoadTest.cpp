// Chapter pages from the sheet to the printed job: a user lists chapter
// pages on the Chapters page of the printing preferences (tesnav-sheet: a
// range and a page on another tray, one changed, one deleted after the
// question, the refusal of a full list warned about), saves them, and the next job
// (tesnav-print) names the chapter trays in its commands and marks each
// listed page in its PCL XL stream.
#include <filesystem>

#include "PrintRoadFixture.h"
#include "tesnav/testing/RunProgram.h"

namespace {

using printroad::PrintedJob;

int sheet(const std::string& args, std::string& out) {
  return tesnav::testing::runProgram(std::string(TESNAV_SHEET_EXE) + " 'Tesnav Sample Printer' --page Chapters " + args,
                                     out);
}

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

TEST(ChapterPagesRoad, PagesListedOnTheSheetAreInTheJob) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  std::string out;
  // While chapter pages are off the list and its buttons are disabled.
  ASSERT_EQ(0, sheet("--enter 'Pages=4'", out)) << out;
  EXPECT_TRUE(has(out, "  Button: A&dd (disabled)\n")) << out;

  // The list holds 30 rows at most: twenty rows, then eleven more are
  // refused with a warning and none of them is kept; Delete All empties it.
  ASSERT_EQ(0, sheet("--click 'Chapter Pages' --enter 'Pages=1,3,5,7,9,11,13,15,17,19,21,23,25,27,29,31,33,35,37,39' "
                     "--click 'A&dd' --save",
                     out))
      << out;
  ASSERT_EQ(0, sheet("--enter 'Pages=41,43,45,47,49,51,53,55,57,59,61' --click 'A&dd' --save", out)) << out;
  EXPECT_TRUE(has(out,
                  "message: Warning: The pages cannot be added: they overlap pages in the list, or the list is "
                  "full.\n"))
      << out;
  EXPECT_EQ(2, sheet("--enter 'Chapter Pages:=41'", out)) << out;
  ASSERT_EQ(0, sheet("--enter 'Chapter Pages:=39'", out)) << out;
  ASSERT_EQ(0, sheet("--click 'Delete A&ll' --yes --save", out)) << out;
  EXPECT_TRUE(has(out, "Static: Delete all chapter pages?\n")) << out;
  EXPECT_EQ(2, sheet("--enter 'Chapter Pages:=1'", out)) << out;

  // "5, 1-3" on Tray 2: a row for each, sorted by their first page; the
  // page pictured with them.
  const std::string pictures = std::string(TESNAV_BINARY_DIR) + "/gui-pages/";
  std::filesystem::create_directories(pictures);
  ASSERT_EQ(0, sheet("--enter 'Pages=5, 1-3' --enter 'Input Tray=Tray 2' --click 'A&dd' --png " + pictures +
                         "chapters-page.png --save",
                     out))
      << out;
  EXPECT_GT(std::filesystem::file_size(pictures + "chapters-page.png"), 0u);
  // The range leaves a blank side; the single page is deleted after the question.
  ASSERT_EQ(
      0, sheet("--enter 'Chapter Pages:=1-3' --enter 'Chapter Print Mode=Leave Blank' --click '&Change' --save", out))
      << out;
  ASSERT_EQ(0, sheet("--enter 'Chapter Pages:=5' --click 'Dele&te' --yes --save", out)) << out;
  EXPECT_TRUE(has(out, "Static: Delete the selected chapter pages?\n")) << out;
  EXPECT_EQ(2, sheet("--enter 'Chapter Pages:=5'", out)) << out;
  ASSERT_EQ(0, sheet("--enter 'Chapter Pages:=1-3'", out)) << out;
  EXPECT_TRUE(has(out,
                  "  Edit: 1-3\n  Static: Chapter Print &Mode\n  ComboBoxEx32: Leave Blank\n"
                  "  Static: &Input Tray\n  ComboBoxEx32: Tray 2\n"))
      << out;

  // The job's commands name the chapter tray and its mode; each page of the
  // range says it is a chapter page with a blank side, the pages after it
  // carry the job's own mode.
  PrintedJob job = printroad::printJob({}, 5);
  ASSERT_EQ(job.status, 0) << job.log;
  EXPECT_TRUE(has(job.stream.jobCommands, "@PJL SET CHAPTERMODE1=LEAVEBLANK\r\n@PJL SET CHAPTERTRAY1=TRAY2\r\n"))
      << job.stream.jobCommands;
  EXPECT_FALSE(has(job.stream.jobCommands, "CHAPTERMODE2")) << job.stream.jobCommands;
  ASSERT_EQ(job.pages.size(), 5u);
  constexpr double kLeaveBlank = 2, kPrintedSides = 3;
  for (size_t i = 0; i < job.pages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const pclxl::Operator& begin = *job.pages[i].begin;
    ASSERT_TRUE(begin.has("ChapterMode"));
    EXPECT_EQ(begin.num("ChapterMode"), i < 3 ? kLeaveBlank : kPrintedSides);
    EXPECT_EQ(begin.num("ChapterTray"), 0);  // the first chapter tray of the commands, or none
  }
}

// The page, its list and the trays in Japanese (whether chapter pages are
// on or off).
TEST(ChapterPagesRoad, TheChaptersPageInJapanese) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  std::string out;
  ASSERT_EQ(0, tesnav::testing::runProgram("TESNAV_LCID=0x0411 " + std::string(TESNAV_SHEET_EXE) +
                                               " 'Tesnav Sample Printer' --page 章区切り --enter 'ページ=2' "
                                               "--enter '章の印刷方法=両面' --enter '給紙トレイ=トレイ2'",
                                           out))
      << out;
  EXPECT_TRUE(has(out, "page 8: 章区切り\n")) << out;
  EXPECT_TRUE(has(out,
                  "  Static: ページ(&G)\n  Edit: 2\n  Static: 章の印刷方法(&M)\n  ComboBoxEx32: 両面\n"
                  "  Static: 給紙トレイ(&I)\n  ComboBoxEx32: トレイ2\n"))
      << out;
  for (const char* caption : {"  Button: 章区切り(&H) [", "  Static: 章の先頭ページ(&P)：", "  Button: 追加(&D)",
                              "  Button: 変更(&C)", "  Button: 削除(&T)", "  Button: すべて削除(&L)"})
    EXPECT_TRUE(has(out, caption)) << caption << "\n" << out;
}

}  // namespace
