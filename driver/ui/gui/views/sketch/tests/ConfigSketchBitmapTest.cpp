/*
 * Runs the whole sketch rendering against DLLs copied into a temporary driver folder, from the ini
 * file to the finished BMP bytes. The recording library reports success without drawing, so tests
 * with it see the bare canvas, while the test with tesnavuo.dll expects real drawing. make has to
 * come first in a test, since it writes the ini file and then creates the sketch that depends on
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ConfigSketchBitmap.h"
#include "CriticalSection.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// A driver folder of its own: a module "tesnavxx.dll" whose tesnavcl.ini
// names the output-image library (the real one or the recording stand-in)
// and, or not, the image-primitives library.
class ConfigSketchBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_.attach();
    folder_ = tesnav::testing::tempFolder("sketch");
    const std::string driver = tesnav::testing::driverFolder() + "/";
    const std::string libs = std::string(TESNAV_BINARY_DIR) + "/testlibs/";
    // The module is just a renamed copy of the recording library; the tests need it for the folder
    // it is loaded from.
    fs::copy_file(libs + "recordingtoi.dll", folder_ + "/tesnavxx.dll");
    fs::copy_file(libs + "recordingtoi.dll", folder_ + "/recording.dll");
    fs::copy_file(driver + "tesnavuo.dll", folder_ + "/tesnavuo.dll");
    fs::copy_file(driver + "tippcore64.dll", folder_ + "/tippcore64.dll");
    module_ =
        LoadLibraryExW(tesnav::windowsPath(folder_ + "/tesnavxx.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  void TearDown() override {
    // The sketch was handed the module and the lock, so it goes before either of them.
    sketch_.reset();
    FreeLibrary(module_);
    lock_.detach();
  }
  ConfigSketchBitmap* make(const std::string& outputImage, bool primitives, SIZE size) {
    std::string ini = "[ui_scope]\r\nOutputImage_DllName=" + outputImage + "\r\n[common_scope]\r\n";
    if (primitives) ini += "IPP_DllName=tippcore64.dll\r\n";
    tesnav::testing::writeFile(folder_ + "/tesnavcl.ini", ini);
    sketch_ = ConfigSketchBitmap::create(nullptr, nullptr, nullptr, size, &lock_, module_);
    return sketch_.get();
  }

  CriticalSection lock_;
  std::string folder_;
  HMODULE module_ = nullptr;
  std::shared_ptr<ConfigSketchBitmap> sketch_;
  const ConfigSketchBitmap::Settings settings_{{u"duplex", u"opentoleft"}, {u"nup", u"2"}};
};

TEST_F(ConfigSketchBitmapTest, AnswersTheBmpFileOfThePictureSize) {
  struct Case {
    LONG side;
    size_t bytes;
  };
  // Sizes are 54 header bytes plus padded rows: 32 * 96 gives 3126 in all, 33 * 100 gives 3354.
  for (Case c : {Case{32, 3126}, Case{33, 3354}}) {
    ASSERT_TRUE(make("recording.dll", true, SIZE{c.side, c.side}));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(sketch_->render(settings_, bytes)) << "sizes unknown: {0, 0} still painted";
    EXPECT_EQ(bytes.size(), c.bytes);
    // Byte 54 is the first byte after the headers, the blue part of the first stored pixel.
    EXPECT_EQ(bytes[54], 254) << "the canvas colour survives where nothing is painted";
  }
}

TEST_F(ConfigSketchBitmapTest, TheOutputImageLibraryDrawsThePicture) {
  ASSERT_TRUE(make("tesnavuo.dll", true, SIZE{40, 40}));
  std::vector<BYTE> bytes;
  ASSERT_TRUE(sketch_->render(settings_, bytes));
  ASSERT_EQ(bytes.size(), 54u + 40 * 120);
  // A row of 40 pixels is exactly 120 bytes, so there is no zero padding that could pass for
  // drawing.
  EXPECT_TRUE(std::any_of(bytes.begin() + 54, bytes.end(), [](BYTE b) { return b != 254; }));
}

TEST_F(ConfigSketchBitmapTest, WithoutEitherLibraryThereIsNoPictureAndTheBytesStay) {
  // A failed render must leave the caller's vector as it was, so it starts with contents that can
  // be recognised.
  const std::vector<BYTE> before = {7, 7};
  for (auto [library, primitives] : {std::pair{"absent.dll", true}, std::pair{"recording.dll", false}}) {
    ConfigSketchBitmap* sketch = make(library, primitives, SIZE{32, 32});
    ASSERT_TRUE(sketch) << "the binding exists without its library";
    std::vector<BYTE> bytes = before;
    EXPECT_FALSE(sketch->render(settings_, bytes)) << library;
    EXPECT_EQ(bytes, before) << library;
  }
}

TEST_F(ConfigSketchBitmapTest, ReadsASettingOrNothing) {
  ASSERT_TRUE(make("recording.dll", true, SIZE{8, 8}));
  EXPECT_EQ(sketch_->getSetting(u"nup", settings_), u"2");
  // A setting that is not in the map reads as an empty text, not as an error.
  EXPECT_EQ(sketch_->getSetting(u"documentsize", settings_), u"");
}

}  // namespace
