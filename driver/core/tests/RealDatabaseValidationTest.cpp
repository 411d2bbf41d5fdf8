// Validation against the driver folder's own capabilities database module,
// field map and stream filter (the sample model).
#include <gtest/gtest.h>

#include <cstring>

#include "CapsDB.h"
#include "CriticalSection.h"
#include "DevmodeFixtures.h"
#include "PackedBlob.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "Validation.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

// Gives the validation its data sources. The database pointer is not owned and must be set before
// the validation is created; the factory devmode lives in the device member.
class RealSources : public DriverDevmodeSources {
 public:
  CapsDBIF* caps = nullptr;
  FakeDevice device;
  CapsDBIF* getCapsDB() override { return caps; }
  DeviceDBIF* getDeviceDB() override { return &device; }
  bool hasPaperDB() override { return true; }
  bool getPaperSizeById(int32_t id, int32_t& width, int32_t& height) override {
    // One paper is known, id 9, which is A4: 2100 by 2970 in tenths of a millimetre.
    if (id != 9) return false;
    width = 2100;
    height = 2970;
    return true;
  }
};

// Unpacks the settings text carried inside a devmode. If that fails the text is empty, so the
// searches below fail instead of reading stale data.
std::string streamText(const DrvDevmode_S& dm) {
  std::vector<uint8_t> out;
  if (!DecompressWithLengthPrefix(dm.devmodeStream, kDevmodeStreamSize, &out)) return std::string();
  return std::string(out.begin(), out.end());
}

TEST(RealDatabaseValidation, DevmodeThroughTheSampleModelAndBack) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Office";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Office", 1);
  ASSERT_NE(nullptr, printer);
  RegistoryAccess registry(printer.get(), nullptr, u"PrinterDriverData");
  // Stored before the database is created, since CreateCapsDB is given this same printer.
  ASSERT_TRUE(registry.setPrinterDataValue(u"PrinterModelName", u"Teska Sample Printer", u"common_scope"));

  const std::u16string path = tesnav::windowsPath(tesnav::testing::driverFolder() + "/tesnavcd.dll");
  // With this flag the libraries the module depends on are looked up starting in the module's own
  // folder, which requires a full path.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(nullptr, module);
  {
    // The inner block destroys the validation, the sources and the database before FreeLibrary
    // unloads the module they were created from.
    CriticalSection lock;
    std::unique_ptr<CapsDB> caps = CreateCapsDB(module, &lock, printer.get(), nullptr, 0, nullptr);
    ASSERT_NE(nullptr, caps);
    ASSERT_TRUE(caps->open());
    RealSources sources;
    sources.caps = caps.get();
    std::memset(&sources.device.factory, 0, sizeof(DrvDevmode_S));
    // The private part of a devmode follows directly after its dmSize bytes, so the whole takes
    // 220 + 4620 = 4840 bytes.
    sources.device.factory.dmPublic.dmSize = 220;
    sources.device.factory.dmPublic.dmDriverExtra = 4620;
    sources.device.factory.dmPublic.dmFields = 0x2F0F;
    sources.device.factory.dmPublic.dmCopies = 1;

    auto validation =
        CreateValidation(module, &lock, nullptr, printer.get(), u"Office", u"Teska PCL6 Driver", &sources, 0);
    ASSERT_NE(nullptr, validation);

    DrvDevmode_S first;
    std::memset(&first, 0, sizeof first);
    // The result serves as input for the conversion below, so it is checked for a valid form and
    // for the portrait setting first.
    ASSERT_TRUE(validation->resetToDefault(&first));
    EXPECT_TRUE(IsTrustedDriverDevmode(&first.dmPublic));
    EXPECT_NE(std::string::npos, streamText(first).find("\"orientation\":\"portrait\"")) << streamText(first);

    // The application turns the page: the database and the stream follow.
    DrvDevmode_S in = first;
    in.dmPublic.dmOrientation = 2;
    // Changing the orientation makes the checksums copied from the first devmode out of date, so
    // they are renewed before the conversion.
    UpdateDevmodeChecksums(&in);
    DrvDevmode_S out;
    ASSERT_TRUE(validation->convert(&in, &out));
    EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
    // The new orientation must appear twice: as 2, landscape, in the public field and as text in
    // the stream.
    EXPECT_EQ(2, out.dmPublic.dmOrientation);
    EXPECT_NE(std::string::npos, streamText(out).find("\"orientation\":\"landscape\"")) << streamText(out);
  }
  FreeLibrary(module);
}

}  // namespace
