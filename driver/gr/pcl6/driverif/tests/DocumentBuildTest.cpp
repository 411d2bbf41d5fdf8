// Document construction at the start of a job: a print document when the
// job may print, a null document when the print-time dialog forbade it, the
// no-op components for the objects the printer data says not to draw, and
// no document at all without a spool writer.
#include <gtest/gtest.h>

#include "DeviceSettingIF.h"
#include "Document.h"
#include "DrawingRecords.h"
#include "JobCoreIF.h"
#include "Printer.h"
#include "PrinterHandle.h"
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
  const struct {
    bool pageEnd, jobEnd;
  } cases[] = {{true, false}, {false, true}, {false, false}};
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
