// The rows the description check keeps stay within their room, leave no
// name in the temporary folder, and are kept only for a picture that
// passes its check and is drawn.
#include "KeptPictures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DescriptionReader.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::tempFolder;
using tesnav::testing::writeFile;

// A colour picture of width x height, its rows 3 x width + 1 bytes apart.
std::string writePicture(const std::string& path, uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 31 + i / 7);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width, image.height = height, image.format = PNG_FORMAT_RGB;
  EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) << image.message;
  return path;
}

size_t namesIn(const std::string& folder) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.exists() ? 1 : 0;
  return n;
}

TEST(KeptPictures, RowsAreKeptWithinTheirRoomInFilesWithoutNames) {
  const std::string pictures = tempFolder("kept-pictures") + "/";
  const std::string big = writePicture(pictures + "big.png", 300, 200),
                    small = writePicture(pictures + "small.png", 30, 20);
  const uint64_t bigRows = 200 * bitmapRowBytes(300), smallRows = 20 * bitmapRowBytes(30);
  // Room for one of the two: whichever is checked first, the other finds
  // none.
  const struct {
    const char* name;
    uint64_t room;
    size_t files;
  } cases[] = {{"the big picture's rows", bigRows, 2}, {"one file", bigRows + smallRows, 1}};
  for (const auto& c : cases) {
    const std::string temporary = tempFolder("kept-temp");
    KeptPictures kept(temporary, c.room, c.files);
    std::string why;
    ASSERT_TRUE(checkPictureBodies({{big, 2}, {small, 1}}, why, &kept)) << c.name << ": " << why;
    const bool bigKept = kept.take(big) != nullptr, smallKept = kept.take(small) != nullptr;
    EXPECT_NE(bigKept, smallKept) << c.name << ": both kept in the room of one, or none";
    EXPECT_EQ(kept.used(), bigKept ? bigRows : smallRows) << c.name;
    EXPECT_EQ(kept.files(), 1u) << c.name;
    EXPECT_EQ(namesIn(temporary), 0u) << c.name << ": a kept picture's file has a name";
  }
}

TEST(KeptPictures, NothingIsKeptOfABrokenPictureOrOneNotDrawn) {
  const std::string pictures = tempFolder("kept-pictures") + "/", temporary = tempFolder("kept-temp");
  const std::string good = writePicture(pictures + "good.png", 300, 200);
  // The same picture with its last bytes of data cut off: the check fails
  // after the rows before began to be written.
  std::string bytes = readFile(good);
  const size_t end = bytes.rfind("IEND") - 4;
  const std::string cut = pictures + "cut.png";
  writeFile(cut, bytes.substr(0, end - 40) + bytes.substr(end));
  KeptPictures kept(temporary);
  std::string why;
  EXPECT_FALSE(checkPictureBodies({{cut, 3}}, why, &kept));
  EXPECT_EQ(why.rfind(cut + ": ", 0), 0u) << why;
  EXPECT_EQ(kept.take(cut), nullptr);
  // A picture only filled as a pattern has no drawing to keep it for.
  ASSERT_TRUE(checkPictureBodies({{good, 0}}, why, &kept)) << why;
  EXPECT_EQ(kept.take(good), nullptr);
  EXPECT_EQ(kept.used(), 0u) << "the room of what was not kept was not given back";
  EXPECT_EQ(kept.files(), 0u);
}

}  // namespace
