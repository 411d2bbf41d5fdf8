// A drawing job over a memory stream: the job's neighbours (paper and media
// databases, job ticket generator) as small fakes, the settings of a 600 dpi
// colour printer, and helpers that open a page and read the stream back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CgmApi.h"
#include "PclxlReader.h"
#include "XLMemoryStream.h"
#include "XLSettingsPrintMode.h"

namespace cgmtest {

struct Papers : XLPaperDB {
  bool getPdlCode(const std::u16string& paper, int32_t& code) const override {
    if (paper != u"a4" && paper != u"letter") {
      return false;
    }
    code = paper == u"a4" ? 26 : 2;
    return true;
  }
};

struct MediaTypes : XLMediaTypeDB {
  bool getPdlCommand(const std::u16string&, std::u16string& command) const override {
    command = u"<empty>";
    return true;
  }
};

struct Ticket : XLJobTicket {
  std::string start = "@PJL START\n";
  std::string end = "@PJL END\n";
  const uint8_t* createCommand(int event, const std::string&, void* const[4], int32_t& length) override {
    const std::string& text = event == 0 ? start : end;
    length = int32_t(text.size());
    return reinterpret_cast<const uint8_t*>(text.data());
  }
  void releaseCommand(const uint8_t*) override {}
};

struct Tickets : XLJobTicketFactory {
  std::unique_ptr<XLJobTicket> create(void*, void*, const std::u16string&, const std::u16string&) override {
    return std::make_unique<Ticket>();
  }
};

class CgmJob : public ::testing::Test {
 public:
  void SetUp() override {
    mode.set(u"resolution", u"600");
    mode.set(u"drivername", u"Tesnav Driver");
    mode.set(u"printericonlocaldirpath", u"C:\\icons");
    mode.set(u"colorbw", u"color");
    mode.set(u"standardpages_mediatype", u"plain");
    job.handleA = &handles[0];
    job.handleB = &handles[1];
    job.paperDB = &papers;
    job.mediaTypeDB = &media;
    job.jobTickets = &tickets;
    paper.paperName = u"a4";
    // A4 portrait in tenths of a millimetre.
    page.width = 2100;
    page.height = 2970;
    page.unit = kCgmMillimetre;
    page.xResolution = 10;
    page.yResolution = 10;
  }

  void TearDown() override { CGM_EndJob(handle); }

  void beginJob() { ASSERT_EQ(CGM_BeginJob(handle, &job, stream, &mode), 1); }

  void beginPage() {
    if (!handle) {
      beginJob();
    }
    ASSERT_EQ(CGM_BeginPage(handle, &page, &paper), 1);
    ASSERT_EQ(CGM_InitGraphics(handle), 1);
  }

  // Ends page and job and reads the stream.
  pclxl::Stream finish() {
    EXPECT_EQ(CGM_EndPage(handle), 1);
    EXPECT_EQ(CGM_EndJob(handle), 1);
    return pclxl::read(memory->bytes());
  }

  // The stream's faults, less the one the writer's text output makes by
  // design: it downloads a font where a run first needs it, inside a page,
  // which the reader lists as out of place.
  static std::vector<std::string> faults(const pclxl::Stream& s) {
    std::vector<std::string> out;
    for (const std::string& e : s.errors) {
      static const char* kDownloads[] = {"BeginFontHeader", "ReadFontHeader", "EndFontHeader",
                                         "BeginChar",       "ReadChar",       "EndChar"};
      bool download = false;
      for (const char* op : kDownloads) {
        download = download || e.find(std::string(": ") + op + " inside page") != std::string::npos;
      }
      if (!download) {
        out.push_back(e);
      }
    }
    return out;
  }

  CgmGraphicsState& current() { return *CGM_CurrentState(handle); }

  int handles[2] = {};
  XLSettingsPrintMode mode;
  Papers papers;
  MediaTypes media;
  Tickets tickets;
  PrintJobRecord job;
  PagePaperRecord paper;
  CgmPageDefinition page;
  std::shared_ptr<XLMemoryStream> memory = std::make_shared<XLMemoryStream>();
  XLStreamRef stream = memory;
  CgmHandle handle;
};

}  // namespace cgmtest
