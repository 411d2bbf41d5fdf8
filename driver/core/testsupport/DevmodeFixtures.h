// Stand-ins of the metadata for the devmode tests: an archive in memory, a
// device database with a printer devmode and a factory default, and the
// sources of the public field mapping.
#pragma once
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DeviceDBIF.h"
#include "DriverDevmode.h"
#include "FakeCapsDB.h"
#include "StorageFileAccess.h"

namespace {

class MemoryArchive : public StorageFileAccess {
 public:
  std::map<std::u16string, std::string> files;
  FileDateTime time;  // the archive's time stamp
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    auto it = files.find(path);
    if (it == files.end()) return false;
    bytes.assign(it->second.begin(), it->second.end());
    return true;
  }
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return time; }
};

class FakeDevice : public DeviceDBIF {
 public:
  bool hasPrinter = false;
  bool hasFactory = true;  // false: the archive holds no factory default
  DrvDevmode_S printer{};
  DrvDevmode_S factory{};
  uint32_t getDevmodeSize() override { return kDrvDevmodeSize; }
  bool getPrinterDevmode(DrvDevmode_S* dm) override {
    if (!hasPrinter) return false;
    *dm = printer;
    return true;
  }
  bool getDefaultDevmode(DrvDevmode_S* dm) override {
    if (!hasFactory) return false;
    *dm = factory;
    return true;
  }
};

class Sources : public DriverDevmodeSources {
 public:
  FakeCapsDB caps;
  FakeDevice device;
  CapsDBIF* getCapsDB() override { return &caps; }
  DeviceDBIF* getDeviceDB() override { return &device; }
  bool hasPaperDB() override { return true; }
  bool getPaperSizeById(int32_t id, int32_t& width, int32_t& height) override {
    if (id == 9) {
      width = 2100;
      height = 2970;
      return true;
    }
    if (id == 1) {
      width = 2159;
      height = 2794;
      return true;
    }
    return false;
  }
};

}  // namespace
