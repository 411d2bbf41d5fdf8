/*
 * Tests the layer that offers attribute values, papers, media types and the plug-in folder on top
 * of the metadata object. The fixture first prepares a driver folder with archive, module copy and
 * a configuration naming both, then builds the interface with a fake client behind it. The client
 * is made at the first request that needs it and shared by later ones, which the counter of
 * creator calls shows. The last test uses no fake and runs the chain from a spooler printer and
 * its registry data through the driver folder's own module to the databases.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "CapsDBIF.h"
#include "CriticalSection.h"
#include "DeviceDBIF.h"
#include "LangDB.h"
#include "RegistoryAccess.h"
#include "FakeCaps.h"
#include "JobInfoFormatter.h"
#include "MediaTypeDB.h"
#include "MetaData.h"
#include "MetadataFixture.h"
#include "MetadataInterface.h"
#include "PaperDB.h"
#include "Printer.h"

namespace {

using metadatatest::ArchiveTest;
using metadatatest::FakeCaps;

class MetadataInterfaceTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    tesnav::testing::writeFile(archive, tesnav::testing::readFile(zipfixture::driverArchivePath()));
    // a binding of the capabilities database module for the shared CapsDBDll
    const std::string folder = ini.substr(0, ini.rfind('/') + 1);
    tesnav::testing::writeFile(folder + "tesnavcd.dll",
                               tesnav::testing::readFile(tesnav::testing::driverFolder() + "/tesnavcd.dll"));
    // There is no plugin_scope section, which is why the plug-in folder is null in the tests
    // below.
    tesnav::testing::writeFile(ini, "[common_scope]\r\nArchive_FileName=data.cfz\r\nCapsDB_DllName=tesnavcd.dll\r\n");
    SetCapsDBCreator([this](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool, PluginIF*) -> CapsDBIF* {
      auto* caps = new FakeCaps();
      // documentsize has a value but is not in the attribute list, and novalue is in the list
      // without a value. The tests expect both to be left out, each for its own reason.
      caps->values = {{u"accountid", u"A-17"}, {u"documentsize", u"a4"}};
      caps->attributes = {u"accountid", u"ABC", u"novalue"};
      last = caps;
      ++made;
      return caps;
    });
    auto handle = PrinterHandle::create(u"Metadata Printer", 0);
    printer = std::make_shared<Printer>(std::move(handle), 0);
    metadata = std::make_unique<MetadataInterface>(module, &lock, nullptr, printer, nullptr, nullptr);
  }
  void TearDown() override {
    // The interface goes first, while the lock, the creator and the base fixture's setup still
    // exist.
    metadata.reset();
    SetCapsDBCreator(nullptr);
    ArchiveTest::TearDown();
  }
  CriticalSection lock;
  // Hides the printer handle of the same name in the base fixture. Shared, so that a test can give
  // the same printer to a second interface.
  std::shared_ptr<Printer> printer;
  std::unique_ptr<MetadataInterface> metadata;
  FakeCaps* last = nullptr;
  int made = 0;
};

TEST_F(MetadataInterfaceTest, AttributesOnlyAndCaseSensitive) {
  JobInfoFormatter formatter;
  // Appending does not make a client by itself: it returns false and the creator count stays 0.
  // The lookup of accountid below is what makes one.
  EXPECT_FALSE(metadata->appendAttributeValues(&formatter));  // nothing made yet
  EXPECT_EQ(0, made);

  EXPECT_EQ(u"A-17", metadata->getAttributeValue(u"accountid"));
  EXPECT_EQ(u"", metadata->getAttributeValue(u"documentsize"));  // a feature, not an attribute
  EXPECT_EQ(u"", metadata->getAttributeValue(u"abc"));
  EXPECT_TRUE(metadata->appendAttributeValues(&formatter));
  std::string text;
  ASSERT_TRUE(formatter.format(text));
  EXPECT_NE(std::string::npos, text.find("accountid"));
  EXPECT_EQ(std::string::npos, text.find("novalue"));  // no value: left out
  EXPECT_EQ(1, last->attributeListCalls);              // the list is kept
  EXPECT_EQ(0, last->outstanding);
  EXPECT_FALSE(metadata->appendAttributeValues(nullptr));
}

TEST_F(MetadataInterfaceTest, PaperAndMediaThroughTheValidationMetadata) {
  PaperDB* paper = metadata->getPaperDB();
  ASSERT_NE(nullptr, paper);
  EXPECT_EQ(paper, metadata->getPaperDB());
  int32_t pair[2] = {0, 0};
  EXPECT_TRUE(paper->getPaperSizeByName(pair, u"a3", 0, 0));
  EXPECT_EQ(4200, pair[1]);
  MediaTypeDB* media = metadata->getMediaTypeDB();
  ASSERT_NE(nullptr, media);
  EXPECT_EQ(std::u16string(u"PLAIN"), media->getJobCommand(u"plain"));
  // The paper and media requests share a single client.
  EXPECT_EQ(1, made);
  // no plug-ins configured: no folder
  EXPECT_EQ(nullptr, metadata->getPluginFolder());
}

TEST_F(MetadataInterfaceTest, WithoutAClientEverythingFailsSoftly) {
  SetCapsDBCreator(
      [](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool, PluginIF*) -> CapsDBIF* { return nullptr; });
  // Built after the creator was switched, so already its first request meets the failure. The
  // answers are an empty text, null and false.
  MetadataInterface bare(module, &lock, nullptr, printer, nullptr, nullptr);
  EXPECT_EQ(u"", bare.getAttributeValue(u"accountid"));
  EXPECT_EQ(nullptr, bare.getMediaTypeDB());
  EXPECT_FALSE(bare.validateDevmode(nullptr, nullptr));
}

}  // namespace

namespace {

// The sample printer end to end: the driver folder's own capabilities
// database module, model and archive behind the metadata interface.
TEST(RealMetaData, TheSamplePrinterThroughTheDriverFolder) {
  // With no creator installed, the client comes from the real module and not from a fake.
  SetCapsDBCreator(nullptr);
  tesnav::spool::PrinterConfig config;
  config.name = u"Office";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Office", 1);
  ASSERT_NE(nullptr, printer);
  RegistoryAccess registry(printer.get(), nullptr, u"PrinterDriverData");
  // The model name goes into the printer's data before the client is made; getModelName below has
  // to return this text.
  ASSERT_TRUE(registry.setPrinterDataValue(u"PrinterModelName", u"Teska Sample Printer", u"common_scope"));
  const std::u16string path = tesnav::windowsPath(tesnav::testing::driverFolder() + "/tesnavcd.dll");
  // The flag makes the loader look for the module's own dependencies in the module's folder, which
  // requires a full path.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(nullptr, module);
  ::setenv("TESNAV_LCID", "0x0409", 1);
  {
    // The inner block destroys the metadata before FreeLibrary, so no object outlives the module
    // behind it. The lock is declared first and is therefore destroyed last.
    CriticalSection lock;
    std::unique_ptr<MetaDataIF> meta(CreateMetaData(module, &lock, printer.get(), 1, nullptr));
    ASSERT_NE(nullptr, meta);
    CapsDBIF* caps = meta->getCapsDB(0);
    ASSERT_NE(nullptr, caps);
    EXPECT_EQ(std::u16string(u"Teska Sample Printer"), std::u16string(caps->getModelName()));
    char16_t* orientation = caps->getItemCurrentValue(u"orientation");
    ASSERT_NE(nullptr, orientation);
    EXPECT_FALSE(std::u16string(orientation).empty());
    // The text has been checked by now; it must not be read after it is given back.
    caps->releaseStream(orientation);

    LangDB* lang = meta->getLangDB(0);
    ASSERT_NE(nullptr, lang);
    EXPECT_EQ(std::u16string(u"Duplex Printing"), lang->getWording(u"duplex", 0));
    PaperDB* paper = meta->getPaperDB();
    ASSERT_NE(nullptr, paper);
    int32_t pair[2] = {0, 0};
    EXPECT_TRUE(paper->getPaperSizeByName(pair, u"a4", 2, 600));
    // A4 is 210 mm wide: 210 / 25.4 * 600 = 4960.6, rounded to 4961.
    EXPECT_EQ(4961, pair[0]);
    EXPECT_NE(nullptr, meta->getMediaTypeDB());
    EXPECT_EQ(std::u16string(u"PLAIN"), meta->getMediaTypeDB()->getJobCommand(u"plain"));
    DrvDevmode_S dm;
    EXPECT_TRUE(meta->getDeviceDB()->getDefaultDevmode(&dm));
    EXPECT_NE(nullptr, meta->getHelpDB());
  }
  FreeLibrary(module);
}

}  // namespace
