/*
 * Runs print jobs and their single writing steps over a memory stream and checks the decoded
 * operators, the exact bytes or the last error text. A whole job goes from device creation and
 * parameter setup through a start and an end for each page to the end of the job, and the device
 * carries the state between these calls. Other tests call one writer directly with a settings map,
 * without a device. The stream gathers everything written during a test, so it is cleared before a
 * new piece is compared. The failure tests also check how much was written before the refusal and
 * when the job ticket is released.
 */
#include "XLJobFixture.h"

#include "XLEncoders.h"

namespace {

using JobTest = XLJobFixture;

TEST_F(JobTest, WholeJobFrame) {
  createDevice();
  ASSERT_EQ(startPage(), 1);
  ASSERT_EQ(XL_TransEndPage(device), 1);
  // The second start must add a page without opening the job again: the counts below expect two
  // BeginPage operators but one BeginSession.
  ASSERT_EQ(startPage(), 1);
  ASSERT_EQ(XL_TransEndPage(device), 1);
  ASSERT_EQ(XL_TransEndJob(device, &job), 1);
  // The stream holds job commands and a header around the operators here, so it is read as a whole
  // job. Tests that write bare operators use the sink's ops instead.
  pclxl::Stream s = pclxl::read(sink.bytes());
  ASSERT_TRUE(s.ok()) << s.errors[0];
  // The start command goes out by its length, NUL included.
  EXPECT_EQ(s.jobCommands, std::string("@PJL START\0X\n", 13));
  EXPECT_EQ(s.trailer, "@PJL END\n");
  // The fixture sets no protocol level, so this also pins 3.0 as the default.
  EXPECT_EQ(s.header, XL_StreamHeader(3, 0));
  EXPECT_EQ(s.header.substr(0, 17), ") HP-PCL XL;3;0;C");
  EXPECT_EQ(s.header.back(), '\n');
  // The header's version is the driver's product version, the one the
  // modules and the About page show.
  EXPECT_NE(s.header.find(" ;Version 0.0.1.0\n"), std::string::npos);
  EXPECT_STREQ("0.0.1.0", TESNAV_PRODUCT_VERSION);
  EXPECT_EQ(s.count("BeginSession"), 1u);
  EXPECT_EQ(s.count("BeginPage"), 2u);
  // Class 3.0 adds neutral axis and halftone on every page.
  EXPECT_EQ(s.count("SetNeutralAxis"), 6u);
  // Three per page, one for each kind of object, times two pages.
  EXPECT_EQ(s.count("SetHalftoneMethod"), 6u);
  const pclxl::Operator* session = s.first("BeginSession");
  EXPECT_EQ(session->num("UnitsPerMeasure", 0), 600);
  const pclxl::Operator* page = s.first("BeginPage");
  // The names come in the order written. The fixture's plain media adds no MediaType.
  EXPECT_EQ(page->attributeNames(), (std::vector<std::string>{"MediaSize", "MediaSource", "Orientation"}));
  EXPECT_EQ(page->num("MediaSize"), 26);
  EXPECT_EQ(page->num("MediaSource"), 5);
  EXPECT_EQ(page->num("Orientation"), 0);
  EXPECT_EQ(s.first("EndPage")->num("PageCopies"), 1);
  // One release for the start command and one for the end command: they belong to the job, not to
  // its two pages.
  EXPECT_EQ(tickets.log.released, 2);
  // The end of the job must already have destroyed the ticket, since the device itself still
  // exists.
  EXPECT_EQ(tickets.log.destroyed, 1);
  EXPECT_EQ(sink.mem->flushCount(), 1u);
  // The job information record: paper DB, media DB, sixth value, fifth value.
  EXPECT_EQ(tickets.log.lastInfo[0], &papers);
  EXPECT_EQ(tickets.log.lastInfo[2], &handles[3]);
  EXPECT_NE(tickets.log.lastSettings.find("\"drivername\":\"Tesnav Driver\""), std::string::npos);
}

TEST_F(JobTest, PageBeginningExample) {
  createDevice();
  // Set after the device was created and initialised, so the start of the page has to read the
  // level from the settings itself.
  mode.set(u"pclxlprotocollevel", u"21");
  ASSERT_EQ(startPage(), 1);
  const Bytes& b = sink.bytes();
  std::string all(b.begin(), b.end());
  EXPECT_NE(all.find(") HP-PCL XL;2;1;Comment "), std::string::npos);
  // Three attributes of four bytes and the operator 43 make 13 bytes: 1A is the fake's paper code
  // 26, 05 the source for tray2 and 00 portrait. Being the last bytes, they also show that nothing
  // follows BeginPage in class 2.1 when the offset is zero.
  EXPECT_EQ(hexOf(Bytes(b.end() - 13, b.end())), "C0 1A F8 25 C0 05 F8 26 C0 00 F8 28 43");
  EXPECT_EQ(device->quality->protocolClass, uint32_t(kClass21));
}

// Level 31 has no class of its own here and is expected to become 3.0; the other four levels map
// one to one.
TEST_F(JobTest, ProtocolClassTable) {
  const struct {
    const char16_t* value;
    uint32_t protocol;
  } rows[] = {{u"10", kClass10}, {u"20", kClass20}, {u"21", kClass21}, {u"30", kClass30}, {u"31", kClass30}};
  for (const auto& row : rows) {
    mode.set(u"pclxlprotocollevel", row.value);
    PrintQuality q;
    ASSERT_EQ(XLPQ_GetProtocolClass(&mode, &q), 1);
    EXPECT_EQ(q.protocolClass, row.protocol);
  }
}

// Each case lays its settings over the fixture's and calls the page writer directly, so the stream
// begins with the page's attributes, with no header or session before them.
TEST_F(JobTest, PageAttributes) {
  struct Case {
    const char* name;
    std::map<std::u16string, std::u16string> settings;
    const char16_t* paper;
    uint32_t w, h;
    // For a4 the page's size decides: 100 by 100 gives landscape although this value is 1. The
    // custom paper case is upright, 1 by 2, and still gives landscape with a 2 here. The rotated
    // setting turns the portrait value 0 into 2.
    int orientation;
    std::vector<std::string> attrs;
    // The unlisted tray case expects 0 although the attribute is left out, which relies on num
    // giving 0 for an absent attribute; the name list above tells absent from zero.
    double mediaSource;
    double orientationValue;
  } cases[] = {
      {"square is landscape", {}, u"a4", 100, 100, 1, {"MediaSize", "MediaSource", "Orientation"}, 5, 1},
      {"rotated", {{u"rotated", u"on"}}, u"a4", 100, 200, 1, {"MediaSize", "MediaSource", "Orientation"}, 5, 2},
      {"tray7",
       {{u"standardpages_inputtray", u"tray7"}},
       u"a4",
       1,
       2,
       1,
       {"MediaSize", "MediaSource", "Orientation"},
       17,
       0},
      {"one sheet bypass",
       {{u"standardpages_inputtray", u"onesheetbypass"}},
       u"a4",
       1,
       2,
       1,
       {"MediaSize", "MediaSource", "Orientation"},
       17,
       0},
      {"front bypass",
       {{u"standardpages_inputtray", u"frontbypasstray"}},
       u"a4",
       1,
       2,
       1,
       {"MediaSize", "MediaSource", "Orientation"},
       2,
       0},
      {"unlisted tray", {{u"standardpages_inputtray", u"tray9"}}, u"a4", 1, 2, 1, {"MediaSize", "Orientation"}, 0, 0},
      {"custom landscape",
       {},
       u"custompapersize",
       1,
       2,
       2,
       {"CustomMediaSize", "CustomMediaSizeUnits", "MediaSource", "Orientation"},
       5,
       1},
      {"media type",
       {{u"standardpages_mediatype", u"thick"}},
       u"a4",
       1,
       2,
       1,
       {"MediaSize", "MediaSource", "MediaType", "Orientation"},
       5,
       0},
      {"unknown media type",
       {{u"standardpages_mediatype", u"nosuch"}},
       u"a4",
       1,
       2,
       1,
       {"MediaSize", "MediaSource", "Orientation"},
       5,
       0},
      {"slip sheet",
       {{u"slipsheet", u"on"}, {u"transparency_inputtray", u"tray1"}, {u"transparency_mediatype", u"recycled"}},
       u"a4",
       1,
       2,
       1,
       {"MediaSize", "MediaSource", "MediaType", "Orientation"},
       4,
       0},
      {"lead chapter",
       {{u"chapterpages", u"on"}, {u"chapterpages_printmode_bypage", u"leadchapterpage"}},
       u"a4",
       1,
       2,
       1,
       {"MediaSize", "MediaSource", "ChapterMode", "Orientation"},
       5,
       0},
      {"leave blank",
       {{u"chapterpages", u"on"},
        {u"chapterpages_printmode_bypage", u"leaveblank"},
        {u"chapterpages_inputtray", u"tray3"}},
       u"a4",
       1,
       2,
       1,
       {"MediaSize", "MediaSource", "ChapterMode", "ChapterTray", "Orientation"},
       5,
       0},
  };
  for (const Case& c : cases) {
    // A copy, so one case's settings do not reach the next.
    XLSettingsPrintMode m = mode;
    for (const auto& kv : c.settings) {
      m.set(kv.first, kv.second);
    }
    PagePaperRecord p;
    p.paperName = c.paper;
    p.orientation = c.orientation;
    // Filled in for every case, but the name lists allow a custom size just for custompapersize.
    p.customWidth = 2100;
    p.customLength = 2970;
    sink.clear();
    ASSERT_EQ(XL_TransBeginPage(sink.s, &m, &job, c.w, c.h, &p), 1) << c.name;
    pclxl::Stream s = sink.ops();
    ASSERT_TRUE(s.ok()) << c.name;
    const pclxl::Operator* page = s.first("BeginPage");
    EXPECT_EQ(page->attributeNames(), c.attrs) << c.name;
    EXPECT_EQ(page->num("MediaSource"), c.mediaSource) << c.name;
    EXPECT_EQ(page->num("Orientation"), c.orientationValue) << c.name;
    if (page->has("CustomMediaSize")) {
      // 2100 is 0834 hex and 2970 is 0B9A, each written low byte first. Seven bytes in hex with
      // six spaces make the 20 characters compared.
      EXPECT_EQ(sink.hex().substr(0, 20), "D1 34 08 9A 0B F8 2F");
    }
    if (page->has("MediaType")) {
      std::string type = page->attr("MediaType")->value.text();
      // The accented letter must arrive as the single byte E9, not as the two bytes of UTF-8.
      EXPECT_TRUE(type == "Thick" || type == "Recycl\xE9") << c.name;
    }
    if (page->has("ChapterTray")) {
      EXPECT_EQ(page->num("ChapterMode"), 2);
      // The chapter tray tray3 gives 7 here, while MediaSource stays at 5, the source of the
      // standard pages' tray2.
      EXPECT_EQ(page->num("ChapterTray"), 7);
    }
  }
  PagePaperRecord unknown;
  unknown.paperName = u"nosuch";
  sink.clear();
  // Both refusals must come before the first write, so that no attributes are left in the stream
  // without their operator.
  EXPECT_EQ(XL_TransBeginPage(sink.s, &mode, &job, 1, 2, &unknown), 0);
  EXPECT_EQ(XL_TransBeginPage(sink.s, &mode, &job, 1, 2, nullptr), 0);
  EXPECT_TRUE(sink.bytes().empty());
}

// With collation on and the application's choice respected, dmCollate 0 puts the 3 copies on the
// page and dmCollate 1 gives 1. Without settings the count is 1. 70000 is capped at 65535, the
// most 16 bits hold, and "3x" is refused rather than read as 3.
TEST_F(JobTest, PageCopies) {
  struct Case {
    std::map<std::u16string, std::u16string> settings;
    int result;
    double copies;
  } cases[] = {
      {{}, 1, 1},
      {{{u"enablecollate", u"on"}, {u"ignoreapplicationcollate", u"off"}, {u"dmCollate", u"0"}, {u"copies", u"3"}},
       1,
       3},
      {{{u"enablecollate", u"on"}, {u"ignoreapplicationcollate", u"off"}, {u"dmCollate", u"1"}, {u"copies", u"3"}},
       1,
       1},
      {{{u"enablecollate", u"off"}, {u"copies", u"5"}}, 1, 5},
      {{{u"enablecollate", u"off"}, {u"copies", u"70000"}}, 1, 65535},
      {{{u"enablecollate", u"off"}, {u"copies", u"3x"}}, 0, 0},
  };
  for (const Case& c : cases) {
    // Built from the case alone, without the fixture's settings, so the first case really has
    // none.
    XLSettingsPrintMode m(c.settings);
    sink.clear();
    ASSERT_EQ(XL_TransEndPageBody(sink.s, &m), c.result);
    if (c.result) {
      pclxl::Stream s = sink.ops();
      ASSERT_TRUE(s.ok());
      EXPECT_EQ(s.first("EndPage")->num("PageCopies"), c.copies);
    } else {
      EXPECT_TRUE(sink.bytes().empty());
    }
  }
}

TEST_F(JobTest, NeutralAxisHalftoneAndQuality) {
  // Without gray reproduction settings every object gets neutral axis 1.
  ASSERT_EQ(XL_TransSetNueTralGrays(sink.s, &mode), 1);
  // Three groups of five bytes, each a value, the object kind (1E, 1F or 20) and the operator 7E.
  EXPECT_EQ(sink.hex(), "C0 01 F8 1E 7E C0 01 F8 1F 7E C0 01 F8 20 7E");
  sink.clear();
  XLSettingsPrintMode m = mode;
  m.set(u"coloroption", u"manual");
  m.set(u"grayreproduction", u"kblack");
  m.set(u"photo_dithering", u"photographic");
  m.set(u"text_colorprofile", u"text");
  m.set(u"graphics_colorprofile", u"presentation");
  m.set(u"photo_colorprofile", u"photographic");
  ASSERT_EQ(XL_TransSetNueTralGrays(sink.s, &m), 1);
  // The kblack setting turns the first two object kinds to 0 and leaves the third at 1.
  EXPECT_EQ(sink.hex(), "C0 00 F8 1E 7E C0 00 F8 1F 7E C0 01 F8 20 7E");
  sink.clear();
  ASSERT_EQ(XL_TransSetHalftoneMethod(sink.s, &m), 1);
  // Photo dithering is the one dithering set, and it reaches the third group alone, as 2; the
  // other two fall back to 0.
  EXPECT_EQ(sink.hex(), "C0 00 F8 1E 6D C0 00 F8 1F 6D C0 02 F8 20 6D");
  PrintQuality q;
  ASSERT_EQ(XL_GetQualityParams(&m, &q), 1);
  EXPECT_EQ(q.monochrome, 0);
  // The text profile gives 103, presentation 101 and photographic 102. The graphics setting lands
  // in vectorTreatment and the photo setting in rasterTreatment.
  EXPECT_EQ(q.textTreatment, 103);
  EXPECT_EQ(q.vectorTreatment, 101);
  EXPECT_EQ(q.rasterTreatment, 102);
  EXPECT_EQ(q.matchingMode, 2);
  EXPECT_EQ(q.matchingLevel, 1);
  m.set(u"coloroption", u"useicm");
  m.set(u"colorbw", u"blackandwhite");
  // The same record is filled again, so the call must overwrite the values left from above:
  // matching goes from mode 2, level 1 to mode 1, level 3.
  ASSERT_EQ(XL_GetQualityParams(&m, &q), 1);
  EXPECT_EQ(q.monochrome, 1);
  EXPECT_EQ(q.matchingMode, 1);
  EXPECT_EQ(q.matchingLevel, 3);
}

// Answers like the real settings except for two groups: ColorMatching gets the unlisted code 999
// in its sixth entry, and Dither is reported as failed.
struct UnknownMatching : XLSettingsPrintMode {
  bool getGroup(const std::string& group, std::vector<int32_t>& e) const override {
    // The base has to run first, since it fills the entries changed below; writing e[5] needs at
    // least six of them.
    bool ok = XLSettingsPrintMode::getGroup(group, e);
    if (group == "ColorMatching") {
      e[5] = 999;
    }
    return ok && group != "Dither";
  }
};

TEST_F(JobTest, UnknownGroupCodesFail) {
  UnknownMatching m;
  PrintQuality q;
  EXPECT_EQ(XL_GetQualityParams(&m, &q), 0);
  EXPECT_EQ(XL_TransSetHalftoneMethod(sink.s, &m), 0);
  EXPECT_TRUE(sink.bytes().empty());
}

TEST_F(JobTest, OpeningAndOffsets) {
  // 65536 is one more than 16 bits hold, so it is refused before anything is written; 65535 just
  // fits.
  EXPECT_EQ(XL_TransBeginJob(sink.s, XLJobParams{0, 0, 65536, 600}), 0);
  EXPECT_TRUE(sink.bytes().empty());
  EXPECT_EQ(XL_TransBeginJob(sink.s, XLJobParams{0, 0, 65535, 600}), 1);
  // The two 16-bit values come low byte first: 65535 as FF FF and 600, which is 0258 hex, as 58
  // 02.
  EXPECT_EQ(sink.hex(), "D1 FF FF 58 02 F8 89 C0 00 F8 86 C0 03 F8 8F 41 C0 01 F8 82 C0 00 F8 88 48");
  sink.clear();
  // A zero offset succeeds without writing, as the origin does not move.
  EXPECT_EQ(XL_TransPageOffset(sink.s, 0, 0), 1);
  EXPECT_TRUE(sink.bytes().empty());
  EXPECT_EQ(XL_TransPageOffset(sink.s, 10, 20), 1);
  EXPECT_EQ(sink.hex(), "D1 0A 00 14 00 F8 2A 75");
}

struct FailureCase {
  const char* name;
  // Changes the fixture before the device is made; createDevice must still succeed, so the failure
  // has to show at the start of the page.
  std::function<void(XLJobFixture&)> arrange;
  const char* error;
  // True for steps that fail before the first byte; later steps leave behind what the earlier ones
  // wrote.
  bool wroteNothing;
};

class JobFailures : public XLJobFixture {
 public:
  // Test declares this as pure virtual, so an empty body is needed to make fixture objects by
  // hand.
  void TestBody() override {}
};

TEST(JobFailureReporting, EachStepNamesItsFailure) {
  // The rows follow the steps of a first page: ticket, job command, header, job opening, page,
  // offset. The header row lets one write through, so the start command goes out and the next
  // write fails.
  const FailureCase cases[] = {
      {"no driver name", [](XLJobFixture& f) { f.mode.set(u"drivername", u""); }, "Bad Allocation : JobTicketWrapper.",
       true},
      {"no folder", [](XLJobFixture& f) { f.mode.erase(u"printericonlocaldirpath"); },
       "Bad Allocation : JobTicketWrapper.", true},
      {"generator fails", [](XLJobFixture& f) { f.tickets.lengthOverride = -1; }, "XL_TransPJL() failed.", true},
      {"settings fail", [](XLJobFixture& f) { f.mode.failAll(true); }, "XL_TransPJL() failed.", true},
      {"header write", [](XLJobFixture& f) { f.sink.mem->failAfterWrites(1); }, "XL_TransProtocol() failed.", false},
      {"resolution", [](XLJobFixture& f) { f.mode.set(u"resolution", u"70000"); }, "XL_TransBeginJob failed.", false},
      {"unknown paper", [](XLJobFixture& f) { f.paper.paperName = u"nosuch"; }, "XL_TransBeginPage failed", false},
      {"offset", [](XLJobFixture& f) { f.mode.set(u"pclxlprotocollevel", u"20"); }, "XL_TransPageOffset failed", false},
  };
  for (const FailureCase& c : cases) {
    JobFailures f;
    // gtest runs SetUp and TearDown just for the test objects it makes itself, so each case calls
    // them for its own fixture.
    f.SetUp();
    c.arrange(f);
    f.createDevice();
    // The offset is an argument of startPage and not a setting, so the case is picked by name;
    // 70000 does not fit in 16 bits.
    int32_t offset = std::string(c.name) == "offset" ? 70000 : 0;
    int result = f.startPage(offset, 0);
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_EQ(XL_LastJobError(), c.error) << c.name;
    EXPECT_EQ(f.sink.bytes().empty(), c.wroteNothing) << c.name;
    // The job's beginning is written again by the next attempt.
    EXPECT_TRUE(f.device->firstPage || std::string(c.error).find("Page") != std::string::npos ||
                std::string(c.error).find("Offset") != std::string::npos)
        << c.name;
    f.TearDown();
    // TearDown destroys the device but leaves the pointer set.
    f.device = nullptr;
  }
}

TEST_F(JobTest, EndOfJobAndPassthroughFailures) {
  createDevice();
  ASSERT_EQ(startPage(), 1);
  ASSERT_EQ(XL_TransEndPage(device), 1);
  // A flush that cannot deliver the tail fails the job's end; the client
  // is then finalized when the device goes.
  sink.mem->failFlush(true);
  EXPECT_EQ(XL_TransEndJob(device, &job), 0);
  EXPECT_EQ(XL_LastJobError(), "XL_TransEndJob failed.");
  // A failed end keeps the ticket alive, so destroying the device has to release it.
  EXPECT_EQ(tickets.log.destroyed, 0);
  XL_DestroyDevice(device);
  device = nullptr;
  EXPECT_EQ(tickets.log.destroyed, 1);

  createDevice();
  const char bytes[] = "raw";
  // A length of 0 is refused even with valid data. The later call passes 3, the characters without
  // their closing NUL.
  EXPECT_EQ(XL_TransPassthrough(device, 0, bytes), 0);
  EXPECT_EQ(XL_TransPassthrough(device, 0, nullptr), 0);
  EXPECT_EQ(XL_LastJobError(), "XL_TransPassthrough() failed.");
  EXPECT_EQ(XL_TransPassthrough(device, 3, bytes), 1);
  EXPECT_EQ(XL_TransEndPage(nullptr), 0);
  EXPECT_EQ(XL_LastJobError(), "arg is NULL.");
  XLDevice* other = nullptr;
  EXPECT_EQ(XL_CreateDevice(&other, nullptr, &mode), 0);
  XLSettingsPrintMode noResolution;
  XLDevice* third = nullptr;
  // Creation does not need a resolution; the setup of the job's parameters does, and fails without
  // it.
  ASSERT_EQ(XL_CreateDevice(&third, sink.s, &noResolution), 1);
  EXPECT_EQ(XL_InitJobParams(third), 0);
  EXPECT_EQ(XL_LastJobError(), "XL_GetJobParams() : DeviceTag don't exist.");
  // A failed setup must not leave the device marked as ready to write the job's beginning.
  EXPECT_FALSE(third->firstPage);
  // TearDown knows just the fixture's own device, so this one is destroyed here.
  XL_DestroyDevice(third);
}

TEST_F(JobTest, JobCommandEdgeCases) {
  // Declared before the ticket so that it is destroyed after it, as the ticket's destructor counts
  // into it.
  FakeTicketLog log;
  FakeJobTicket ticket(&log);
  ticket.lengthOverride = -2;  // the generator cannot be reached: no command
  EXPECT_EQ(XL_TransPJL(sink.s, &mode, &ticket, &job, 0, 0), 1);
  EXPECT_TRUE(sink.bytes().empty());
  ticket.lengthOverride = 0;
  ticket.start.clear();  // a command of length 0 is refused by the stream
  EXPECT_EQ(XL_TransPJL(sink.s, &mode, &ticket, &job, 0, 0), 0);
  // The empty command was still handed out and must be given back although writing it failed. The
  // first call got none, so the count is 1.
  EXPECT_EQ(log.released, 1);
  // A missing ticket is an error, unlike a ticket that has no command to give.
  EXPECT_EQ(XL_TransPJL(sink.s, &mode, nullptr, &job, 0, 0), 0);
}

}  // namespace
