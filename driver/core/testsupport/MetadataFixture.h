// A driver archive and a printer for the database tests: the test program's
// own ini names an archive in its folder, written from the given entries.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CurrentValueSource.h"
#include "ModuleConfig.h"
#include "PrinterHandle.h"
#include "StorageBridge.h"
#include "StringUtil.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "ZipFixture.h"

namespace metadatatest {

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A module of our own in a folder of this test, so that its ini and
    // archive belong to this test alone.
    const std::string folder = tesnav::testing::tempFolder("module") + "/";
    const std::string copy = folder + "tesnavgr.dll";
    tesnav::testing::writeFile(copy, tesnav::testing::readFile(tesnav::testing::driverFolder() + "/ttrackid64.dll"));
    module = LoadLibraryW(tesnav::windowsPath(copy).c_str());
    ASSERT_NE(nullptr, module);
    ini = folder + "tesnavcl.ini";
    archive = folder + "data.cfz";
    tesnav::testing::writeFile(ini, "[common_scope]\r\nArchive_FileName=data.cfz\r\n");
    tesnav::spool::PrinterConfig config;
    config.name = u"Metadata Printer";
    config.driverName = u"Teska Metadata Driver";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer = PrinterHandle::create(u"Metadata Printer", 0);
    ASSERT_NE(nullptr, printer);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  // Writes the archive and gives it the time stamp.
  void writeArchive(const std::vector<zipfixture::Entry>& entries,
                    const FileDateTime& time = FileDateTime{2025, 4, 3, 2, 1, 0}) {
    ASSERT_TRUE(zipfixture::writeZip(archive, entries));
    setArchiveTime(time);
  }
  void setArchiveTime(const FileDateTime& time) {
    ASSERT_TRUE(storage_bridge::setTime(tesnav::windowsPath(archive), time));
  }
  std::u16string cacheFile(const std::u16string& name) const {
    return storage_bridge::commonAppDataFolder() + u"\\TESKA\\Teska Metadata Driver\\_common\\" + name;
  }
  std::string cacheBytes(const std::u16string& name) const {
    return tesnav::testing::readFile(tesnav::nativePath(cacheFile(name)));
  }

  HMODULE module = nullptr;
  std::string ini;
  std::string archive;
  std::unique_ptr<PrinterHandle> printer;
};

// Current values by item name; every text handed out is counted back.
class FakeValues : public CurrentValueSource {
 public:
  std::vector<std::pair<std::u16string, std::u16string>> values;
  int outstanding = 0;
  char16_t* getItemCurrentValue(const char16_t* name) override {
    for (const auto& v : values)
      if (v.first == name) {
        char16_t* text = new char16_t[v.second.size() + 1];
        std::copy(v.second.begin(), v.second.end(), text);
        text[v.second.size()] = 0;
        ++outstanding;
        return text;
      }
    return nullptr;
  }
  bool releaseStream(char16_t* text) override {
    delete[] text;
    --outstanding;
    return true;
  }
};

}  // namespace metadatatest
