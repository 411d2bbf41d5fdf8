/*
 * Checks who gets the plug-in folder when the configuration lists a plug-in. The fixture lays out
 * a driver folder with one plug-in library and an ini file that names it, and its creator notes
 * the folder pointer passed for each new client. One test compares two modes of the metadata
 * object; the other asks the metadata interface twice and counts the lines written to the folder's
 * log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "CriticalSection.h"
#include "FakeCaps.h"
#include "FakeDriverFolder.h"
#include "MetaData.h"
#include "MetadataInterface.h"
#include "PluginIF.h"
#include "Printer.h"
#include "PrinterHandle.h"

namespace {

// The plug-ins of the configuration behind both metadata kinds.
class MetadataPlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("TESNAV_FAKE_PLUGIN_FAIL");
    drv_.add(FakeDriverFolder::testLibrary("testplugin_full.dll"), "Plugin/full.dll");
    drv_.add(tesnav::testing::driverFolder() + "/tesnavcd.dll", "tesnavcd.dll");
    drv_.ini("[common_scope]\r\nCapsDB_DllName=tesnavcd.dll\r\n[plugin_scope]\r\nfull=Plugin\\full.dll\r\n");
    ASSERT_NE(drv_.module(), nullptr);
    handed.clear();
    SetCapsDBCreator(
        [this](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool, PluginIF* plugins) -> CapsDBIF* {
          // Kept for comparison only, null included, since a missing folder is one of the expected
          // results.
          handed.push_back(plugins);
          return new metadatatest::FakeCaps();
        });
  }
  void TearDown() override { SetCapsDBCreator(nullptr); }

  FakeDriverFolder drv_{TESNAV_HOST_MODULE, "tesnavgr.dll"};
  CriticalSection lock_;
  std::vector<PluginIF*> handed;
};

TEST_F(MetadataPlugins, ModesDecideWhetherTheDatabaseGetsTheFolder) {
  auto printer = PrinterHandle::create(u"Office", 0);
  std::unique_ptr<MetaDataIF> job(CreateMetaData(drv_.module(), &lock_, printer.get(), 0, nullptr));
  ASSERT_NE(nullptr, job->getCapsDB(0));
  ASSERT_EQ(1u, handed.size());
  EXPECT_NE(nullptr, handed[0]);
  // The client and a direct request get the same folder object.
  EXPECT_EQ(handed[0], job->getPluginFolder(0));

  std::unique_ptr<MetaDataIF> validation(CreateMetaData(drv_.module(), &lock_, printer.get(), 1, nullptr));
  ASSERT_NE(nullptr, validation->getCapsDB(0));
  // Mode 1 passes null although the same configuration lists a plug-in, so the mode decides here
  // and not the ini file.
  EXPECT_EQ(nullptr, handed.back());
}

TEST_F(MetadataPlugins, EveryFolderRequestMakesTheJobObjects) {
  auto printer = std::make_shared<Printer>(PrinterHandle::create(u"Office", 0), 0);
  MetadataInterface metadata(drv_.module(), &lock_, nullptr, printer, nullptr, nullptr);
  ASSERT_NE(nullptr, metadata.getPluginFolder());
  ASSERT_NE(nullptr, metadata.getPluginFolder());
  // Two requests give two log lines: the second one does its work again and does not rely on the
  // first.
  EXPECT_EQ(2u, drv_.count("plugin-full: 20 1"));
}

}  // namespace
