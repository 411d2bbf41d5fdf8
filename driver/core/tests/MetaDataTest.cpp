/*
 * Drives the object that hands out the databases of one printer, with a fake capabilities client
 * in place of the real one. The fixture installs a creator that records its arguments and builds a
 * FakeCaps from the test's values. The metadata object calls this creator when a request needs the
 * client, shares the result between its databases and deletes it at its own end. Tests therefore
 * set their values before they ask for a database, and look at the fake only while the metadata
 * object lives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "CapsDBIF.h"
#include "CriticalSection.h"
#include "DeviceDB.h"
#include "HelpDB.h"
#include "LangDB.h"
#include "MediaTypeDB.h"
#include "MetaData.h"
#include "FakeCaps.h"
#include "MetadataFixture.h"
#include "PaperDB.h"
#include "tesnav/HtmlHelpLog.h"

namespace {

using metadatatest::ArchiveTest;

using metadatatest::FakeCaps;

// One entry is added per creator call, so the size of the list also tells how many clients were
// requested.
struct CreatorCall {
  bool writable;
  PluginIF* plugins;
};

class MetaDataTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ::setenv("TESNAV_LCID", "0x0409", 1);
    tesnav::testing::writeFile(archive, tesnav::testing::readFile(zipfixture::driverArchivePath()));
    // The counter is static and would otherwise carry over from an earlier test.
    FakeCaps::destroyed = 0;
    // The values are copied at the moment of the call, so a later change reaches only clients made
    // after it. The metadata object owns the returned client; last merely points to it.
    SetCapsDBCreator(
        [this](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool writable, PluginIF* plugins) -> CapsDBIF* {
          calls.push_back({writable, plugins});
          auto* caps = new FakeCaps();
          caps->values = values;
          caps->displays = {{u"documentsize", u""}};
          caps->duplexOptions = {{u"opentoleft", u"Book"}, {u"opentotop", u""}};
          last = caps;
          return caps;
        });
  }
  void TearDown() override {
    // The creator holds a pointer to this fixture and must not stay installed after it.
    SetCapsDBCreator(nullptr);
    ArchiveTest::TearDown();
  }
  std::unique_ptr<MetaDataIF> make(int32_t mode) {
    return std::unique_ptr<MetaDataIF>(CreateMetaData(module, &lock, printer.get(), mode, nullptr));
  }
  CriticalSection lock;
  std::vector<CreatorCall> calls;
  std::map<std::u16string, std::u16string> values{{u"custompapersize_width_mm", u"1000"},
                                                  {u"custompapersize_length_mm", u"1500"}};
  FakeCaps* last = nullptr;
};

TEST_F(MetaDataTest, EveryDatabaseOfTheSamplePrinterThroughTheInterface) {
  auto meta = make(2);
  ASSERT_NE(nullptr, meta);

  // the help database first: the client and the wording database come on the way
  HelpDB* help = meta->getHelpDB();
  ASSERT_NE(nullptr, help);
  ASSERT_EQ(1u, calls.size());
  tesnav::htmlhelp::clearCalls();
  EXPECT_TRUE(help->showHelp(u"duplex", false));
  ASSERT_EQ(1u, tesnav::htmlhelp::calls().size());
  EXPECT_NE(std::u16string::npos, tesnav::htmlhelp::calls()[0].file.find(u"en.chm::duplex.htm"));

  CapsDBIF* caps = meta->getCapsDB(0);
  EXPECT_EQ(last, caps);
  EXPECT_EQ(caps, meta->getCapsDB(0));
  // Help, wording and direct requests have all been served by the one client.
  EXPECT_EQ(1u, calls.size());

  LangDB* lang = meta->getLangDB(0);
  ASSERT_NE(nullptr, lang);
  EXPECT_EQ(lang, meta->getLangDB(0));
  EXPECT_EQ(std::u16string(u"Duplex Printing"), lang->getWording(u"duplex", 0));
  // An option with a display text of its own gives that text, here Book. For opentotop and
  // documentsize the fake supplies an empty text, and the wording from the archive is used.
  EXPECT_EQ(std::u16string(u"Book"), lang->getWording(u"duplex_opentoleft", 0));
  EXPECT_EQ(std::u16string(u"Open to Top"), lang->getOptionWording(u"duplex", u"opentotop", 0));
  EXPECT_EQ(std::u16string(u"Original Size"), lang->getWording(u"documentsize", 0));

  PaperDB* paper = meta->getPaperDB();
  ASSERT_NE(nullptr, paper);
  int32_t pair[2] = {0, 0};
  EXPECT_TRUE(paper->getPaperSizeByName(pair, u"a4", 0, 0));
  EXPECT_EQ(2100, pair[0]);
  EXPECT_TRUE(paper->getPaperSizeById(pair, 1, 1, 0));  // letter in 1/1000 inch
  EXPECT_EQ(8500, pair[0]);
  // The custom size comes from the client's values, which are already in the unit asked for, so
  // 1000 and 1500 return unscaled.
  EXPECT_TRUE(paper->getPaperSizeByName(pair, u"custompapersize", 0, 0));
  EXPECT_EQ(1000, pair[0]);
  EXPECT_EQ(1500, pair[1]);

  MediaTypeDB* media = meta->getMediaTypeDB();
  ASSERT_NE(nullptr, media);
  EXPECT_EQ(0, media->controllerPlatform());
  EXPECT_EQ(std::u16string(u"Heavy"), media->getPdlCommand(u"thick"));

  DeviceDBIF* device = meta->getDeviceDB();
  ASSERT_NE(nullptr, device);
  DrvDevmode_S dm;
  EXPECT_TRUE(device->getDefaultDevmode(&dm));

  // Read before the reset below, which deletes the fake. Zero means that the strings it lent out
  // were given back.
  EXPECT_EQ(0, last->outstanding);
  meta.reset();
  EXPECT_EQ(1, FakeCaps::destroyed);
}

TEST_F(MetaDataTest, PlatformFlagAndModes) {
  values[u"controllerplatformtype"] = u"2";
  auto meta = make(1);
  MediaTypeDB* media = meta->getMediaTypeDB();
  ASSERT_NE(nullptr, media);
  EXPECT_EQ(1, media->controllerPlatform());
  // mode 1 hands no plug-in folder; an empty plugin_scope gives none on every call
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(nullptr, calls[0].plugins);
  EXPECT_FALSE(calls[0].writable);
  EXPECT_EQ(nullptr, meta->getPluginFolder(0));
  EXPECT_EQ(nullptr, meta->getPluginFolder(0));

  // The value counts as a whole: "2" set the flag above, while "20", which only begins with the
  // same digit, leaves it 0.
  values[u"controllerplatformtype"] = u"20";
  auto other = make(0);
  ASSERT_NE(nullptr, other->getCapsDB(1));
  EXPECT_TRUE(calls.back().writable);
  EXPECT_EQ(0, other->getMediaTypeDB()->controllerPlatform());
}

TEST_F(MetaDataTest, FailuresGiveNullAndAreTriedAgain) {
  // Printer, module and lock are required, and the object is refused if one is null. The last
  // argument may be null, as make shows.
  EXPECT_EQ(nullptr, CreateMetaData(module, &lock, nullptr, 0, nullptr));
  EXPECT_EQ(nullptr, CreateMetaData(nullptr, &lock, printer.get(), 0, nullptr));
  EXPECT_EQ(nullptr, CreateMetaData(module, nullptr, printer.get(), 0, nullptr));

  bool fail = true;
  // Takes the place of the fixture's creator and reads fail anew at each call, so one metadata
  // object meets failure first and success later. A null client is not remembered.
  SetCapsDBCreator([&](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool, PluginIF*) -> CapsDBIF* {
    if (fail) return nullptr;
    return new FakeCaps();
  });
  auto meta = make(1);
  EXPECT_EQ(nullptr, meta->getCapsDB(0));
  EXPECT_EQ(nullptr, meta->getMediaTypeDB());  // no client, no media types
  EXPECT_EQ(nullptr, meta->getLangDB(0));
  ASSERT_NE(nullptr, meta->getPaperDB());  // standard papers need no client
  fail = false;
  EXPECT_NE(nullptr, meta->getCapsDB(0));
  EXPECT_NE(nullptr, meta->getLangDB(0));
  EXPECT_NE(nullptr, meta->getMediaTypeDB());
}

}  // namespace
