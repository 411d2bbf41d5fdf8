// Document construction at the start of a job: a print document when the
// job may print, a null document when the print-time dialog forbade it, the
// no-op components for the objects the printer data says not to draw, and
// no document at all without a spool writer.
#include <gtest/gtest.h>

#include "Document.h"
#include "DrawingRecords.h"
#include "JobCoreIF.h"
#include "Printer.h"
#include "PrinterHandle.h"
#include "PublicDevmodeSetting.h"
#include "RecordingJobCore.h"
#include "tesnav/Ddi.h"
#include "tesnav/Spooler.h"
#include "winspool.h"

namespace {

class TableSetting : public PublicDevmodeSetting {
 public:
  TableSetting(std::map<std::u16string, std::u16string> settings, std::shared_ptr<Printer> printer)
      : PublicDevmodeSetting(nullptr, std::move(settings), std::move(printer)) {}
  // The connector hands the databases on unread: any address stands for one.
  PaperDB* paperDatabase() override { return reinterpret_cast<PaperDB*>(&paper); }
  MediaTypeDB* mediaTypeDatabase() override { return reinterpret_cast<MediaTypeDB*>(&mediaType); }
  char paper = 0, mediaType = 0;
};

std::shared_ptr<Printer> spoolWriter() {
  tesnav::spool::PrinterConfig config;
  config.name = u"Document Test Printer";
  tesnav::spool::addPrinter(config);
  // The writer opens (and closes) the printer through a handle of its own.
  return std::shared_ptr<Printer>(CreatePrinter(PrinterHandle::create(config.name, 0), 0x10000).release());
}

// One page with a filled rectangle through the document; what reached the
// job core.
struct DocumentRun {
  RecordingJobCore* core = nullptr;
  std::unique_ptr<Document> document;
  int pages = 0, paths = 0;
  BOOL outsidePage = FALSE;

  explicit DocumentRun(DeviceSettingIF& setting) {
    document = buildDocument(nullptr, &setting, [this](const JobCoreParams&) {
      auto c = std::make_unique<RecordingJobCore>();
      c->created = true;
      core = c.get();
      return std::unique_ptr<JobCoreIF>(std::move(c));
    });
    if (!document) return;
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(this);
    PATHOBJ* path = tesnav::ddi::createPath();
    tesnav::ddi::pathRectangle(path, RECTL{10, 10, 20, 20});
    BRUSHOBJ* brush = tesnav::ddi::createSolidBrush(0x0000FF);
    EXPECT_TRUE(document->StartDoc(&so, u"doc", 1));
    outsidePage = document->FillPath(&so, path, nullptr, brush, nullptr, 0x0D0D, FP_WINDINGMODE);
    EXPECT_TRUE(document->StartPage(&so));
    EXPECT_TRUE(document->FillPath(&so, path, nullptr, brush, nullptr, 0x0D0D, FP_WINDINGMODE));
    EXPECT_TRUE(document->SendPage(&so));
    tesnav::ddi::deleteBrush(brush);
    EngDeletePath(path);
    // Read before the end of the document, which releases the job core.
    std::vector<records::OuterRecord> outer;
    if (core) {
      EXPECT_TRUE(records::readOuter(core->stream.data(), core->stream.size(), outer));
    }
    EXPECT_TRUE(document->EndDoc(&so, 0));
    for (const auto& o : outer) {
      pages += o.code == records::PageEnd;
      if (o.code != records::DrawingRecords) continue;
      std::vector<records::InnerRecord> in;
      EXPECT_TRUE(records::readInner(o.payload.data(), o.payload.size(), in));
      for (const auto& r : in) paths += r.code == records::PaintPath;
    }
  }
};

TEST(DocumentBuildTest, PermissionAndNoDrawBitsChooseTheDocument) {
  struct Case {
    const char* what;
    std::map<std::u16string, std::u16string> settings;
    bool prints;  // a print document: the job reaches the job core
    int paths;
  };
  const Case cases[] = {
      {"may print", {}, true, 1},
      {"the dialog forbade it", {{u"printpermission", u"0"}}, false, 0},
      {"no paths drawn", {{u"NODRAW_OBJECT", u"4"}}, true, 0},
      {"nothing drawn", {{u"NODRAW_OBJECT", u"7"}}, true, 0},
      {"no images drawn", {{u"NODRAW_OBJECT", u"1"}}, true, 1},
  };
  std::shared_ptr<Printer> writer = spoolWriter();
  ASSERT_NE(writer, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableSetting setting(c.settings, writer);
    DocumentRun run(setting);
    ASSERT_NE(run.document, nullptr);
    if (c.prints) {
      ASSERT_NE(run.core, nullptr);
      EXPECT_EQ(run.pages, 1);
      EXPECT_FALSE(run.outsidePage);  // a print document draws only on a page
    } else {
      EXPECT_EQ(run.core, nullptr);  // nothing reaches the job core
      EXPECT_TRUE(run.outsidePage);  // every call of a null document succeeds
    }
    EXPECT_EQ(run.paths, c.paths);
  }
}

// The texts of the job core's outer records of one kind.
std::vector<std::string> recordTexts(const RecordingJobCore& core, BYTE code) {
  std::vector<records::OuterRecord> outer;
  EXPECT_TRUE(records::readOuter(core.stream.data(), core.stream.size(), outer));
  std::vector<std::string> texts;
  for (const auto& o : outer)
    if (o.code == code) texts.emplace_back(o.payload.begin(), o.payload.end());
  return texts;
}

// Pages, the document's end and brushes of a print document: a document
// without a page opens no job; every SendPage counts a page but only an open
// one is ended; a brush is realised on a page only, with the background mode
// of the latest drawing call that set one.
TEST(DocumentBuildTest, PagesEndsAndBrushesOfAPrintDocument) {
  std::shared_ptr<Printer> writer = spoolWriter();
  ASSERT_NE(writer, nullptr);
  TableSetting setting({}, writer);
  RecordingJobCore* core = nullptr;
  int cores = 0;
  auto factory = [&](const JobCoreParams&) {
    auto c = std::make_unique<RecordingJobCore>();
    c->created = true;
    core = c.get();
    ++cores;
    return std::unique_ptr<JobCoreIF>(std::move(c));
  };
  DRVENABLEDATA ded{0x30000, 0, nullptr};
  HDEV dev = tesnav::ddi::createDevice(ded, reinterpret_cast<DHPDEV>(1));
  HSURF surface = EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, BMF_24BPP);
  EngAssociateSurface(surface, dev, HOOK_BITBLT);
  SURFOBJ* so = EngLockSurface(surface);

  std::unique_ptr<Document> empty = buildDocument(nullptr, &setting, factory);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->StartDoc(so, u"doc", 1));
  EXPECT_TRUE(empty->EndDoc(so, 0));
  EXPECT_EQ(cores, 0);  // no job was opened, none is ended

  std::unique_ptr<Document> document = buildDocument(nullptr, &setting, factory);
  ASSERT_NE(document, nullptr);
  HSURF hatch = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* pattern = EngLockSurface(hatch);
  XLATEOBJ* xlate = tesnav::ddi::createTableXlate({0x112233, 0x445566});
  PATHOBJ* path = tesnav::ddi::createPath();
  tesnav::ddi::pathRectangle(path, RECTL{1, 1, 5, 5});
  BRUSHOBJ* solid = tesnav::ddi::createSolidBrush(0x0000FF);
  // The first palette entry of a two-colour hatch realised now: white for a
  // transparent background, else the table's first colour; -1 when refused.
  auto realizedBackground = [&]() -> int {
    BRUSHOBJ* brush = tesnav::ddi::createPatternBrush(hatch, xlate, so);
    const BOOL ok = document->RealizeBrush(brush, so, pattern, nullptr, xlate, HS_CROSS);
    const auto* rb = static_cast<const RealizedBrush*>(brush->pvRbrush);
    const int first = ok && rb ? rb->palette[0] : -1;
    tesnav::ddi::deleteBrush(brush);
    return first;
  };

  ASSERT_TRUE(document->StartDoc(so, u"doc", 1));
  EXPECT_EQ(realizedBackground(), -1);  // no page open
  ASSERT_TRUE(document->StartPage(so));
  EXPECT_EQ(realizedBackground(), 0x33);  // opaque until a call says otherwise
  ASSERT_TRUE(document->FillPath(so, path, nullptr, solid, nullptr, 0x0B0D, FP_WINDINGMODE));
  EXPECT_EQ(realizedBackground(), 0xFF);  // the fill's background R2_NOP: transparent
  EXPECT_EQ(realizedBackground(), 0xFF);  // carried on to the next brush
  ASSERT_TRUE(document->FillPath(so, path, nullptr, solid, nullptr, 0x0D0D, FP_WINDINGMODE));
  EXPECT_EQ(realizedBackground(), 0x33);
  EXPECT_TRUE(document->SendPage(so));
  EXPECT_TRUE(document->SendPage(so));  // counts a page, ends none
  EXPECT_FALSE(document->FillPath(so, path, nullptr, solid, nullptr, 0x0D0D, FP_WINDINGMODE));
  ASSERT_TRUE(document->StartPage(so));
  EXPECT_TRUE(document->SendPage(so));
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(cores, 1);
  const std::vector<std::string> pages = recordTexts(*core, records::PageText);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("\"page\":\"1\""), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("\"page\":\"3\""), std::string::npos) << pages[1];
  EXPECT_EQ(recordTexts(*core, records::PageEnd).size(), 2u);
  EXPECT_TRUE(document->EndDoc(so, 0));

  tesnav::ddi::deleteBrush(solid);
  EngDeletePath(path);
  tesnav::ddi::deleteXlate(xlate);
  EngUnlockSurface(pattern);
  EngDeleteSurface(hatch);
  EngUnlockSurface(so);
  EngDeleteSurface(surface);
  tesnav::ddi::deleteDevice(dev);
}

TEST(DocumentBuildTest, NoDocumentWithoutASpoolWriter) {
  TableSetting setting({}, nullptr);
  EXPECT_EQ(buildDocument(nullptr, &setting), nullptr);
  EXPECT_EQ(buildDocument(nullptr, nullptr), nullptr);
}

// A job core that refuses the end of a page, or the end of the job, as the
// job core does once a failure has broken its stream.
class RefusingJobCore : public RecordingJobCore {
 public:
  RefusingJobCore(bool pageEnd, bool jobEnd) : pageEnd_(pageEnd), jobEnd_(jobEnd) {}
  bool receive(const BYTE* bytes, DWORD length) override {
    std::vector<records::OuterRecord> outer;
    if (pageEnd_ && records::readOuter(bytes, length, outer) && !outer.empty() && outer[0].code == records::PageEnd)
      return false;
    return RecordingJobCore::receive(bytes, length);
  }
  bool endJob() override { return RecordingJobCore::endJob() && !jobEnd_; }

 private:
  bool pageEnd_, jobEnd_;
};

// A job whose stream is not complete is reported through the DDI: the page
// that cannot be ended fails, and so does the end of the document.
TEST(DocumentBuildTest, AJobThatCannotBeEndedFails) {
  std::shared_ptr<Printer> writer = spoolWriter();
  ASSERT_NE(writer, nullptr);
  const struct { bool pageEnd, jobEnd; } cases[] = {{true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    TableSetting setting({}, writer);
    auto document = buildDocument(nullptr, &setting, [&](const JobCoreParams&) {
      auto core = std::make_unique<RefusingJobCore>(c.pageEnd, c.jobEnd);
      core->created = true;
      return std::unique_ptr<JobCoreIF>(std::move(core));
    });
    ASSERT_NE(document, nullptr);
    SURFOBJ so{};
    ASSERT_TRUE(document->StartDoc(&so, u"doc", 1));
    ASSERT_TRUE(document->StartPage(&so));
    EXPECT_EQ(document->SendPage(&so), c.pageEnd ? FALSE : TRUE);
    EXPECT_EQ(document->EndDoc(&so, 0), c.pageEnd || c.jobEnd ? FALSE : TRUE);
  }
}

}  // namespace
