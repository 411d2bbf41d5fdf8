/*
 * Checks how the image-primitives library named in an ini file is bound and used for scaling. Each
 * test gets a folder with a driver module, two candidate libraries and its own ini text.
 * IPP_Interface gives an object when the configured library has what it needs, and IppImageResizer
 * binds through the module as well, leaving its target alone whenever it cannot work.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "IPP_Interface.h"
#include "IppImageResizer.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// A driver folder of its own: a module "tesnavxx.dll" (any loadable library
// will do) beside a tesnavcl.ini naming the image-primitives library.
class ImagePrimitivesBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = tesnav::testing::tempFolder("ipp");
    fs::copy_file(tesnav::testing::driverFolder() + "/tippcore64.dll", folder_ + "/tesnavxx.dll");
    fs::copy_file(tesnav::testing::driverFolder() + "/tippcore64.dll", folder_ + "/tippcore64.dll");
    fs::copy_file(std::string(TESNAV_BINARY_DIR) + "/testlibs/tippnozero.dll", folder_ + "/tippnozero.dll");
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  // Writes the ini before loading, so a test can call this again to change the configuration. The
  // altered search path makes the loader look for dependencies in the folder of the module.
  HMODULE load(const std::string& ini) {
    tesnav::testing::writeFile(folder_ + "/tesnavcl.ini", ini);
    module_ =
        LoadLibraryExW(tesnav::windowsPath(folder_ + "/tesnavxx.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module_;
  }
  std::string folder_;
  HMODULE module_ = nullptr;
};

std::vector<BYTE> picture3x2() {
  // Rows of 9 bytes padded to 12.
  std::vector<BYTE> px(24, 0);
  // Each row has one value, 200 above and 100 below, so a scaled row tells which source row it
  // came from.
  for (int i = 0; i < 9; ++i) px[i] = 200, px[12 + i] = 100;
  return px;
}

}  // namespace

TEST_F(ImagePrimitivesBinding, BindsTheConfiguredLibrary) {
  HMODULE module = load("[common_scope]\r\nIPP_DllName=tippcore64.dll\r\n");
  ASSERT_NE(module, nullptr);
  auto ipp = IPP_Interface::create(module);
  ASSERT_TRUE(ipp);
  EXPECT_NE(ipp->ippiResize_8u_C3R, nullptr);
  EXPECT_FALSE(IPP_Interface::create(nullptr));
}

TEST_F(ImagePrimitivesBinding, RefusesAMissingKeyOrAPartialLibrary) {
  HMODULE module = load("[common_scope]\r\nOther=1\r\n");
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(IPP_Interface::create(module));
  // Called for the ini it rewrites; create is still asked with the first handle and must see the
  // new text.
  load("[common_scope]\r\nIPP_DllName=tippnozero.dll\r\n");
  EXPECT_FALSE(IPP_Interface::create(module));
}

TEST_F(ImagePrimitivesBinding, ResizerScalesPaddedRowsAndRetriesAfterAFailure) {
  HMODULE module = load("[common_scope]\r\n");
  // The resizer is made while no library is configured. It has to try again at a later call rather
  // than remember the failure.
  IppImageResizer resizer(module);
  std::vector<BYTE> target = {1, 2, 3};
  resizer.resize(picture3x2(), 3, 2, 5, 4, 24, target);
  EXPECT_EQ(target, (std::vector<BYTE>{1, 2, 3})) << "no library: target untouched";

  load("[common_scope]\r\nIPP_DllName=tippcore64.dll\r\n");
  resizer.resize(picture3x2(), 0, 2, 5, 4, 24, target);
  EXPECT_EQ(target.size(), 3u) << "empty source width: untouched";
  resizer.resize(picture3x2(), 3, 2, 5, 4, 24, target);
  // Index 48 is the start of the fourth row, 3 * 16, and index 15 is the one padding byte of the
  // first.
  ASSERT_EQ(target.size(), 64u);  // 4 rows of 15 bytes raised to 16
  EXPECT_EQ(target[0], 200);      // top rows come from the first source row
  EXPECT_EQ(target[48], 100);     // bottom rows from the second
  EXPECT_EQ(target[15], 0);       // row padding stays zero

  // Two rows of 12 bytes need 24, and only 10 are given.
  std::vector<BYTE> shortSource(10, 0);
  std::vector<BYTE> kept = {7};
  resizer.resize(shortSource, 3, 2, 5, 4, 24, kept);
  EXPECT_EQ(kept, (std::vector<BYTE>{7})) << "a source shorter than its rows is refused";
}
