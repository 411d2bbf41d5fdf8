/*
 * Checks where DeviceDB gets its two devmodes: the factory default from JSON in the metadata
 * archive, and the printer's own from the spooler. The fixture supplies the module, printer and
 * archive, and each test writes the archive and asks a DeviceDB for the result. A default is built
 * from the JSON, while a stored devmode is handed out only after its checksums hold.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DeviceDB.h"
#include "FactoryDefaultDevmode.h"
#include "MetadataFixture.h"

namespace {

using metadatatest::ArchiveTest;

const char kDefaults[] = R"J({"dmOrientation": 2, "dmPaperSize": 9, "dmCopies": 1})J";

class DeviceDBTest : public ArchiveTest {
 protected:
  // Stores the devmode the way an application would, through SetPrinterW at level 2, which needs a
  // handle opened with full access.
  void storePrinterDevmode(const void* bytes) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Metadata Printer"), &h, &defaults));
    PRINTER_INFO_2W info{};
    info.pDevMode = static_cast<decltype(info.pDevMode)>(const_cast<void*>(bytes));
    info.Attributes = 0x40;
    ASSERT_TRUE(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info), 0));
    ClosePrinter(h);
  }
  std::unique_ptr<DeviceDB> make() { return std::unique_ptr<DeviceDB>(CreateDeviceDB(module, nullptr, printer.get())); }
};

TEST_F(DeviceDBTest, FactoryDefaultFromTheArchive) {
  writeArchive({{"metadata/config/factory_default_public_devmode.json", kDefaults}});
  auto db = make();
  // 4840 is the 220-byte public part plus 4620 bytes of driver data.
  EXPECT_EQ(4840u, db->getDevmodeSize());
  DrvDevmode_S dm;
  ASSERT_TRUE(db->getDefaultDevmode(&dm));
  const auto* pub = reinterpret_cast<const PublicDevmode_S*>(&dm);
  EXPECT_EQ(2, pub->dmOrientation);
  EXPECT_TRUE(IsPublicDevmodeChecksumValid(pub));
  EXPECT_FALSE(db->getDefaultDevmode(nullptr));

  // without the file: false and 4840 zero bytes
  writeArchive({{"other.json", "{}"}});
  // The buffer is filled with 0xAB first, so the zeros found afterwards must have been written by
  // the failing call. The same DeviceDB notices the new archive, so the default is not kept from
  // the earlier call.
  std::memset(&dm, 0xAB, sizeof dm);
  EXPECT_FALSE(db->getDefaultDevmode(&dm));
  const std::vector<uint8_t> zeros(sizeof dm, 0);
  EXPECT_EQ(0, std::memcmp(zeros.data(), &dm, sizeof dm));
}

TEST_F(DeviceDBTest, PrinterDevmodeOnlyWhenItIsTheDriversAndWhole) {
  writeArchive({{"metadata/config/factory_default_public_devmode.json", kDefaults}});
  auto db = make();
  DrvDevmode_S good;
  ASSERT_TRUE(db->getDefaultDevmode(&good));
  // The checksums are set over the finished devmode, because getPrinterDevmode refuses one whose
  // checksums do not match.
  UpdateDevmodeChecksums(&good);
  DrvDevmode_S out;
  std::memset(&out, 0x5A, sizeof out);
  EXPECT_FALSE(db->getPrinterDevmode(&out));  // the printer has none yet

  storePrinterDevmode(&good);
  ASSERT_TRUE(db->getPrinterDevmode(&out));
  EXPECT_EQ(0, std::memcmp(&good, &out, sizeof out));

  // a bad checksum: refused, the buffer untouched
  DrvDevmode_S bad = good;
  // Byte 1000 lies behind the public part, so this damage shows that the driver's private data is
  // checked too.
  reinterpret_cast<uint8_t*>(&bad)[1000] ^= 0xFF;
  storePrinterDevmode(&bad);
  // The earlier successful read filled the buffer, so the pattern is laid down again to show that
  // a refusal writes nothing.
  std::memset(&out, 0x5A, sizeof out);
  EXPECT_FALSE(db->getPrinterDevmode(&out));
  EXPECT_EQ(0x5A, reinterpret_cast<uint8_t*>(&out)[1000]);
  EXPECT_FALSE(db->getPrinterDevmode(nullptr));
}

TEST_F(DeviceDBTest, SampleFactoryDefaultOfTheDriverArchive) {
  // The driver's real archive replaces the fixture's before the DeviceDB is made, which checks
  // that its shipped default can be parsed.
  tesnav::testing::writeFile(archive, tesnav::testing::readFile(zipfixture::driverArchivePath()));
  DrvDevmode_S dm;
  EXPECT_TRUE(make()->getDefaultDevmode(&dm));
}

}  // namespace
