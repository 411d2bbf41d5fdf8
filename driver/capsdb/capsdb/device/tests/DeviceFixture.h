// A fake printer for the device tests: writes the description the fake
// communication libraries answer from, and names the database module path
// in the driver folder so that the bindings find the fakes beside it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/testing/TempRoot.h"

class FakePrinter : public ::testing::Test {
 protected:
  // A printer of the sample model with two trays, options and memory.
  static constexpr const char* kSample =
      "address=192.0.2.10\n"
      "community=tamvor\n"
      "model=Teska Sample C300\n"
      "sysobjectid=.iso.org.dod.internet.private.enterprises.58213.1.1\n"
      "interpreters=PCL 5e|PCL XL Emulation\n"
      "colorants=4\n"
      "mediaunit=4\nmediafeed=420000\nmediacross=297000\n"
      "memory=805306368\n"
      "options=3,7\noptions128=9\nentries=fax:1|scanner:0\n"
      "languages=5,17\n"
      "plugins=watermark:1|borderline:0\n"
      "securityprint=1\n"
      "tray=Tray 1|297|210|1||0|3|8|1\n"
      "tray=Tray 3 (LCT)|210|297|8388608|1:8|0|13|9|7\n";

  void describe(const std::string& text) {
    tesnav::testing::writeFile(tesnav::rootFolder() + "/fake-device.txt", text);
  }
  void describeSample(const std::string& extra = {}) { describe(std::string(kSample) + extra); }
  static std::u16string modulePath() { return tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavcd.dll"); }
};
