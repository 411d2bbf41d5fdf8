// Fakes of the job's neighbours (paper and media databases, job ticket
// generator) and a fixture that runs the device over a memory stream.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "XLJob.h"
#include "XLSettingsPrintMode.h"
#include "XLTestUtil.h"

// A name outside the map is refused and the caller's code stays untouched, which is how a test
// makes a paper unknown. Names match exactly, so "A4" would not be found.
struct FakePaperDB : XLPaperDB {
  std::map<std::u16string, int32_t> codes{{u"a4", 26}, {u"letter", 2}, {u"custompapersize", 101}};
  bool getPdlCode(const std::u16string& paper, int32_t& code) const override {
    auto it = codes.find(paper);
    if (it == codes.end()) {
      return false;
    }
    code = it->second;
    return true;
  }
};

// The tests expect no MediaType attribute for plain, whose command is only a placeholder word in
// angle brackets. The accented letter of the last entry exercises the conversion to single bytes.
struct FakeMediaTypeDB : XLMediaTypeDB {
  std::map<std::u16string, std::u16string> commands{
      {u"plain", u"<empty>"}, {u"thick", u"Thick"}, {u"recycled", u"Recycl\u00e9"}};
  bool getPdlCommand(const std::u16string& name, std::u16string& command) const override {
    auto it = commands.find(name);
    if (it == commands.end()) {
      return false;
    }
    command = it->second;
    return true;
  }
};

// A scripted job ticket generator: fixed commands, or none, or -1.
struct FakeTicketLog {
  // The counts live outside the ticket because tests read them after the ticket is gone.
  int created = 0;
  int destroyed = 0;
  int released = 0;
  std::string lastSettings;
  void* lastInfo[4] = {};
};

struct FakeJobTicket : XLJobTicket {
  // Borrowed: the log must outlive the ticket, whose destructor still writes to it.
  FakeTicketLog* log;
  // The length is given because the text has a NUL inside: 10 characters, the NUL, X and the
  // newline make 13. Without it the string would stop at 10.
  std::string start = std::string("@PJL START\0X\n", 13);
  std::string end = "@PJL END\n";
  int32_t lengthOverride = 0;  // -1: generator failure; -2: no command
  explicit FakeJobTicket(FakeTicketLog* l) : log(l) { ++log->created; }
  ~FakeJobTicket() override { ++log->destroyed; }
  const uint8_t* createCommand(int event, const std::string& settings, void* const info[4], int32_t& length) override {
    log->lastSettings = settings;
    for (int i = 0; i < 4; ++i) {
      log->lastInfo[i] = info[i];
    }
    if (lengthOverride == -1) {
      length = -1;
      return nullptr;
    }
    if (lengthOverride == -2) {
      // Unlike the -1 case, length keeps whatever the caller put there.
      return nullptr;
    }
    const std::string& text = event == 0 ? start : end;
    length = int32_t(text.size());
    // Points into a member string, so it holds while the ticket lives and that string is
    // unchanged. Releasing therefore frees nothing and is merely counted.
    return reinterpret_cast<const uint8_t*>(text.data());
  }
  void releaseCommand(const uint8_t*) override { ++log->released; }
};

struct FakeTicketFactory : XLJobTicketFactory {
  FakeTicketLog log;
  int32_t lengthOverride = 0;
  std::unique_ptr<XLJobTicket> create(void*, void*, const std::u16string&, const std::u16string&) override {
    auto ticket = std::make_unique<FakeJobTicket>(&log);
    // Copied once, so a test must set the factory's value before the ticket is made.
    ticket->lengthOverride = lengthOverride;
    return ticket;
  }
};

class XLJobFixture : public ::testing::Test {
 public:
  void SetUp() override {
    mode.set(u"resolution", u"600");
    mode.set(u"drivername", u"Tesnav Driver");
    mode.set(u"printericonlocaldirpath", u"C:\\icons");
    mode.set(u"colorbw", u"color");
    mode.set(u"standardpages_inputtray", u"tray2");
    mode.set(u"standardpages_mediatype", u"plain");
    // The four handles are just distinct addresses, so a test can tell which one arrived where.
    job.handleA = &handles[0];
    job.handleB = &handles[1];
    job.paperDB = &papers;
    job.mediaTypeDB = &media;
    job.value5 = &handles[2];
    job.value6 = &handles[3];
    job.jobTickets = &tickets;
    paper.paperName = u"a4";
  }

  // A test that destroys the device itself must set the pointer to null, or it would be destroyed
  // twice here.
  void TearDown() override {
    if (device) {
      XL_DestroyDevice(device);
    }
  }

  XLDevice* createDevice() {
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_EQ(XL_CreateDevice(&device, sink.s, &mode), 1);
    EXPECT_EQ(XL_InitJobParams(device), 1);
    return device;
  }

  // A portrait A4 page at 600 dpi.
  int startPage(int32_t ox = 0, int32_t oy = 0) { return XL_StartJob(&job, device, 4960, 7016, ox, oy, &paper); }

  int handles[4] = {};
  Sink sink;
  XLSettingsPrintMode mode;
  FakePaperDB papers;
  FakeMediaTypeDB media;
  FakeTicketFactory tickets;
  PrintJobRecord job;
  PagePaperRecord paper;
  XLDevice* device = nullptr;
};
