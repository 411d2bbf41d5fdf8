// The installed fonts' table kept between processes: what it gives is what
// reading the font files gives, and a changed, added or removed file, or a
// damaged table, is read again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tesnav/Gdi.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/testing/TempRoot.h"

namespace fs = std::filesystem;
using namespace tesnav::gdi;

namespace {

// Every field of every installed face, in order, one line each.
std::vector<std::string> described(const std::vector<DeviceFont>& fonts) {
  std::vector<std::string> lines;
  for (const DeviceFont& f : fonts) {
    std::string line = tesnav::utf8FromUtf16(f.family + u"|" + f.fullName + u"|" + f.style) + "|" +
                       std::to_string(f.bold) + std::to_string(f.italic) + "|" + std::to_string(f.fontType) + "|" +
                       f.file + "|";
    for (int charset : f.charsets) line += std::to_string(charset) + ",";
    lines.push_back(line);
  }
  return lines;
}

// Goes by the name in the fonts folder, not by what a link leads to, so a relinked file is found
// under its old name. A file that gives several faces lists its family once for each.
std::vector<std::string> facesOf(const std::vector<DeviceFont>& fonts, const std::string& fileName) {
  std::vector<std::string> families;
  for (const DeviceFont& f : fonts)
    if (fs::path(f.file).filename() == fileName) families.push_back(tesnav::utf8FromUtf16(f.family));
  return families;
}

class FontTable : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::testing::freshRoot();
    fonts_ = tesnav::rootFolder() + "/Windows/Fonts";
    table_ = tesnav::rootFolder() + "/Windows/FontCache/installed-fonts.dat";
    read_ = described(installedFonts());  // seeds the folder and reads every file
  }
  // The list of fonts outlives a test within the process; dropping it here keeps a changed folder
  // from showing in the next test.
  void TearDown() override { rescanInstalledFonts(); }

  // Drops the list held in the process first, so that the answer has to come from the kept table
  // and the font files, as it would in a new process.
  std::vector<DeviceFont> again() {
    rescanInstalledFonts();
    return installedFonts();
  }
  // The folder's link of that name leads to another packaged file.
  void relink(const std::string& name, const std::string& otherName) {
    // The target is read before anything is removed. read_symlink throws if otherName is not a
    // link.
    const fs::path target = fs::read_symlink(fs::path(fonts_) / otherName);
    fs::remove(fs::path(fonts_) / name);
    fs::create_symlink(target, fs::path(fonts_) / name);
  }

  std::string fonts_, table_;
  std::vector<std::string> read_;
};

}  // namespace

TEST_F(FontTable, AKeptTableGivesWhatReadingTheFilesGives) {
  // Guards the comparison below, which two empty lists would pass as well.
  ASSERT_GT(read_.size(), 10u);
  ASSERT_TRUE(fs::exists(table_));
  EXPECT_EQ(described(again()), read_);
}

TEST_F(FontTable, AChangedAddedOrRemovedFileIsReadAgain) {
  if (!fs::is_symlink(fs::path(fonts_) / "LiberationMono-Regular.ttf") ||
      !fs::exists(fs::path(fonts_) / "DejaVuSans.ttf"))
    GTEST_SKIP() << "the folder was not seeded with links to the packaged fonts";
  ASSERT_EQ(facesOf(installedFonts(), "LiberationMono-Regular.ttf"), std::vector<std::string>{"Liberation Mono"});

  relink("LiberationMono-Regular.ttf", "DejaVuSans.ttf");
  // The name has stayed the same and the family has changed, so a table that went by file names
  // alone would still say Liberation Mono.
  EXPECT_EQ(facesOf(again(), "LiberationMono-Regular.ttf"), std::vector<std::string>{"DejaVu Sans"});

  fs::copy_file(fs::path(fonts_) / "DejaVuSans-Bold.ttf", fs::path(fonts_) / "Added.ttf");
  EXPECT_EQ(facesOf(again(), "Added.ttf"), std::vector<std::string>{"DejaVu Sans"});

  fs::remove(fs::path(fonts_) / "Added.ttf");
  fs::remove(fs::path(fonts_) / "DejaVuSerif.ttf");
  const std::vector<DeviceFont> left = again();
  EXPECT_TRUE(facesOf(left, "Added.ttf").empty());
  EXPECT_TRUE(facesOf(left, "DejaVuSerif.ttf").empty());
  // Added.ttf has come and gone, so against the first reading just the one face of DejaVuSerif.ttf
  // is missing.
  EXPECT_EQ(left.size() + 1, read_.size());
}

TEST_F(FontTable, ADamagedTableIsReadAsNoTable) {
  const std::string whole = tesnav::testing::readFile(table_);
  ASSERT_FALSE(whole.empty());
  // Covers an empty file, foreign content, a table cut in half or by one byte, one byte too many,
  // an impossible count, and overwritten bytes in the middle, where the length still fits.
  const std::string damaged[] = {
      "",
      "garbage",
      whole.substr(0, whole.size() / 2),
      whole.substr(0, whole.size() - 1),
      whole + "x",
      std::string(whole).replace(8, 4, "\xff\xff\xff\xff"),  // the file count
      std::string(whole).replace(whole.size() / 3, 24, std::string(24, '\xff')),
  };
  for (const std::string& bytes : damaged) {
    tesnav::testing::writeFile(table_, bytes);
    // Damage must cost nothing but a fresh reading: the faces are the same, and the table is
    // written again byte for byte, which also requires writing it to be repeatable.
    EXPECT_EQ(described(again()), read_) << bytes.size() << " bytes";
    EXPECT_EQ(tesnav::testing::readFile(table_), whole) << "written again whole";
  }
}
