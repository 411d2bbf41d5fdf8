/*
 * Checks how DriverDevmode carries settings between the public devmode fields and the driver's
 * named items, in both directions. A JSON map in the archive names the item behind each field, a
 * fake capabilities database supplies the options and their numbers, and a fake device supplies
 * the reference devmodes. The fixture fills all three before init runs, because init reads the
 * map. Tests then write fields from the packed stream, read fields into items, or merge and
 * complete the public part.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "DeviceDBIF.h"
#include "DriverDevmode.h"
#include "FakeCapsDB.h"
#include "PackedBlob.h"
#include "PrinterHandle.h"
#include "StorageFileAccess.h"
#include "StringHash.h"
#include "DevmodeFixtures.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"

namespace {

// Keys inside a nested group such as "trays" are looked up like top-level ones, while the group's
// own name and values that are not strings map to nothing. dmPrintQuality and dmYResolution share
// one item, whose options carry two numbers. The entries under "flags" name items that decide
// whether a bit of dmFields is set.
const char kMap[] =
    "{\"dmOrientation\":\"orientation\",\"dmPaperSize\":\"documentsize\","
    "\"dmPaperLength\":\"length\",\"dmPaperWidth\":\"width\",\"dmCopies\":\"copies\","
    "\"trays\":{\"dmDS_standard\":\"tray\",\"dmDS_slipsheet\":\"sliptray\"},"
    "\"dmPrintQuality\":\"resolution\",\"dmYResolution\":\"resolution\",\"dmColor\":\"colour\","
    "\"dmDuplex\":\"duplex\",\"dmNup\":\"layout\",\"ignored\":5,"
    "\"flags\":{\"<fields_duplex>\":\"duplexable\",\"<fields_collate>\":\"collatable\"}}";

class DriverDevmodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive.files[u"metadata/config/public_item_map.json"] = kMap;
    FakeCapsDB& c = sources.caps;
    // Options without numbers are matched by name: portrait is 1 and landscape 2, for instance.
    // The others list the numbers their devmode fields hold, such as 9 for a4.
    c.pickOne(u"orientation", {{u"portrait", {}}, {u"landscape", {}}});
    c.pickOne(u"documentsize", {{u"a4", {u"9"}}, {u"letter", {u"1"}}, {u"custompapersize", {u"256"}}});
    c.range(u"copies", 1, 9999);
    c.pickOne(u"tray", {{u"auto", {u"7"}}, {u"tray1", {u"1"}}});
    c.pickOne(u"sliptray", {{u"tray2", {u"2"}}});
    // 600 and 600fine carry the same pair of numbers on purpose, so the devmode fields alone
    // cannot tell them apart.
    c.pickOne(u"resolution",
              {{u"600", {u"600", u"600"}}, {u"600fine", {u"600", u"600"}}, {u"1200", {u"1200", u"1200"}}});
    c.pickOne(u"colour", {{u"color", {}}, {u"blackandwhite", {}}});
    c.pickOne(u"duplex", {{u"off", {}}, {u"opentoleft", {}}, {u"opentotop", {}}});
    c.pickOne(u"layout", {{u"1", {u"1"}}, {u"2", {u"2"}}});
    // The factory devmode serves as the reference for completion, which takes its values where a
    // devmode's own are refused.
    std::memset(&sources.device.factory, 0, sizeof(DrvDevmode_S));
    PublicDevmode_S& f = sources.device.factory.dmPublic;
    f.dmSpecVersion = 0x401;
    f.dmSize = 220;
    f.dmDriverExtra = 4620;
    f.dmFields = 0x2F0F;
    f.dmOrientation = 1;
    f.dmPaperSize = 9;
    f.dmCopies = 1;
    f.dmDefaultSource = 7;
    f.dmPrintQuality = 600;
    f.dmYResolution = 600;
    f.dmColor = 2;
    f.dmDuplex = 1;
    f.dmCollate = 1;
    f.dmNup = 1;
    f.dmICMMethod = 1;
    f.dmICMIntent = 1;
  }

  // Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot be used in a
  // function that returns one. The object is handed the address of the fixture's sources, so it
  // must not outlive the fixture.
  std::unique_ptr<DriverDevmode> make(int32_t keepCustomSize = 1) {
    auto dd = std::make_unique<DriverDevmode>(nullptr, nullptr, nullptr, &sources, keepCustomSize);
    EXPECT_TRUE(dd->init(u"Office Printer", &archive));
    return dd;
  }

  // Fills in the two sizes and the packed settings text. The other public fields and both
  // checksums stay 0, so tests set just the fields they care about.
  static DrvDevmode_S withStream(const std::string& text) {
    DrvDevmode_S dm;
    std::memset(&dm, 0, sizeof dm);
    dm.dmPublic.dmSize = 220;
    dm.dmPublic.dmDriverExtra = 4620;
    std::vector<uint8_t> blob;
    EXPECT_TRUE(CompressWithLengthPrefix(text.data(), text.size(), &blob));
    std::memcpy(dm.devmodeStream, blob.data(), blob.size());
    return dm;
  }

  MemoryArchive archive;
  Sources sources;
};

TEST_F(DriverDevmodeTest, FieldMapKeysAndGroups) {
  auto dd = make();
  EXPECT_EQ(u"orientation", dd->mappedItem(u"dmOrientation"));
  EXPECT_EQ(u"tray", dd->mappedItem(u"dmDS_standard"));
  EXPECT_EQ(u"sliptray", dd->mappedItem(u"dmDS_slipsheet"));
  EXPECT_EQ(u"", dd->mappedItem(u"trays"));
  EXPECT_EQ(u"", dd->mappedItem(u"ignored"));

  // The same object is tried against a missing file, a map without entries, broken JSON and an
  // empty printer name. A map that parses but is empty counts as a failure too.
  DriverDevmode none(nullptr, nullptr, nullptr, &sources, 1);
  MemoryArchive empty;
  EXPECT_FALSE(none.init(u"Office Printer", &empty));
  empty.files[u"metadata/config/public_item_map.json"] = "{}";
  EXPECT_FALSE(none.init(u"Office Printer", &empty));
  empty.files[u"metadata/config/public_item_map.json"] = "{broken";
  EXPECT_FALSE(none.init(u"Office Printer", &empty));
  EXPECT_FALSE(none.init(u"", &archive));
}

TEST_F(DriverDevmodeTest, SampleModelMapLoads) {
  std::ifstream in(std::string(TESNAV_SOURCE_DIR) + "/data/archive/metadata/config/public_item_map.json");
  ASSERT_TRUE(in.good());
  // The entry must be replaced before make, since init loads the map.
  archive.files[u"metadata/config/public_item_map.json"] =
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto dd = make();
  EXPECT_EQ(u"documentsize", dd->mappedItem(u"dmPaperSize"));
  EXPECT_EQ(u"slipsheet_inputtray", dd->mappedItem(u"dmDS_slipsheet"));
}

// The field map's cache keeps only a map that loaded: after a failed load
// (and over an empty cache an older build left) the next object reads the
// map file again.
TEST_F(DriverDevmodeTest, OnlyALoadedFieldMapIsCached) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Map Printer";
  config.driverName = u"Teska Driver";
  // The printer has to exist before a handle can be opened by its name. Unlike the other tests,
  // this one passes a handle to DriverDevmode, and that brings the cache file into play.
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Map Printer", 0);
  ASSERT_NE(nullptr, printer);
  const std::string cache = tesnav::nativePath(StringHashCache::cachePath(u"Teska Driver", u"public_item_map.dat"));
  const std::u16string file = u"metadata/config/public_item_map.json";
  archive.time = FileDateTime{2024, 5, 6, 7, 8, 9};
  // Two rounds put a useless map in the archive, "{}" and a lone zero byte. The third text is a
  // marker, not a map: that round starts from a cache file without entries.
  for (const std::string& failed : {std::string("{}"), std::string(1, '\0'), std::string("empty cache")}) {
    SCOPED_TRACE(failed);
    // Removes the file the previous round left, which would otherwise serve the map and hide the
    // failure being tested.
    std::remove(cache.c_str());
    if (failed == "empty cache") {
      // Written with the archive's own time, so that the reload below is due to the cache being
      // empty and not to a differing date.
      ASSERT_TRUE(StringHashCache::write(u"public_item_map.dat", printer.get(), StringHash(true), 1024, archive.time));
    } else {
      archive.files[file] = failed;
      DriverDevmode dd(nullptr, nullptr, printer.get(), &sources, 1);
      EXPECT_FALSE(dd.init(u"Office Printer", &archive));
      // The cache file must not exist after a failed load, or later objects would be served a
      // useless map.
      EXPECT_FALSE(std::ifstream(cache).good());
    }
    archive.files[file] = kMap;
    DriverDevmode dd(nullptr, nullptr, printer.get(), &sources, 1);
    ASSERT_TRUE(dd.init(u"Office Printer", &archive));
    EXPECT_EQ(u"orientation", dd.mappedItem(u"dmOrientation"));
    // Now cached, it serves without the file.
    archive.files.erase(file);
    DriverDevmode cached(nullptr, nullptr, printer.get(), &sources, 1);
    ASSERT_TRUE(cached.init(u"Office Printer", &archive));
    EXPECT_EQ(u"orientation", cached.mappedItem(u"dmOrientation"));
  }
}

// Settings text to public fields. Paper dimensions are in tenths of a millimetre: letter is 8.5 by
// 11 inches, so 8.5 * 254 = 2159 and 11 * 254 = 2794. The single resolution item fills both
// resolution fields.
TEST_F(DriverDevmodeTest, WriteDirection) {
  auto dd = make(0);
  DrvDevmode_S dm = withStream(
      "{\"orientation\":\"landscape\",\"documentsize\":\"letter\",\"copies\":\"3\","
      "\"tray\":\"tray1\",\"resolution\":\"1200\",\"colour\":\"color\",\"duplex\":\"opentotop\"}");
  dd->writePublicFields(dm);
  const PublicDevmode_S& p = dm.dmPublic;
  EXPECT_EQ(2, p.dmOrientation);
  EXPECT_EQ(1, p.dmPaperSize);
  EXPECT_EQ(2159, p.dmPaperWidth);
  EXPECT_EQ(2794, p.dmPaperLength);
  EXPECT_EQ(3, p.dmCopies);
  EXPECT_EQ(1, p.dmDefaultSource);
  EXPECT_EQ(1200, p.dmPrintQuality);
  EXPECT_EQ(1200, p.dmYResolution);
  EXPECT_EQ(2, p.dmColor);
  EXPECT_EQ(3, p.dmDuplex);
}

TEST_F(DriverDevmodeTest, InvalidCopiesBecomeOneCopy) {
  auto dd = make();
  // An empty text, a word, a number above the item's range of 9999, and digits with a trailing
  // space. The strings include their own JSON quotes because they are pasted in as the member's
  // value.
  for (const char* copies : {"\"\"", "\"many\"", "\"40000\"", "\"3 \""}) {
    DrvDevmode_S dm = withStream(std::string("{\"copies\":") + copies + "}");
    // Starting from 7 shows that 1 is really written and the old number is not just left in place.
    dm.dmPublic.dmCopies = 7;
    dd->writePublicFields(dm);
    EXPECT_EQ(1, dm.dmPublic.dmCopies) << copies;
  }
  DrvDevmode_S missing = withStream("{\"other\":\"x\"}");
  dd->writePublicFields(missing);
  EXPECT_EQ(1, missing.dmPublic.dmCopies);
  EXPECT_EQ(1, missing.dmPublic.dmOrientation);  // empty value: portrait
  EXPECT_EQ(1, missing.dmPublic.dmDuplex);
}

// With the constructor's last argument at 1, a custom size already in the devmode survives, number
// and width alike. With 0, the number of the custompapersize option, 256, replaces 300.
TEST_F(DriverDevmodeTest, CustomPaperKeptWhereTheModuleKeepsIt) {
  const std::string text = "{\"documentsize\":\"custompapersize\"}";
  DrvDevmode_S kept = withStream(text);
  kept.dmPublic.dmPaperSize = 300;
  kept.dmPublic.dmPaperWidth = 1234;
  make(1)->writePublicFields(kept);
  EXPECT_EQ(300, kept.dmPublic.dmPaperSize);
  EXPECT_EQ(1234, kept.dmPublic.dmPaperWidth);

  DrvDevmode_S sheet = withStream(text);
  sheet.dmPublic.dmPaperSize = 300;
  make(0)->writePublicFields(sheet);
  EXPECT_EQ(256, sheet.dmPublic.dmPaperSize);
}

// Public fields to items. The fake records each call as name=value in the order made, so the
// comparison also fixes the order in which fields are handled.
TEST_F(DriverDevmodeTest, ReadDirection) {
  auto dd = make();
  // Source 2 is not among the numbers of "tray" but is tray2 in "sliptray", so the value is set on
  // the slip sheet item.
  sources.caps.setValue(u"slipsheet", u"on");
  // Both 600 options match the fields' numbers. The choice stored in the stream settles it in
  // favour of 600fine.
  DrvDevmode_S dm = withStream("{\"resolution\":\"600fine\"}");
  PublicDevmode_S& p = dm.dmPublic;
  p.dmOrientation = 2;
  p.dmPaperSize = 256;
  p.dmPaperLength = 2000;
  p.dmPaperWidth = 1000;
  p.dmCopies = 12;
  p.dmDefaultSource = 2;
  p.dmColor = 1;
  p.dmDuplex = 2;
  p.dmPrintQuality = 600;
  p.dmYResolution = 600;
  dd->readPublicFields(dm);
  const std::vector<std::u16string> expected = {u"orientation=landscape",
                                                u"documentsize=custompapersize",
                                                u"length=2000",
                                                u"width=1000",
                                                u"copies=12",
                                                u"sliptray=tray2",
                                                u"colour=blackandwhite",
                                                u"duplex=opentoleft",
                                                u"resolution=600fine"};
  EXPECT_EQ(expected, sources.caps.setCalls);
  // Everything obtained from the capabilities client must have been released again.
  EXPECT_EQ(0, sources.caps.outstanding);

  // Unsupported values set nothing; without a stored choice the first candidate wins.
  sources.caps.setCalls.clear();
  // Orientation 5 and zero copies match nothing and are skipped, as are the fields left at 0.
  // Resolution still matches two options, and with no stored choice the first listed, 600, is set.
  DrvDevmode_S other = withStream("{\"x\":\"y\"}");
  other.dmPublic.dmOrientation = 5;
  other.dmPublic.dmCopies = 0;
  other.dmPublic.dmPrintQuality = 600;
  other.dmPublic.dmYResolution = 600;
  dd->readPublicFields(other);
  EXPECT_EQ((std::vector<std::u16string>{u"resolution=600"}), sources.caps.setCalls);
}

// The printer's devmode is the base, and the incoming one overrides just the fields its dmFields
// bits claim. Bit 0x1 is orientation, so 2 is taken over, while the unclaimed 9 copies give way to
// the printer's 5.
TEST_F(DriverDevmodeTest, MergeKeepsOnlyTheFieldsTheDevmodeClaims) {
  auto dd = make();
  sources.device.hasPrinter = true;
  std::memset(&sources.device.printer, 0, sizeof(DrvDevmode_S));
  sources.device.printer.dmPublic.dmCopies = 5;
  sources.device.printer.dmPublic.dmOrientation = 1;
  sources.device.printer.dmPublic.dmFields = 0x1;
  DrvDevmode_S dm = withStream("{\"a\":\"b\"}");
  dm.dmPublic.dmFields = 0x1;  // orientation only
  dm.dmPublic.dmOrientation = 2;
  dm.dmPublic.dmCopies = 9;
  dd->mergePrinterDevmode(dm);
  EXPECT_EQ(2, dm.dmPublic.dmOrientation);
  EXPECT_EQ(5, dm.dmPublic.dmCopies);
  EXPECT_NE(0, dm.devmodeStream[0]);  // driver part kept
}

// Refused values fall back to the reference, and valid ones such as colour 1 and resolution 1200
// stay. Paper size 300 is in no option and becomes the custom size 256, keeping its length of
// 1500. Duplex 4, collate 2 and layout 3 each turn into the reference's 1.
TEST_F(DriverDevmodeTest, CompletionReplacesWhatTheModelRefuses) {
  auto dd = make();
  sources.caps.setValue(u"duplexable", u"on");
  sources.caps.setValue(u"collatable", u"off");
  DrvDevmode_S dm = withStream("{\"a\":\"b\"}");
  PublicDevmode_S& p = dm.dmPublic;
  p.dmOrientation = 9;
  p.dmPaperSize = 300;
  p.dmPaperLength = 1500;
  p.dmPaperWidth = 0;
  p.dmCopies = 0;
  p.dmDuplex = 4;
  p.dmCollate = 2;
  p.dmColor = 1;
  p.dmPrintQuality = 1200;
  p.dmYResolution = 1200;
  p.dmNup = 3;
  p.dmReserved1 = 77;
  ASSERT_TRUE(dd->completePublicPart(dm));
  EXPECT_EQ(std::u16string(u"Office Printer"), std::u16string(p.dmDeviceName));
  EXPECT_EQ(1, p.dmOrientation);
  EXPECT_EQ(256, p.dmPaperSize);
  EXPECT_EQ(1500, p.dmPaperLength);
  EXPECT_EQ(0, p.dmPaperWidth);  // the reference's
  EXPECT_EQ(1, p.dmCopies);
  EXPECT_EQ(1, p.dmDuplex);
  EXPECT_EQ(1, p.dmCollate);
  EXPECT_EQ(1, p.dmColor);
  EXPECT_EQ(1200, p.dmPrintQuality);
  EXPECT_EQ(1200, p.dmYResolution);
  EXPECT_EQ(1u, p.dmNup);
  // Neither this devmode nor the reference sets a scale, so 100 is filled in by the completion
  // itself.
  EXPECT_EQ(100, p.dmScale);
  EXPECT_EQ(0u, p.dmReserved1);
  // The reference's bits are kept. 0x1000, the duplex bit, is added because "duplexable" is on,
  // and the collate bit 0x8000 stays out because "collatable" is off.
  EXPECT_EQ(0x2F0Fu | 0x1000u | 0x3800000u, p.dmFields);
  EXPECT_EQ(220, p.dmSize);

  DrvDevmode_S a4 = withStream("{\"a\":\"b\"}");
  // A known paper size gets its dimensions filled in, again in tenths of a millimetre: 297 by 210
  // mm.
  a4.dmPublic.dmPaperSize = 9;
  ASSERT_TRUE(dd->completePublicPart(a4));
  EXPECT_EQ(2970, a4.dmPublic.dmPaperLength);
  EXPECT_EQ(2100, a4.dmPublic.dmPaperWidth);
  EXPECT_EQ(0, sources.caps.outstanding);
}

}  // namespace
