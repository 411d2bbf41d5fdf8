// The job core over the installed driver folder: creation and record blocks,
// the job's settings layers, the target and page output a document gets, its
// N-up parameters, the pages it places, and what a job frees at its end.
#include <gtest/gtest.h>

#include "JobCoreFixture.h"
#include "PclxlReader.h"
#include "XLJob.h"
#include "PageOutput.h"
#include "PrintMode.h"
#include "TrackIDWrapper.h"

namespace {

using jobcoretest::JobCoreFixture;
using jobcoretest::jobSettings;
using jobcoretest::Settings;
using jobcoretest::settingsText;
using jobcoretest::TargetLog;

std::unique_ptr<PMS::PrintMode> modeOf(const Settings& settings) {
  auto mode = std::make_unique<PMS::PrintMode>();
  EXPECT_TRUE(mode->set(0, 1, settingsText(settings)));
  return mode;
}

using JobCoreTest = JobCoreFixture;

TEST_F(JobCoreTest, CreationNeedsModuleLockPrinterAndBothDatabases) {
  EXPECT_EQ(CreateTEScoreInfo(nullptr, &lock, printer, paper.get(), media.get(), nullptr), nullptr);
  EXPECT_EQ(CreateTEScoreInfo(module, nullptr, printer, paper.get(), media.get(), nullptr), nullptr);
  EXPECT_EQ(CreateTEScoreInfo(module, &lock, nullptr, paper.get(), media.get(), nullptr), nullptr);
  EXPECT_EQ(CreateTEScoreInfo(module, &lock, printer, nullptr, media.get(), nullptr), nullptr);
  EXPECT_EQ(CreateTEScoreInfo(module, &lock, printer, paper.get(), nullptr, nullptr), nullptr);
  auto made = CreateTEScoreInfo(module, &lock, printer, paper.get(), media.get(), nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->created);
  EXPECT_FALSE(made->open);
  EXPECT_FALSE(made->received);
  EXPECT_NE(made->docManager()->outputStream(), nullptr);
}

TEST_F(JobCoreTest, BlocksAreTakenOnlyWhileOpenAndMarkTheJobReceived) {
  TargetLog& log = targetLog;
  ASSERT_NE(makeCore(&log), nullptr);
  core->open = false;
  EXPECT_FALSE(send(records::JobText, "{}"));
  EXPECT_FALSE(core->received);
  core->open = true;
  EXPECT_FALSE(core->receive(nullptr, 4));
  EXPECT_TRUE(send(records::JobText, settingsText(jobSettings())));
  EXPECT_TRUE(core->received);
  // A refused block marks it received too.
  core->received = false;
  EXPECT_FALSE(send(records::PageBody, ""));
  EXPECT_TRUE(core->received);
}

TEST_F(JobCoreTest, JobDocumentAndPagesBecomeLayersOfTheJobSettings) {
  TargetLog& log = targetLog;
  ASSERT_NE(makeCore(&log), nullptr);
  ASSERT_TRUE(startJob(jobSettings({{"mark", "job"}}), {{"mark", "doc"}}, {{"mark", "page1"}}));
  PMS::PrintMode* mode = core->docManager()->printMode();
  ASSERT_NE(mode, nullptr);
  std::u16string value;
  ASSERT_TRUE(mode->getScopedVariable(u"mark", value, 0, 1));
  EXPECT_EQ(value, u"job");
  ASSERT_TRUE(mode->getScopedVariable(u"mark", value, 1, 1));
  EXPECT_EQ(value, u"doc");
  ASSERT_TRUE(mode->getScopedVariable(u"mark", value, 2, 1));
  EXPECT_EQ(value, u"page1");
  // The second page's layer has index 2.
  ASSERT_TRUE(nextPage({{"mark", "page2"}}));
  ASSERT_TRUE(mode->getScopedVariable(u"mark", value, 2, 2));
  EXPECT_EQ(value, u"page2");
  EXPECT_EQ(core->docManager()->pagesEnded(), 1u);
  // The job's clients exist from its start.
  EXPECT_NE(core->settingInfo()->trackId, nullptr);
  EXPECT_NE(core->settingInfo()->encrypt, nullptr);
  EXPECT_EQ(core->settingInfo()->jobRecord()->value6,
            static_cast<TrackIDProvider*>(core->settingInfo()->trackId.get()));
}

TEST_F(JobCoreTest, ADocumentWithReversedPagesGetsThePageStore) {
  TargetLog& log = targetLog;
  ASSERT_NE(makeCore(&log), nullptr);
  ASSERT_TRUE(startJob(jobSettings({{"reverseorder", "on"}})));
  ASSERT_FALSE(log.calls.empty());
  EXPECT_EQ(log.calls[0], "reversed");
}

TEST_F(JobCoreTest, APosterRepeatsTheBookletImposesAndOthersPrintDirectly) {
  struct Case {
    Settings changes;
    const char* kind;
  };
  const Case cases[] = {
      {{{"poster", "on"}, {"posternum", "4"}}, "repeat"},
      {{{"poster", "off"}}, "direct"},
      {{{"booklet", "booklet"}, {"duplex", "off"}}, "booklet"},
      {{{"booklet", "nonreductionbooklet"}, {"duplex", "off"}}, "booklet"},
      // A booklet printed on both sides is the printer's to impose.
      {{{"booklet", "booklet"}, {"duplex", "opentoleft"}}, "direct"},
      {{{"booklet", "booklet"}, {"duplex", ""}}, "direct"},
      {{}, "direct"},
  };
  TESCoreSettingInfo info(module, &lock, paper.get(), media.get());
  for (const auto& c : cases) {
    auto mode = modeOf(jobSettings(c.changes));
    std::unique_ptr<DocInfo> output = PageOutputFactory(mode.get(), &info);
    ASSERT_NE(output, nullptr);
    const char* kind = dynamic_cast<RepeatPageOutput*>(output.get())    ? "repeat"
                       : dynamic_cast<BookletPageOutput*>(output.get()) ? "booklet"
                                                                        : "direct";
    EXPECT_STREQ(kind, c.kind) << settingsText(c.changes);
  }
  EXPECT_EQ(PageOutputFactory(nullptr, &info), nullptr);
  auto mode = modeOf(jobSettings());
  EXPECT_EQ(PageOutputFactory(mode.get(), nullptr), nullptr);
}

TEST_F(JobCoreTest, TextRunsReachTheTargetAsTheirRecordsInEveryPageOutput) {
  const WCHAR codes[] = {u'A', u'b'};
  GLYPHPOS positions[2] = {};
  positions[0].ptl = {10, 20};
  positions[1].ptl = {30, 20};
  const records::TextRun run{codes, 2, positions, 2, 2};
  const std::vector<uint8_t> record = records::textRecord(run);
  const Settings cases[] = {
      {}, {{"layout", "4pagespersheet"}}, {{"booklet", "booklet"}}, {{"poster", "on"}, {"posternum", "4"}}};
  for (const Settings& c : cases) {
    TargetLog log;
    ASSERT_NE(makeCore(&log), nullptr);
    ASSERT_TRUE(startJob(jobSettings(c)));
    EXPECT_TRUE(core->drawText(run)) << settingsText(c);
    EXPECT_TRUE(send(records::PageEnd, ""));
    EXPECT_TRUE(core->endJob());
    core.reset();
    ASSERT_FALSE(log.blocks.empty()) << settingsText(c);
    for (const auto& block : log.blocks) EXPECT_EQ(record, block) << settingsText(c);
  }
}

// A job that names no layout prints its pages one to a sheet.
TEST_F(JobCoreTest, ADocumentWithoutALayoutPrintsAPageASheet) {
  for (const Settings& changes : {Settings{{"layout", ""}}, Settings{{"layout", ""}, {"booklet", ""}}}) {
    TargetLog log;
    ASSERT_NE(makeCore(&log), nullptr);
    ASSERT_TRUE(startJob(jobSettings(changes))) << settingsText(changes);
    ASSERT_NE(core->docManager()->pageOutput(), nullptr);
    ASSERT_TRUE(nextPage({}));
    ASSERT_TRUE(send(records::PageEnd, ""));
    EXPECT_EQ(log.sheets.size(), 2u) << settingsText(changes);
    core.reset();
  }
}

// The sheet handed to the target is the sample model's A4 at 600 dpi.
TEST_F(JobCoreTest, SheetsComeFromThePaperDatabase) {
  TargetLog& log = targetLog;
  ASSERT_NE(makeCore(&log), nullptr);
  ASSERT_TRUE(startJob(jobSettings()));
  ASSERT_TRUE(drawRectangle(10, 10, 100, 100));
  ASSERT_TRUE(send(records::PageEnd, ""));
  ASSERT_EQ(log.sheets.size(), 1u);
  const CLogicalPage& sheet = log.sheets[0];
  EXPECT_EQ(sheet.paperName, u"a4");
  int32_t size[2] = {}, offset[2] = {};
  ASSERT_TRUE(paper->getPrintableSizeByName(size, u"a4", 2, 600));
  ASSERT_TRUE(paper->getOffsetByName(offset, u"a4", 2, 600));
  EXPECT_EQ(sheet.printableWidth, size[0]);
  EXPECT_EQ(sheet.printableHeight, size[1]);
  EXPECT_EQ(sheet.fullHeight, size[1] + 2 * offset[1]);
}

// A page's sheet is worked out again only when its settings change: each
// sheet is still the paper its own page asks for, in a job begun again too.
TEST_F(JobCoreTest, EachSheetIsThePaperOfItsOwnPage) {
  TargetLog& log = targetLog;
  ASSERT_NE(makeCore(&log), nullptr);
  const Settings a5 = {{"documentsize", "a5"}, {"printsize", "a5"}};
  ASSERT_TRUE(startJob(jobSettings()));
  for (const Settings* page : {static_cast<const Settings*>(nullptr), &a5, &a5, static_cast<const Settings*>(nullptr)})
    ASSERT_TRUE(nextPage(page ? *page : Settings{}));
  ASSERT_TRUE(send(records::PageEnd, ""));
  ASSERT_TRUE(startJob(jobSettings({{"documentsize", "a3"}, {"printsize", "a3"}})));
  ASSERT_TRUE(send(records::PageEnd, ""));
  std::vector<std::u16string> papers;
  for (const CLogicalPage& sheet : log.sheets) papers.push_back(sheet.paperName);
  EXPECT_EQ(papers, (std::vector<std::u16string>{u"a4", u"a4", u"a5", u"a5", u"a4", u"a3"}));
  int32_t a5Size[2] = {};
  ASSERT_TRUE(paper->getPrintableSizeByName(a5Size, u"a5", 2, 600));
  ASSERT_EQ(log.sheets.size(), 6u);
  EXPECT_EQ(log.sheets[3].printableWidth, a5Size[0]);
  EXPECT_EQ(log.sheets[3].printableHeight, a5Size[1]);
  EXPECT_EQ(log.sheets[4].printableWidth, log.sheets[0].printableWidth);
}

TEST_F(JobCoreTest, EndJobFreesWhatTheJobMadeEvenWhenTheTargetRefuses) {
  for (bool refuse : {false, true}) {
    TargetLog& log = targetLog;
    log = TargetLog{};
    log.failEndJob = refuse;
    ASSERT_NE(makeCore(&log), nullptr);
    ASSERT_TRUE(startJob(jobSettings()));
    ASSERT_TRUE(send(records::PageEnd, ""));
    EXPECT_EQ(core->endJob(), !refuse);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(core->docManager()->printMode(), nullptr);
    EXPECT_EQ(core->docManager()->drawCommand(), nullptr);
    EXPECT_EQ(core->settingInfo()->trackId, nullptr);
    EXPECT_EQ(core->settingInfo()->encrypt, nullptr);
    EXPECT_EQ(core->settingInfo()->jobRecord()->value5, nullptr);
    core.reset();
  }
}

// A document deleted without its end: releasing the job core frees the
// target without ending its job.
TEST_F(JobCoreTest, ReleasingAJobNeverEndedFreesItsObjects) {
  TargetLog& log = targetLog;
  ASSERT_NE(makeCore(&log), nullptr);
  ASSERT_TRUE(startJob(jobSettings()));
  core.reset();
  EXPECT_EQ(log.destroyed, 1);
  for (const auto& c : log.calls) EXPECT_NE(c, "EndJob");
}

// Once a call of the target failed, no further page is started on it.
TEST_F(JobCoreTest, AfterAFailedDrawingNoFurtherPageStarts) {
  TargetLog& log = targetLog;
  log.failDrawAt = 0;
  ASSERT_NE(makeCore(&log), nullptr);
  ASSERT_TRUE(startJob(jobSettings()));
  EXPECT_FALSE(drawRectangle(0, 0, 10, 10));
  ASSERT_TRUE(send(records::PageEnd, ""));
  ASSERT_TRUE(send(records::PageText, "{}"));
  EXPECT_FALSE(send(records::PageBody, ""));
  EXPECT_TRUE(core->endJob());
  int starts = 0;
  for (const auto& c : log.calls) starts += c == "StartPage";
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(log.calls.back(), "EndJob");
}

TEST_F(JobCoreTest, ANewDeviceGivesTheTargetANewStream) {
  TargetLog& log = targetLog;
  ASSERT_NE(makeCore(&log), nullptr);
  ASSERT_TRUE(startJob(jobSettings()));
  log.calls.clear();
  core->setDevice(printer, nullptr);
  EXPECT_EQ(log.calls, std::vector<std::string>{"stream"});
}

}  // namespace

namespace {

// The real playback: the job's pages reach the printer as PCL XL, with the
// job ticket generator's commands around the stream.
TEST_F(JobCoreTest, PagesReachThePrinterAsPclXl) {
  ASSERT_NE(makeCore(), nullptr);
  ASSERT_TRUE(startJob(jobSettings())) << XL_LastJobError();
  ASSERT_TRUE(drawRectangle(100, 100, 400, 300));
  ASSERT_TRUE(nextPage());
  ASSERT_TRUE(drawRectangle(50, 50, 200, 200));
  ASSERT_TRUE(send(records::PageEnd, ""));
  ASSERT_TRUE(core->endJob());
  pclxl::Stream s = pclxl::read(spooled());
  EXPECT_TRUE(s.ok()) << (s.errors.empty() ? "" : s.errors[0]);
  EXPECT_EQ(s.count("BeginSession"), 1u);
  EXPECT_EQ(s.count("BeginPage"), 2u);
  EXPECT_EQ(s.count("EndPage"), 2u);
  // The two rectangles (and what the plug-ins of the driver folder draw).
  EXPECT_GE(s.count("RectanglePath"), 2u);
  EXPECT_GE(s.count("PaintPath"), 2u);
  EXPECT_NE(s.jobCommands.find("@PJL JOB"), std::string::npos);
  EXPECT_NE(s.jobCommands.find("ENTER LANGUAGE=PCLXL"), std::string::npos);
  EXPECT_NE(s.trailer.find("@PJL EOJ"), std::string::npos) << s.trailer;
}

// The stream gathers the page's bytes; when the printer refuses them at the
// page end, the page end fails, as the write that lost them would have.
TEST_F(JobCoreTest, BytesThePrinterRefusesFailThePageEnd) {
  printer = std::shared_ptr<Printer>(CreatePrinter(nullptr, 16).release());
  ASSERT_NE(makeCore(), nullptr);
  ASSERT_TRUE(startJob(jobSettings())) << XL_LastJobError();
  ASSERT_TRUE(drawRectangle(100, 100, 400, 300));
  EXPECT_FALSE(send(records::PageEnd, ""));
}

}  // namespace
