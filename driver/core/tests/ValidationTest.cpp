/*
 * Converts devmodes through ValidationIF against fake databases and an archive in memory, and
 * checks what comes out. Settings from the public fields and the packed JSON streams go into the
 * caps database and are written back from there as a complete devmode with checksums. convert does
 * both halves, while deserialize and serialize do them one at a time. The plugin stream and the
 * registory stream each have a switch, and the latter lives in the printer's data. The fixture
 * opens a printer and fills the databases before it creates the validation object, which works on
 * those same objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "DevmodeFixtures.h"
#include "Encrypt.h"
#include "FakeDriverFolder.h"
#include "PackedBlob.h"
#include "PrinterHandle.h"
#include "StreamAccess.h"
#include "Validation.h"
#include "tesnav/Spooler.h"
#include "windows.h"

namespace {

// dmPrintQuality and dmYResolution share one item, which is why the resolution options below carry
// two numbers each.
const char kMap[] =
    "{\"dmOrientation\":\"orientation\",\"dmPaperSize\":\"documentsize\",\"dmCopies\":\"copies\","
    "\"dmDuplex\":\"duplex\",\"dmPrintQuality\":\"resolution\",\"dmYResolution\":\"resolution\"}";
// The order of the names matters: the stream text expected in the first conversion test follows
// this list.
const char kFilter[] =
    "{\"devmode\":[\"orientation\",\"documentsize\",\"copies\",\"duplex\",\"resolution\",\"note\"],"
    "\"plugin\":[\"watermark\"],\"registory\":[\"hdd\"]}";

// Takes the whole stream area, which may be longer than the packed data in it. Unreadable data
// gives an empty string, so a search in it finds nothing.
std::string streamText(const uint8_t* area, size_t size) {
  std::vector<uint8_t> out;
  if (!DecompressWithLengthPrefix(area, size, &out)) return std::string();
  return std::string(out.begin(), out.end());
}

// Builds a devmode with matching checksums around the given stream text. A test that changes a
// field afterwards must update the checksums again if the devmode is to count as undamaged.
DrvDevmode_S driverDevmode(const std::string& text) {
  DrvDevmode_S dm;
  std::memset(&dm, 0, sizeof dm);
  dm.dmPublic.dmSpecVersion = 0x401;
  dm.dmPublic.dmSize = 220;
  dm.dmPublic.dmDriverExtra = 4620;
  dm.dmPublic.dmOrientation = 1;
  dm.dmPublic.dmPaperSize = 9;
  dm.dmPublic.dmCopies = 1;
  dm.dmPublic.dmDuplex = 1;
  dm.dmPublic.dmPrintQuality = 600;
  dm.dmPublic.dmYResolution = 600;
  std::vector<uint8_t> blob;
  CompressWithLengthPrefix(text.data(), text.size(), &blob);
  std::memcpy(dm.devmodeStream, blob.data(), blob.size());
  UpdateDevmodeChecksums(&dm);
  return dm;
}

class ValidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer = PrinterHandle::create(u"Office", 0);
    ASSERT_NE(nullptr, printer);
    archive.files[u"metadata/config/public_item_map.json"] = kMap;
    archive.files[u"metadata/config/stream_filter.json"] = kFilter;
    FakeCapsDB& c = sources.caps;
    // Options without a number list are matched by position, counted from 1: dmOrientation 2 is
    // landscape and dmDuplex 3 is opentotop. The paper sizes name their numbers, so dmPaperSize 9
    // is a4.
    c.pickOne(u"orientation", {{u"portrait", {}}, {u"landscape", {}}});
    c.pickOne(u"documentsize", {{u"a4", {u"9"}}, {u"letter", {u"1"}}});
    c.range(u"copies", 1, 999);
    c.pickOne(u"duplex", {{u"off", {}}, {u"opentoleft", {}}, {u"opentotop", {}}});
    c.pickOne(u"resolution", {{u"600", {u"600", u"600"}}, {u"1200", {u"1200", u"1200"}}});
    c.features = {u"orientation", u"documentsize", u"copies", u"duplex", u"resolution", u"note", u"watermark"};
    c.setValue(u"orientation", u"portrait");
    c.setValue(u"documentsize", u"a4");
    c.setValue(u"copies", u"1");
    c.setValue(u"duplex", u"off");
    c.setValue(u"resolution", u"600");
    c.setValue(u"watermark", u"none");
    c.pickOne(u"hdd", {{u"notinstalled", {}}, {u"installed", {}}});
    // hdd is an option and not a feature; the filter puts it in the registory stream.
    c.options = {u"hdd"};
    c.setValue(u"hdd", u"notinstalled");
    sources.device.factory = driverDevmode("{\"x\":\"y\"}");
    sources.device.factory.dmPublic.dmFields = 0x2F0F;
    validation = CreateValidation(GetModuleHandleW(nullptr), nullptr, nullptr, printer.get(), u"Office",
                                  u"Teska PCL6 Driver", &sources, 0, &archive);
    ASSERT_NE(nullptr, validation);
  }

  // Members are destroyed in reverse order, so the validation object goes before the printer,
  // archive and databases it was given by pointer. Keep it last.
  std::unique_ptr<PrinterHandle> printer;
  MemoryArchive archive;
  Sources sources;
  std::unique_ptr<ValidationIF> validation;
};

TEST_F(ValidationTest, DevmodeThroughTheDatabaseAndBackWithAChangedSetting) {
  // The stream says opentoleft while dmDuplex 3 below means opentotop, so the two disagree on
  // purpose. "note" has no public field and can come from the stream alone.
  DrvDevmode_S in = driverDevmode("{\"note\":\"kept\",\"duplex\":\"opentoleft\"}");
  in.dmPublic.dmOrientation = 2;  // the public part changes a setting; it wins over the stream
  in.dmPublic.dmCopies = 5;
  in.dmPublic.dmDuplex = 3;
  in.stamp = 4321;
  UpdateDevmodeChecksums(&in);
  DrvDevmode_S out;
  std::memset(&out, 0, sizeof out);
  ASSERT_TRUE(validation->convert(&in, &out));
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
  EXPECT_EQ(2, out.dmPublic.dmOrientation);
  EXPECT_EQ(3, out.dmPublic.dmDuplex);
  EXPECT_EQ(5, out.dmPublic.dmCopies);
  EXPECT_EQ(4321u, out.stamp);  // carried over
  // watermark and hdd are missing because the filter assigns them to other streams.
  EXPECT_EQ(
      "{\"orientation\":\"landscape\",\"documentsize\":\"a4\",\"copies\":\"5\",\"duplex\":\"opentotop\","
      "\"resolution\":\"600\",\"note\":\"kept\"}",
      streamText(out.devmodeStream, kDevmodeStreamSize));
  EXPECT_EQ(0, sources.caps.outstanding);
}

TEST_F(ValidationTest, ApplicationDevmodeGetsACompleteDriverDevmode) {
  DrvDevmode_S in = driverDevmode("{}");
  // With no driver extra bytes the devmode has no private part, as when an application made it.
  // Its landscape orientation is then ignored and the database's portrait, 1, is written.
  in.dmPublic.dmDriverExtra = 0;
  in.dmPublic.dmOrientation = 2;
  DrvDevmode_S out;
  // The fill pattern makes leftovers visible: reserved must be 0 afterwards.
  std::memset(&out, 0xAB, sizeof out);
  ASSERT_TRUE(validation->convert(&in, &out));
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
  EXPECT_EQ(1, out.dmPublic.dmOrientation);  // only the database's values count
  EXPECT_EQ(std::u16string(u"Office"), std::u16string(out.dmPublic.dmDeviceName));
  EXPECT_EQ(0u, out.reserved);
}

TEST_F(ValidationTest, DamagedDevmodeTakesThePrintersStreams) {
  sources.device.hasPrinter = true;
  sources.device.printer = driverDevmode("{\"note\":\"printer\"}");
  DrvDevmode_S in = driverDevmode("{\"note\":\"mine\"}");
  // One flipped bit is enough to make the private part count as damaged, so the note "mine" must
  // not survive.
  in.privateChecksum ^= 1;
  DrvDevmode_S out;
  ASSERT_TRUE(validation->convert(&in, &out));
  EXPECT_NE(std::string::npos, streamText(out.devmodeStream, kDevmodeStreamSize).find("\"note\":\"printer\""));

  // With no stored printer devmode to fall back on, the value already in the database remains.
  sources.device.hasPrinter = false;
  sources.caps.setValue(u"note", u"default");
  ASSERT_TRUE(validation->convert(&in, &out));
  EXPECT_NE(std::string::npos, streamText(out.devmodeStream, kDevmodeStreamSize).find("\"note\":\"default\""));
}

TEST_F(ValidationTest, StreamsThatAreNoSettingsAreRefused) {
  sources.caps.setValue(u"note", u"default");
  // An object that is never closed, and an array instead of an object. Both are packed properly
  // under matching checksums, so it is the JSON that must be refused.
  for (const std::string& text : {std::string("{\"note\":\"x\""), std::string("[\"note\",\"x\"]")}) {
    DrvDevmode_S in = driverDevmode(text);
    DrvDevmode_S out;
    ASSERT_TRUE(validation->convert(&in, &out));
    EXPECT_NE(std::string::npos, streamText(out.devmodeStream, kDevmodeStreamSize).find("\"note\":\"default\""))
        << text;
  }
}

TEST_F(ValidationTest, LoadsWithoutTheMultiValueExport) {
  // Values must then be loaded without the call that sets several at once; the counter below
  // confirms that it was not used.
  sources.caps.multiAvailable = false;
  DrvDevmode_S in = driverDevmode("{\"note\":\"loaded\"}");
  DrvDevmode_S out;
  ASSERT_TRUE(validation->convert(&in, &out));
  EXPECT_NE(std::string::npos, streamText(out.devmodeStream, kDevmodeStreamSize).find("\"note\":\"loaded\""));
  EXPECT_EQ(0, sources.caps.multiCalls);
}

TEST_F(ValidationTest, OversizedStreamIsNotWritten) {
  // The fixed seed gives the same text on each run. A random letter out of 26 carries about 4.7
  // bits, so 6000 of them cannot be packed much below 3500 bytes.
  std::mt19937 random(7);
  std::u16string noise;
  for (int i = 0; i < 6000; ++i) noise += static_cast<char16_t>(u'a' + random() % 26);
  sources.caps.setValue(u"note", noise);
  DrvDevmode_S in = driverDevmode("{}");
  DrvDevmode_S out;
  std::memset(&out, 0x5A, sizeof out);
  const DrvDevmode_S before = out;
  EXPECT_FALSE(validation->convert(&in, &out));
  // Compares the whole structure, since a failed conversion must not leave even a partly filled
  // output.
  EXPECT_EQ(0, std::memcmp(&before, &out, sizeof out));
}

TEST_F(ValidationTest, PluginStreamAndItsFlag) {
  DrvDevmode_S in = driverDevmode("{}");
  DrvDevmode_S out;
  validation->enablePluginStream();
  // deserialize remembers the output and serialize, which takes no argument, writes to it. The
  // output must therefore stay alive between the two calls.
  ASSERT_TRUE(validation->deserialize(&in, &out));
  ASSERT_TRUE(validation->serialize());
  EXPECT_EQ(1u, out.pluginStreamFlag);
  EXPECT_EQ("{\"watermark\":\"none\"}", streamText(out.pluginStream, kPluginStreamSize));

  validation->disablePluginStream();
  DrvDevmode_S again;
  ASSERT_TRUE(validation->convert(&in, &again));
  EXPECT_EQ(0u, again.pluginStreamFlag);  // the input's, unchanged
}

TEST_F(ValidationTest, ResetToDefaultAndSerializeWithoutOutput) {
  DrvDevmode_S out;
  ASSERT_TRUE(validation->resetToDefault(&out));
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));

  // Nothing switched on and no output: nothing was written, which is no success.
  auto fresh = CreateValidation(GetModuleHandleW(nullptr), nullptr, nullptr, printer.get(), u"Office",
                                u"Teska PCL6 Driver", &sources, 0, &archive);
  ASSERT_NE(nullptr, fresh);
  EXPECT_FALSE(fresh->serialize());
  EXPECT_EQ(nullptr, CreateValidation(GetModuleHandleW(nullptr), nullptr, nullptr, nullptr, u"Office",
                                      u"Teska PCL6 Driver", &sources, 0, &archive));
}

// The printer's device settings: Device_Settings in the printer data, coded
// by the job-code library, loads only while the registory stream is on and
// is written back only then.
TEST_F(ValidationTest, DeviceSettingsFollowTheRegistorySwitch) {
  // The coding library is found through the ini file, so the folder must be complete before
  // Encrypt is created from its module.
  FakeDriverFolder drv(TESNAV_HOST_MODULE, "tesnavgr.dll");
  drv.add(FakeDriverFolder::driverLibrary("tjobcode64.dll"), "tjobcode64.dll");
  drv.ini("[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n");
  std::unique_ptr<Encrypt> encrypt = Encrypt::create(drv.module());
  // Writes the setting as the driver keeps it: packed first, then coded. The lambda below undoes
  // the two steps in reverse order.
  auto store = [&](const std::string& text) {
    std::vector<uint8_t> packed;
    CompressWithLengthPrefix(text.data(), text.size(), &packed);
    const std::vector<uint8_t> coded = encrypt->translateD(packed);
    ASSERT_FALSE(coded.empty());
    HANDLE h = printer->get();
    ASSERT_EQ(DWORD(ERROR_SUCCESS), SetPrinterDataExW(h, u"PrinterDriverData\\ui_scope", u"Device_Settings",
                                                      REG_BINARY, coded.data(), DWORD(coded.size())));
  };
  auto stored = [&] {
    DWORD type = 0, needed = 0;
    std::vector<uint8_t> bytes(4096);
    // A failed read gives a text that no expected stream equals, so the comparison fails with a
    // readable message.
    if (GetPrinterDataExW(printer->get(), u"PrinterDriverData\\ui_scope", u"Device_Settings", &type, bytes.data(),
                          DWORD(bytes.size()), &needed) != ERROR_SUCCESS)
      return std::string("<none>");
    // The buffer is larger than the value; the unused rest must go before decoding.
    bytes.resize(needed);
    const std::vector<uint8_t> packed = encrypt->translateE(bytes);
    return streamText(packed.data(), packed.size());
  };
  // A device sheet's printer: opened for administration.
  printer = PrinterHandle::create(u"Office", 1);
  ASSERT_NE(nullptr, printer);
  // The store says installed while the database says notinstalled, so it shows at once whether a
  // load took place.
  store("{\"hdd\":\"installed\"}");
  auto v = CreateValidation(GetModuleHandleW(nullptr), nullptr, encrypt.get(), printer.get(), u"Office",
                            u"Teska PCL6 Driver", &sources, 1, &archive);
  ASSERT_NE(nullptr, v);

  // Null for both devmodes is accepted: this leaves just the device settings to load, and their
  // switch is still off.
  ASSERT_TRUE(v->deserialize(nullptr, nullptr));
  EXPECT_EQ(u"notinstalled", sources.caps.items[u"hdd"].value);
  v->enableRegistoryStream();
  ASSERT_TRUE(v->deserialize(nullptr, nullptr));
  EXPECT_EQ(u"installed", sources.caps.items[u"hdd"].value);

  // Makes the database differ from the store again, so an unwanted write would show.
  sources.caps.setValue(u"hdd", u"notinstalled");
  v->disableRegistoryStream();
  EXPECT_FALSE(v->serialize());  // nothing switched on, no output devmode
  EXPECT_EQ("{\"hdd\":\"installed\"}", stored());
  v->enableRegistoryStream();
  ASSERT_TRUE(v->serialize());
  EXPECT_EQ("{\"hdd\":\"notinstalled\"}", stored());

  // A conversion reads the device settings but leaves them as they are.
  DrvDevmode_S in = driverDevmode("{}"), out;
  // The switch is off and the two sides differ once more. convert must still bring the stored
  // notinstalled into the database, and the store must not receive installed.
  v->disableRegistoryStream();
  sources.caps.setValue(u"hdd", u"installed");
  ASSERT_TRUE(v->convert(&in, &out));
  EXPECT_EQ(u"notinstalled", sources.caps.items[u"hdd"].value);
  EXPECT_EQ("{\"hdd\":\"notinstalled\"}", stored());
}

// Without a factory default (and without a stored printer devmode) no
// devmode of this driver can be made: the calls fail and leave the output
// as it was, never a devmode without sizes or checksums.
TEST_F(ValidationTest, WithoutAFactoryDefaultNothingIsWritten) {
  sources.device.hasFactory = false;
  DrvDevmode_S out;
  std::memset(&out, 0xA5, sizeof out);
  const DrvDevmode_S before = out;
  EXPECT_FALSE(validation->resetToDefault(&out));
  EXPECT_EQ(0, std::memcmp(&before, &out, sizeof out));

  // This devmode has no private part, so it cannot supply the missing sizes itself.
  DrvDevmode_S application = driverDevmode("{}");
  application.dmPublic.dmDriverExtra = 0;
  EXPECT_FALSE(validation->convert(&application, &out));
  EXPECT_EQ(0, std::memcmp(&before, &out, sizeof out));

  // A stored printer devmode gives the sizes a conversion needs.
  sources.device.hasPrinter = true;
  sources.device.printer = driverDevmode("{\"note\":\"printer\"}");
  ASSERT_TRUE(validation->convert(&application, &out));
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
}

}  // namespace

#include "MetaDataSources.h"
#include "MetaDataIF.h"

namespace {

// Hands out the two databases a test sets and null for the rest, whatever index is asked for.
class FakeMetaData : public MetaDataIF {
 public:
  CapsDBIF* caps = nullptr;
  DeviceDBIF* device = nullptr;
  CapsDBIF* getCapsDB(int32_t) override { return caps; }
  LangDB* getLangDB(int32_t) override { return nullptr; }
  PaperDB* getPaperDB() override { return nullptr; }
  DeviceDBIF* getDeviceDB() override { return device; }
  HelpDB* getHelpDB() override { return nullptr; }
  MediaTypeDB* getMediaTypeDB() override { return nullptr; }
  PluginIF* getPluginFolder(int32_t) override { return nullptr; }
};

TEST_F(ValidationTest, ThroughTheMetadataInterface) {
  FakeMetaData meta;
  // These are the fixture's own databases, with which conversions succeed in the tests above;
  // going through the adapter, the missing paper database makes the difference.
  meta.caps = &sources.caps;
  meta.device = &sources.device;
  MetaDataSources adapter(&meta);
  EXPECT_EQ(&sources.caps, adapter.getCapsDB());
  EXPECT_EQ(&sources.device, adapter.getDeviceDB());
  EXPECT_FALSE(adapter.hasPaperDB());
  int32_t w = 0, h = 0;
  // Without a paper database the size lookup must report failure, even for the known paper number
  // 9.
  EXPECT_FALSE(adapter.getPaperSizeById(9, w, h));

  auto v = CreateValidation(GetModuleHandleW(nullptr), nullptr, nullptr, printer.get(), u"Office", u"Teska PCL6 Driver",
                            &adapter, 0, &archive);
  ASSERT_NE(nullptr, v);
  // Without a paper database the devmode cannot be completed: reported, output untouched.
  DrvDevmode_S in = driverDevmode("{}");
  DrvDevmode_S out;
  std::memset(&out, 0x11, sizeof out);
  const DrvDevmode_S before = out;
  EXPECT_FALSE(v->convert(&in, &out));
  EXPECT_EQ(0, std::memcmp(&before, &out, sizeof out));
}

}  // namespace
