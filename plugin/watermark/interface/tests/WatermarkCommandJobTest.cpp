// The watermark as a printer command: function 20 with type 2 on a fresh
// instance, then the size (24) and the bytes (25) of event 4, the command
// made by the driver archive's script from the host's current values.
// No module of this system asks for it (the graphics module makes the
// drawing job, type 1); these tests play the outside host that would.
#include <vector>

#include "FakeCapsDB.h"
#include "MetaDataIF.h"
#include "TdApi.h"
#include "WatermarkCommandJob.h"
#include "WatermarkPluginFixture.h"

namespace {

// Plays the host that wants the watermark as a printer command. A stub meta data object hands out
// one fake settings database for whatever id is asked and null for everything else, and the event
// record carries it into the plug-in. Two tests make a type 2 job through the function table, ask
// for the size and then fetch exactly that many bytes; the order matters, because the size query
// is what runs the script. The last test works on the job class directly to see what a script that
// cannot be loaded leaves behind.
class CommandMetaData : public MetaDataIF {
 public:
  CapsDBIF* getCapsDB(int32_t) override { return &caps; }
  LangDB* getLangDB(int32_t) override { return nullptr; }
  PaperDB* getPaperDB() override { return nullptr; }
  DeviceDBIF* getDeviceDB() override { return nullptr; }
  HelpDB* getHelpDB() override { return nullptr; }
  MediaTypeDB* getMediaTypeDB() override { return nullptr; }
  PluginIF* getPluginFolder(int32_t) override { return nullptr; }
  FakeCapsDB caps;
};

// The base TearDown releases the plug-in instance before these members are destroyed, so the meta
// data and the record outlive the instance that was handed them.
class WatermarkCommandTest : public WatermarkPluginTest {
 protected:
  // The base SetUp comes first because it loads the module and fills the function map the helpers
  // below look into.
  void SetUp() override {
    WatermarkPluginTest::SetUp();
    // The quotes inside the text are deliberate: the command puts the text between quotes of its
    // own, and the expected line has Draft A without the inner ones.
    const std::pair<const char16_t*, const char16_t*> values[] = {{u"wmk_print", u"on"},
                                                                  {u"wmk_text", u"Draft \"A\""},
                                                                  {u"wmk_renderfont", u"Liberation Sans"},
                                                                  {u"wmk_renderfontstyle", u"wmk_fontstyle_bold"},
                                                                  {u"wmk_fontsize", u"72"},
                                                                  {u"wmk_angle", u"-45"},
                                                                  {u"wmk_color", u"wmk_color_red"},
                                                                  {u"wmk_density", u"50"},
                                                                  {u"wmk_positionx_inch", u"100"},
                                                                  {u"wmk_positiony_inch", u"-25"},
                                                                  {u"wmk_opaque", u"off"},
                                                                  {u"wmk_firstpageonly", u"on"}};
    for (const auto& v : values) meta.caps.setValue(v.first, v.second);
  }
  // The size starts at 12345, a value no command here has, so a query that leaves the output alone
  // can be told from one that answers 0 or 1.
  uint32_t querySize(uint32_t event = 4) {
    uint32_t size = 12345;
    fn<pluginfn::JobDataSize>(pluginfn::kJobDataSize)(instance_, event, nullptr, &record, &size);
    return size;
  }
  // The length is passed separately from the buffer so that a test can claim a size other than the
  // one reported.
  void copy(std::vector<BYTE>& buffer, uint32_t length) {
    fn<pluginfn::JobEvent>(pluginfn::kJobEvent)(instance_, 4, nullptr, &record, length, buffer.data());
  }

  CommandMetaData meta;
  PluginEventRecord record{&meta, nullptr};
};

TEST_F(WatermarkCommandTest, TheCommandIsFetchedOnceThroughSizeAndCopy) {
  create();
  fn<pluginfn::CreateJobObject>(pluginfn::kCreateJobObject)(instance_, 2, nullptr, nullptr);
  EXPECT_EQ(querySize(5), 12345u);  // only event 4 runs the script
  // Style and colour lose their setting prefix and are put in capitals: wmk_fontstyle_bold becomes
  // BOLD and wmk_color_red becomes RED. The numbers go through as they stand, signs included, so
  // -45 stays -45.
  const std::string command =
      "@PJL SET WATERMARK=ON\r\n@PJL SET WATERMARKTEXT=\"Draft A\"\r\n"
      "@PJL SET WATERMARKFONT=\"Liberation Sans\"\r\n@PJL SET WATERMARKSTYLE=BOLD\r\n"
      "@PJL SET WATERMARKSIZE=72\r\n@PJL SET WATERMARKANGLE=-45\r\n@PJL SET WATERMARKCOLOR=RED\r\n"
      "@PJL SET WATERMARKDENSITY=50\r\n@PJL SET WATERMARKOFFSETX=100\r\n@PJL SET WATERMARKOFFSETY=-25\r\n"
      "@PJL SET WATERMARKOPAQUE=OFF\r\n@PJL SET WATERMARKFIRSTPAGEONLY=ON\r\n";
  const uint32_t size = querySize();
  // The reported size counts two bytes beyond the text, and the copy below shows that both are
  // zero.
  ASSERT_EQ(size, command.size() + 2);

  std::vector<BYTE> buffer(size, 0xEE);
  // The buffer is filled with 0xEE so that any byte written shows. The refused call must also
  // leave the command waiting, or the next copy with the right length would find nothing.
  copy(buffer, size - 1);  // not the reported size: nothing copied, bytes kept
  EXPECT_EQ(buffer, std::vector<BYTE>(size, 0xEE));
  copy(buffer, size);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), command + std::string(2, '\0'));
  std::vector<BYTE> again(size, 0xEE);
  copy(again, size);  // once per size query
  EXPECT_EQ(again, std::vector<BYTE>(size, 0xEE));
  EXPECT_EQ(querySize(), size);  // a new query runs the script again
}

TEST_F(WatermarkCommandTest, NoWatermarkMeansSizeOneAndNothingCopied) {
  // Set before the query, since the script reads the host's values at the time it runs. Size 1
  // then means there is no command, and a copy of that one byte still writes nothing.
  meta.caps.setValue(u"wmk_print", u"off");
  create();
  fn<pluginfn::CreateJobObject>(pluginfn::kCreateJobObject)(instance_, 2, nullptr, nullptr);
  EXPECT_EQ(querySize(), 1u);
  std::vector<BYTE> buffer(1, 0xEE);
  copy(buffer, 1);
  EXPECT_EQ(buffer[0], 0xEE);
}

// The job is made without a plug-in instance, so instance_ stays null and TearDown has none to
// release. The job and its script host are locals, gone before TearDown frees the module.
TEST_F(WatermarkCommandTest, AMissingScriptGivesSizeOneAndTheHostIsMadeOnce) {
  auto job = WatermarkCommandJob::create(&lock_, module_, printer_.get());
  ASSERT_NE(job, nullptr);
  // Without meta data no script host is made at all; with it the host is made first and stays even
  // though loading the script then fails.
  EXPECT_FALSE(job->openScript(nullptr, u"script/lua", u"nosuch.lua"));
  EXPECT_EQ(job->scriptHost(), nullptr);
  EXPECT_FALSE(job->openScript(&meta, u"script/lua", u"nosuch.lua"));
  auto host = job->scriptHost();
  ASSERT_NE(host, nullptr);  // kept after the failed load
  // Asked twice, because a query after a failed load must neither change its answer nor replace
  // the host, which is compared by pointer below.
  for (int i = 0; i < 2; ++i) {
    uint32_t size = 0;
    job->queryDataSize(nullptr, 4, nullptr, &record, &size);
    EXPECT_EQ(size, 1u);
  }
  EXPECT_EQ(job->scriptHost(), host);
  // The length itself is 0 here, while the size query above reports the same state as 1.
  EXPECT_EQ(job->commandLength(nullptr, &record), 0u);
}

}  // namespace
