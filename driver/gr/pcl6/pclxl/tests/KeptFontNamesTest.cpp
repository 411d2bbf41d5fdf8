// The font names kept between processes: the table's bytes, what a scan
// takes from it and what it reads again, and the map of installed faces
// built over it.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>

#include "FontTestUtil.h"
#include "KeptFontNames.h"
#include "StringUtil.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/testing/TempRoot.h"

namespace {

const std::u16string kFolder = u"C:\\Windows\\Fonts";
const uint64_t kNow = 133'000'000'000'000'000ull;
const FontFileStamp kOld{1000, kNow - KeptFontNames::kSettled - 1};

std::u16string tableOfUser() {
  char16_t local[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local), S_OK);
  return std::u16string(local) + u"\\TESKA\\font-names.dat";
}

KeptFontNames::Entries keptIn(const std::u16string& table) {
  ByteVector bytes;
  KeptFontNames::Entries entries;
  if (SharedFile::read(table, bytes)) {
    EXPECT_TRUE(KeptFontNames::decode(bytes, kFolder, entries));
  }
  return entries;
}

// The listing's stamp of a file of the root's fonts folder.
FontFileStamp stampOf(const std::u16string& fontsFolder, const std::u16string& name) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((fontsFolder + u"\\" + name).c_str(), &found);
  EXPECT_NE(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  return {uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow,
          uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32 | found.ftLastWriteTime.dwLowDateTime};
}

std::u16string windowsFonts() {
  char16_t windows[261] = {};
  const UINT length = GetSystemWindowsDirectoryW(windows, 261);
  return std::u16string(windows, length) + u"\\Fonts";
}

// A font of the test set in the root's fonts folder, written long ago.
void installOldFont(const std::string& name) {
  const std::string path = tesnav::rootSubfolder("Windows/Fonts") + "/" + name;
  const FontBytes bytes = fileBytes(testFont(name));
  tesnav::testing::writeFile(path, std::string(bytes.begin(), bytes.end()));
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

}  // namespace

TEST(KeptFontNames, ATableReadsBackAsWrittenAndADamagedOneAsNone) {
  KeptFontNames::Entries entries;
  entries[u"a.ttf"] = {kOld, {u"Face A", u"Face A Regular"}};
  entries[u"b.ttc"] = {{7, 8}, {}};
  const ByteVector bytes = KeptFontNames::encode(kFolder, entries);
  KeptFontNames::Entries back;
  ASSERT_TRUE(KeptFontNames::decode(bytes, kFolder, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[u"a.ttf"].names, entries[u"a.ttf"].names);
  EXPECT_TRUE(back[u"b.ttc"].stamp == entries[u"b.ttc"].stamp);

  EXPECT_FALSE(KeptFontNames::decode(bytes, u"D:\\Windows\\Fonts", back));  // another folder's
  EXPECT_TRUE(back.empty());
  for (size_t cut : {size_t(0), size_t(10), bytes.size() / 2, bytes.size() - 1})
    EXPECT_FALSE(KeptFontNames::decode(ByteVector(bytes.begin(), bytes.begin() + long(cut)), kFolder, back)) << cut;
  for (size_t at = 0; at < bytes.size(); at += 7) {
    ByteVector bad = bytes;
    bad[at] ^= 0x5A;
    EXPECT_FALSE(KeptFontNames::decode(bad, kFolder, back)) << at;
    EXPECT_TRUE(back.empty());
  }
}

TEST(KeptFontNames, AScanTakesOnlyFilesAsTheyWereAndKeepsOnlySettledOnes) {
  tesnav::testing::freshRoot();
  const std::u16string table = tableOfUser();
  {
    KeptFontNames kept(kFolder, table, kNow);
    EXPECT_EQ(kept.find(u"a.ttf", kOld), nullptr);
    kept.remember(u"a.ttf", kOld, {u"Face A"});
    kept.remember(u"new.ttf", {5, kNow - 10}, {u"Face New"});  // written just now: read again next time
    kept.save();
  }
  EXPECT_EQ(keptIn(table).size(), 1u);
  {
    KeptFontNames kept(kFolder, table, kNow);
    ASSERT_NE(kept.find(u"a.ttf", kOld), nullptr);
    EXPECT_EQ(*kept.find(u"a.ttf", kOld), std::vector<std::u16string>{u"Face A"});
    EXPECT_EQ(kept.find(u"a.ttf", {kOld.size + 1, kOld.written}), nullptr);
    EXPECT_EQ(kept.find(u"a.ttf", {kOld.size, kOld.written + 1}), nullptr);
    EXPECT_EQ(kept.find(u"new.ttf", {5, kNow - 10}), nullptr);
  }
  {
    // A scan that no longer finds the file drops it.
    KeptFontNames kept(kFolder, table, kNow);
    kept.save();
  }
  EXPECT_TRUE(keptIn(table).empty());
}

TEST(KeptFontNames, TheMapOfInstalledFacesTakesTheNamesKeptForAFileAsItIs) {
  tesnav::testing::freshRoot();
  installOldFont("TesnavTest.ttf");
  installOldFont("TesnavColl.ttc");
  const std::u16string fonts = windowsFonts();
  // Names planted for one file as it is now, and for the other as it was.
  KeptFontNames::Entries planted;
  planted[u"TesnavTest.ttf"] = {stampOf(fonts, u"TesnavTest.ttf"), {u"Planted Face"}};
  FontFileStamp before = stampOf(fonts, u"TesnavColl.ttc");
  before.written -= 1;
  planted[u"TesnavColl.ttc"] = {before, {u"Stale Face"}};
  ASSERT_TRUE(SharedFile::write(tableOfUser(), KeptFontNames::encode(fonts, planted)));

  const auto map = FontMap::entries();
  EXPECT_EQ(map.count(u"Planted Face"), 1u);
  EXPECT_EQ(map.count(u"Tesnav Test"), 0u);  // the real name of the planted file
  EXPECT_EQ(map.count(u"Stale Face"), 0u);
  EXPECT_EQ(map.count(u"Tesnav Coll B Bold"), 1u);

  // The table now holds the collection's own names, read from it.
  ByteVector bytes;
  KeptFontNames::Entries kept;
  ASSERT_TRUE(SharedFile::read(tableOfUser(), bytes));
  ASSERT_TRUE(KeptFontNames::decode(bytes, fonts, kept));
  const FontBytes collection = fileBytes(testFont("TesnavColl.ttc"));
  EXPECT_EQ(kept[u"TesnavColl.ttc"].names, FontMap::collectEntries(collection.data(), collection.size()));
  EXPECT_EQ(kept[u"TesnavTest.ttf"].names, std::vector<std::u16string>{u"Planted Face"});
}
