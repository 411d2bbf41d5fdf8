/*
 * Checks DeviceSettingImpl as the link between a print job, its drawing surface and the pop-up
 * client that supplies user data. Surfaces go in through setSurface and come back as band values,
 * events produce JSON texts, and the pop-up client is created on demand by a replaceable maker.
 * FakePonda plays that client and records which item it was asked about.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DeviceSetting.h"
#include "MetadataFixture.h"
#include "PackedBlob.h"
#include "Ponda.h"
#include "Printer.h"

namespace {

using metadatatest::ArchiveTest;

class FakePonda : public PrivateInfomationGRInterface {
 public:
  // The answer getCodeData returns. It must be in the packed form the real client uses, a length
  // prefix followed by compressed JSON.
  std::vector<BYTE> code;
  bool allow = false;
  std::u16string askedItem;
  bool getCodeData(const std::u16string& item, std::vector<BYTE>& data) override {
    askedItem = item;
    data = code;
    return true;
  }
  bool getCodeValue(const std::u16string&, const std::u16string&, std::u16string&) override { return false; }
  bool getPopupResult(const std::u16string& item, uintptr_t, uintptr_t) override {
    askedItem = item;
    return allow;
  }
};

class DeviceSettingTest : public ArchiveTest {
 protected:
  void SetUp() override {
    // The base fixture runs first, since the module and the "Metadata Printer" must exist before
    // the handle is opened.
    ArchiveTest::SetUp();
    printerObject = std::make_shared<Printer>(PrinterHandle::create(u"Metadata Printer", 0), 0);
    setting = std::make_unique<DeviceSettingImpl>(module, nullptr, printerObject, nullptr, nullptr);
  }
  std::shared_ptr<Printer> printerObject;
  std::unique_ptr<DeviceSettingImpl> setting;
};

TEST_F(DeviceSettingTest, Banding) {
  struct Case {
    uint32_t width, height, bits, bandHeight, bandCount;
  } cases[] = {
      {1000, 1000, 24, 1000, 1},
      {4960, 7016, 24, 352, 20},
      {4960, 7016, 1, 7016, 1},
      {3000000, 2, 24, 1, 2},  // a row wider than the band buffer: bands of one row
  };
  for (const Case& c : cases) {
    // Each case needs its own object, because a setting keeps the first surface it is given and
    // ignores later ones.
    DeviceSettingImpl s(module, nullptr, printerObject, nullptr, nullptr);
    auto surface = std::make_shared<DeviceSurface>();
    surface->pageWidth = c.width;
    surface->pageHeight = c.height;
    surface->bitsPerPixel = c.bits;
    s.setSurface(surface);
    EXPECT_EQ(1u, s.getSurfaceValue(u"bandnum"));  // before banding
    EXPECT_TRUE(s.computeBanding());
    EXPECT_EQ(c.width, s.getSurfaceValue(u"bandsize_x"));
    EXPECT_EQ(c.bandHeight, s.getSurfaceValue(u"bandsize_y")) << c.width;
    EXPECT_EQ(c.bandCount, s.getSurfaceValue(u"bandnum")) << c.width;
    EXPECT_EQ(c.height, s.getSurfaceValue(u"pagesize_y"));
    EXPECT_EQ(0u, s.getSurfaceValue(u"NODRAW_OBJECT"));
    EXPECT_EQ(c.bits, s.getBitsPerPixel());
  }
  auto first = std::make_shared<DeviceSurface>();
  first->pageWidth = 10;
  setting->setSurface(first);
  setting->setSurface(std::make_shared<DeviceSurface>());
  EXPECT_EQ(10u, setting->getSurfaceValue(u"pagesize_x"));  // the first one stays
}

TEST_F(DeviceSettingTest, EventsAndTheirTexts) {
  std::string text = "old";
  // Event 2 yields an object without members and replaces the old text. Event 3 returns false and
  // still clears the text, so no stale content is left for the caller.
  EXPECT_TRUE(setting->dispatchEvent(2, text, 0));
  EXPECT_EQ("{  }", text);
  EXPECT_FALSE(setting->dispatchEvent(3, text, 1));
  EXPECT_EQ("", text);

  // event 0: job values and the pop-up code data under the job key
  auto ponda = std::make_shared<FakePonda>();
  std::vector<uint8_t> packed;
  const std::string code = R"J({"usercode":"1234"})J";
  // The code data is unpacked before its members are merged into the event text, so the plain JSON
  // has to be packed here.
  ASSERT_TRUE(CompressWithLengthPrefix(code.data(), code.size(), &packed));
  ponda->code.assign(packed.begin(), packed.end());
  setting->setPondaMaker(
      [&](HMODULE, CriticalSection*, PrinterHandle*, const std::u16string&, const std::u16string&) { return ponda; });
  setting->createJobInfo(u"Report \"Q3\"", 7);
  ASSERT_TRUE(setting->dispatchEvent(0, text, 0));
  EXPECT_NE(std::string::npos, text.find(R"J("jobname":"Report \"Q3\"")J")) << text;
  // The print job id is still "0" although 7 was passed to createJobInfo, and the code data is
  // asked for under that same "0".
  EXPECT_NE(std::string::npos, text.find(R"J("printjobid":"0")J")) << text;
  EXPECT_NE(std::string::npos, text.find(R"J("usercode":"1234")J")) << text;
  EXPECT_EQ(u"0", ponda->askedItem);
}

TEST_F(DeviceSettingTest, PopupResult) {
  // no pop-up client: the job prints, and the client is tried again next time
  int attempts = 0;
  // Returning null stands for a missing client. The counter shows that this failure is not
  // remembered: each of the two calls below runs the maker again.
  setting->setPondaMaker([&](HMODULE, CriticalSection*, PrinterHandle*, const std::u16string&,
                             const std::u16string&) -> std::shared_ptr<PrivateInfomationGRInterface> {
    ++attempts;
    return nullptr;
  });
  EXPECT_TRUE(setting->getPopupResult());
  EXPECT_EQ(nullptr, setting->getPrivateInformation());
  EXPECT_EQ(2, attempts);

  auto ponda = std::make_shared<FakePonda>();
  setting->setPondaMaker(
      [&](HMODULE, CriticalSection*, PrinterHandle*, const std::u16string&, const std::u16string&) { return ponda; });
  EXPECT_FALSE(setting->getPopupResult());
  // The client made by the previous call is kept, so changing the answer on the same object is
  // enough to change the result.
  ponda->allow = true;
  EXPECT_TRUE(setting->getPopupResult());

  // a new device setting takes over the job and the pop-up client
  DeviceSettingImpl next(module, nullptr, printerObject, nullptr, nullptr);
  setting->createJobInfo(u"doc", 3);
  // The comparisons below are of what both settings return, so the new one continues with the same
  // job and client instead of making its own.
  next.inheritJob(setting.get());
  EXPECT_EQ(setting->getJobInfo(), next.getJobInfo());
  EXPECT_EQ(setting->getPrivateInformation(), next.getPrivateInformation());
  EXPECT_EQ(u"", next.getSettingValue(u"graphicsmode"));  // no devmode information
}

}  // namespace
