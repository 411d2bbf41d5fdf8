/*
 * Checks the two ways of reading stored files: from a folder and from a zip archive. Most tests
 * write a small archive with the zip fixture, point a StorageZipAccess at it and compare lists,
 * contents and times. Archives with an old file time are kept in memory by the process, so several
 * tests set the time back with utimensat and expect the same answers as from a freshly written
 * file, also after the archive is replaced. The last tests compare a folder with its packed
 * archive, including the one that the build produces.
 */
#include "StorageFileAccess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ZipFixture.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace fs = std::filesystem;
using tesnav::testing::readFile;
using tesnav::testing::tempFolder;
using tesnav::testing::writeFile;

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }
std::string textOf(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// Six entries that give four files: "gui/" is a folder, and the second main.dij repeats a name,
// where the first one counts. The order matters as well, since a fresh reader is expected to stand
// on paper.json.
std::vector<zipfixture::Entry> sampleEntries() {
  return {
      {"metadata/config/paper.json", "{\"a\":1}"},
      {"gui/", "", true},
      {"gui/layout/main.dij", "{}"},
      {"gui/empty.txt", ""},
      {"local.json", "{\"cached_dirs\":[\"gui/shortcut\"]}"},
      {"gui/layout/main.dij", "duplicate"},
  };
}

// Takes a native path and converts it, as the access object is given Windows paths. The archive
// need not exist yet; one test creates it afterwards.
StorageZipAccess zipAccess(const std::string& path) {
  StorageZipAccess zip;
  zip.setArchivePath(tesnav::windowsPath(path));
  return zip;
}

TEST(NormalizeEntryPath, RemovesOneLeadingPrefix) {
  EXPECT_EQ(u"gui/layout/", NormalizeEntryPath(u"gui\\layout\\"));
  EXPECT_EQ(u"gui/layout/", NormalizeEntryPath(u".\\gui\\layout\\"));
  EXPECT_EQ(u"gui/layout/", NormalizeEntryPath(u"/gui/layout/"));
  // A single prefix is dropped: ".//gui" loses "./" and keeps the second slash, so it becomes
  // "/gui" and not "gui".
  EXPECT_EQ(u"/gui", NormalizeEntryPath(u".//gui"));
  EXPECT_EQ(u"", NormalizeEntryPath(u""));
}

TEST(StorageZipAccess, ListsEveryFileOnceSortedWithoutFolders) {
  const std::string path = tempFolder() + "/a.zip";
  ASSERT_TRUE(zipfixture::writeZip(path, sampleEntries()));
  StorageZipAccess zip = zipAccess(path);
  // Sorted by name, not in archive order, which starts with paper.json.
  const std::vector<std::u16string> expected = {u"gui/empty.txt", u"gui/layout/main.dij", u"local.json",
                                                u"metadata/config/paper.json"};
  EXPECT_EQ(expected, zip.list(u""));
}

TEST(StorageZipAccess, PrefixFormsSelectTheSameEntriesCaseSensitively) {
  const std::string path = tempFolder() + "/a.zip";
  ASSERT_TRUE(zipfixture::writeZip(path, sampleEntries()));
  StorageZipAccess zip = zipAccess(path);
  const std::vector<std::u16string> expected = {u"gui/empty.txt", u"gui/layout/main.dij"};
  // The last form has no slash: the prefix is compared as text and need not end at a folder
  // boundary.
  for (const char16_t* prefix : {u"gui\\", u"./gui/", u"/gui/", u".\\gui\\", u"gui"})
    EXPECT_EQ(expected, zip.list(prefix)) << tesnav::utf8FromUtf16(prefix);
  EXPECT_TRUE(zip.list(u"GUI/").empty());
  // Normalizes to "/gui/", and no entry name starts with a slash.
  EXPECT_TRUE(zip.list(u".//gui/").empty());
  // Reading locates entries without regard to letter case.
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(zip.read(u".\\GUI\\Layout\\MAIN.dij", bytes));
  EXPECT_EQ("{}", textOf(bytes));
}

TEST(StorageZipAccess, ReadReplacesContentAndReadsEmptyEntries) {
  const std::string path = tempFolder() + "/a.zip";
  ASSERT_TRUE(zipfixture::writeZip(path, sampleEntries()));
  StorageZipAccess zip = zipAccess(path);
  std::vector<uint8_t> bytes = bytesOf("stale");
  EXPECT_TRUE(zip.read(u"gui/empty.txt", bytes));
  EXPECT_TRUE(bytes.empty());
  bytes = bytesOf("stale");
  // Unlike SharedFile::read, a failed read from an archive empties the output, so stale bytes
  // cannot be taken for content.
  EXPECT_FALSE(zip.read(u"missing.json", bytes));
  EXPECT_TRUE(bytes.empty());
  // A folder entry exists in the archive but does not count as a readable file.
  EXPECT_FALSE(zip.read(u"gui/", bytes));
}

TEST(StorageZipAccess, TimesOfEntriesAndOfTheArchive) {
  const std::string path = tempFolder() + "/a.zip";
  ASSERT_TRUE(zipfixture::writeZip(path, sampleEntries()));
  StorageZipAccess zip = zipAccess(path);
  const FileDateTime entry = zip.fileTime(u"metadata\\config\\paper.json");
  EXPECT_EQ(2024, entry.year);
  EXPECT_EQ(3, entry.month);
  EXPECT_EQ(15, entry.day);
  EXPECT_EQ(10, entry.hour);
  EXPECT_EQ(20, entry.minute);
  // Zip entries store their time in steps of two seconds, so an exact comparison needs an even
  // number such as 30.
  EXPECT_EQ(30, entry.second);
  EXPECT_TRUE(FileTimeEquals(FileDateTime(), zip.fileTime(u"missing")));

  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
  // An empty name asks for the time of the archive file itself.
  const FileDateTime archive = zip.fileTime(u"");
  EXPECT_GE(archive.year, 2000);
  EXPECT_FALSE(FileTimeEquals(archive, FileDateTime()));
}

TEST(StorageZipAccess, WriteIsRefusedAndLeavesTheArchive) {
  const std::string path = tempFolder() + "/a.zip";
  ASSERT_TRUE(zipfixture::writeZip(path, sampleEntries()));
  // The whole file is compared, so a refused write must not change a single byte, whether the
  // entry exists or is new.
  const std::string before = readFile(path);
  StorageZipAccess zip = zipAccess(path);
  EXPECT_FALSE(zip.write(u"local.json", bytesOf("{}")));
  EXPECT_FALSE(zip.write(u"new.json", bytesOf("{}")));
  EXPECT_EQ(before, readFile(path));
}

TEST(StorageZipAccess, BadArchivesFailSoftly) {
  const std::string folder = tempFolder();
  const std::string good = folder + "/good.zip";
  ASSERT_TRUE(zipfixture::writeZip(good, {{"big.bin", std::string(100000, 'x') + "tail"}, {"small.txt", "abc"}}));
  const std::string bytes = readFile(good);
  // Empty content means that no file is written. A zip ends with a record of 22 bytes when it has
  // no comment, so cutting off 30 bytes removes that record and the last 8 bytes of the directory.
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"missing", ""},
      {"text", "this is not a zip archive at all"},
      {"truncated", bytes.substr(0, bytes.size() / 2)},
      {"no-directory", bytes.substr(0, bytes.size() - 30)},
  };
  // Written just now, and long ago (kept by the process): the same failures.
  const timespec past[2] = {{1700000000, 0}, {1700000000, 0}};
  for (bool kept : {false, true})
    for (const Case& c : cases) {
      // The two passes use different file names, so the second does not meet an archive left by
      // the first.
      const std::string path = folder + "/" + c.name + (kept ? ".kept" : "") + ".zip";
      if (!c.content.empty()) writeFile(path, c.content);
      if (kept && !c.content.empty()) {
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), past, 0));
      }
      StorageZipAccess zip = zipAccess(path);
      std::vector<uint8_t> out;
      // Asked twice, because a failed first attempt must not leave anything behind that changes
      // the second answer.
      for (int again = 0; again < 2; ++again) {
        EXPECT_TRUE(zip.list(u"").empty()) << c.name << kept;
        EXPECT_FALSE(zip.read(u"small.txt", out)) << c.name << kept;
        EXPECT_TRUE(FileTimeEquals(FileDateTime(), zip.fileTime(u"small.txt"))) << c.name << kept;
      }
    }
  // Without an archive path the object behaves like one whose archive is missing.
  StorageZipAccess none;
  std::vector<uint8_t> out;
  EXPECT_TRUE(none.list(u"").empty());
  EXPECT_FALSE(none.read(u"small.txt", out));
}

TEST(StorageZipAccess, NamesTooLongForTheNameBufferAreSkipped) {
  const std::string path = tempFolder() + "/a.zip";
  // This name has 4 + 300 + 5 = 309 characters. Such an entry is neither listed nor readable, but
  // the search must go on past it to reach short.json.
  const std::string longName = "gui/" + std::string(300, 'n') + ".json";
  ASSERT_TRUE(zipfixture::writeZip(path, {{longName, "{}"}, {"gui/short.json", "[]"}}));
  StorageZipAccess zip = zipAccess(path);
  EXPECT_EQ((std::vector<std::u16string>{u"gui/short.json"}), zip.list(u"gui/"));
  std::vector<uint8_t> out;
  EXPECT_FALSE(zip.read(tesnav::utf16FromUtf8(longName), out));
  EXPECT_TRUE(zip.read(u"gui/short.json", out));
}

TEST(StorageZipAccess, DamagedEntryDataIsNotHandedOut) {
  const std::string path = tempFolder() + "/a.zip";
  const std::string payload(5000, 'q');
  ASSERT_TRUE(zipfixture::writeZip(path, {{"a.txt", payload}, {"b.txt", "fine"}}));
  std::string bytes = readFile(path);
  // Flip bytes inside the compressed data of the first entry (after its 30-byte
  // local header and 5-byte name).
  for (size_t i = 40; i < 48; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  writeFile(path, bytes);
  StorageZipAccess zip = zipAccess(path);
  std::vector<uint8_t> out;
  // Damage in one entry fails that entry alone and leaves the output empty; its neighbour still
  // reads.
  EXPECT_FALSE(zip.read(u"a.txt", out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(zip.read(u"b.txt", out));
  EXPECT_EQ("fine", textOf(out));
}

// An archive written long ago is kept in memory by the process: it must read
// as the file does, damaged entries included, and a replacement of the same
// size and time must show.
TEST(StorageZipAccess, AKeptArchiveReadsAsTheFileAndFollowsItsReplacement) {
  const timespec past[2] = {{1700000000, 0}, {1700000000, 0}};
  // Builds the archive beside its place, sets the old time and then renames it over the target.
  // The time has to be set before the rename, so that the replacement appears at once with the
  // same time as the archive it replaces.
  auto write = [&](const std::string& path, const std::string& note, bool damage) {
    std::vector<zipfixture::Entry> entries = sampleEntries();
    entries.push_back({"note.txt", note});
    entries.push_back({"z.txt", std::string(5000, 'q')});
    const std::string beside = path + ".new";
    if (!zipfixture::writeZip(beside, entries)) return false;
    if (damage) {
      std::string bytes = readFile(beside);
      // The name occurs in the entry's local header and again in the directory. Starting 100 bytes
      // before the end skips the directory's copy, which begins 27 bytes before the end. From the
      // local name, 5 characters lead to the data and 5 more go into it.
      const size_t at = bytes.rfind("z.txt", bytes.size() - 100) + 10;  // inside its compressed data
      for (size_t i = at; i < at + 8; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
      writeFile(beside, bytes);
    }
    return ::utimensat(AT_FDCWD, beside.c_str(), past, 0) == 0 && std::rename(beside.c_str(), path.c_str()) == 0;
  };
  const std::string young = tempFolder() + "/young.zip", kept = tempFolder() + "/kept.zip";
  ASSERT_TRUE(zipfixture::writeZip(young, sampleEntries()));
  ASSERT_TRUE(write(kept, "one", false));
  // "file" reads the archive written just now, "memory" the one with the old time. They should
  // answer alike for the entries they share.
  StorageZipAccess file = zipAccess(young), memory = zipAccess(kept);
  std::vector<std::u16string> names = memory.list(u"");
  // The lambda adds note.txt and z.txt to the sample entries; both are taken out before the lists
  // are compared.
  names.erase(std::remove(names.begin(), names.end(), u"note.txt"), names.end());
  names.erase(std::remove(names.begin(), names.end(), u"z.txt"), names.end());
  EXPECT_EQ(file.list(u""), names);
  // The results are compared with each other, so the folder "gui/", which cannot be read, has to
  // fail in both.
  for (const char16_t* entry : {u"metadata/config/paper.json", u"GUI/Layout/Main.dij", u"gui/empty.txt", u"gui/"}) {
    std::vector<uint8_t> a, b;
    EXPECT_EQ(file.read(entry, a), memory.read(entry, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(file.fileTime(entry).minute, memory.fileTime(entry).minute);
  }
  std::vector<uint8_t> out;
  // The notes have equal length, so neither size nor time shows the change. The same access object
  // must notice it by other means.
  for (const char* note : {"one", "two", "six"}) {
    ASSERT_TRUE(write(kept, note, false));
    EXPECT_TRUE(memory.read(u"note.txt", out));
    EXPECT_EQ(note, textOf(out));
  }
  // The damaged archive also replaces one that read well, so z.txt must fail now while note.txt
  // gives its new text.
  ASSERT_TRUE(write(kept, "ten", true));
  EXPECT_FALSE(memory.read(u"z.txt", out));
  EXPECT_TRUE(memory.read(u"note.txt", out));
  EXPECT_EQ("ten", textOf(out));
}

// An archive behind other bytes, or with a comment after its directory,
// reads alike kept or not.
TEST(StorageZipAccess, AKeptArchiveWithBytesAroundItReadsAsTheFile) {
  const std::string plain = tempFolder() + "/plain.zip";
  ASSERT_TRUE(zipfixture::writeZip(plain, sampleEntries()));
  const std::string bytes = readFile(plain);
  const std::string comment = "made for the test";
  std::string commented = bytes;
  // The last two bytes of the end record hold the comment length, low byte first. The comment has
  // 17 characters, so setting the low byte is enough.
  commented[commented.size() - 2] = static_cast<char>(comment.size());
  commented += comment;
  const timespec past[2] = {{1700000000, 0}, {1700000000, 0}};
  // The 7 bytes of "#!stub\n" move every entry, while the offsets stored in the archive stay as
  // they were. A reader has to work out that shift, with and without a comment at the end.
  for (const std::string& form : {"#!stub\n" + bytes, commented, "#!stub\n" + commented}) {
    const std::string young = tempFolder() + "/young.zip", kept = tempFolder() + "/kept.zip";
    writeFile(young, form);
    writeFile(kept, form);
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, kept.c_str(), past, 0));
    StorageZipAccess file = zipAccess(young), memory = zipAccess(kept);
    // Equal lists could both be empty, which is why an entry is read and checked by content after
    // the loop.
    EXPECT_EQ(file.list(u""), memory.list(u""));
    for (const char16_t* entry : {u"metadata/config/paper.json", u"GUI/Layout/Main.dij", u"local.json", u"none"}) {
      std::vector<uint8_t> a, b;
      EXPECT_EQ(file.read(entry, a), memory.read(entry, b));
      EXPECT_EQ(a, b);
    }
    std::vector<uint8_t> read;
    EXPECT_TRUE(memory.read(u"gui/layout/main.dij", read));
    EXPECT_EQ("{}", textOf(read));
  }
}

// One archive file named by two paths is one kept archive: a replacement made
// through either path shows through both, with its own entries only.
TEST(StorageZipAccess, AKeptArchiveUnderTwoPathsFollowsItsReplacement) {
  const std::string folder = tempFolder();
  fs::create_directories(folder + "/sub");
  const std::string path = folder + "/kept.zip";
  const timespec past[2] = {{1700000000, 0}, {1700000000, 0}};
  // As in the test above, the time is set before the rename, so the new archive never stands in
  // place with a fresh time.
  auto write = [&](const std::vector<zipfixture::Entry>& entries, timespec when) {
    const std::string beside = path + ".new";
    const timespec times[2] = {when, when};
    return zipfixture::writeZip(beside, entries) && ::utimensat(AT_FDCWD, beside.c_str(), times, 0) == 0 &&
           std::rename(beside.c_str(), path.c_str()) == 0;
  };
  // Both paths lead to the same file but differ as text, so the text of the path alone cannot
  // identify a kept archive.
  StorageZipAccess direct = zipAccess(path), around = zipAccess(folder + "/sub/../kept.zip");
  std::vector<uint8_t> out;
  ASSERT_TRUE(write(sampleEntries(), past[0]));
  for (StorageZipAccess* zip : {&direct, &around}) {
    EXPECT_EQ(4u, zip->list(u"").size());
    ASSERT_TRUE(zip->read(u"GUI/layout/MAIN.dij", out));
    EXPECT_EQ("{}", textOf(out));  // the first of equal names
  }
  // Other entries, of the same time: read anew through either path.
  ASSERT_TRUE(write({{"other.txt", "new"}, {"gui/layout/main.dij", "replaced"}}, past[0]));
  // The order is turned round, so that the replacement is first met through the other path than
  // before.
  for (StorageZipAccess* zip : {&around, &direct}) {
    EXPECT_EQ((std::vector<std::u16string>{u"gui/layout/main.dij", u"other.txt"}), zip->list(u""));
    ASSERT_TRUE(zip->read(u"gui/layout/main.dij", out));
    EXPECT_EQ("replaced", textOf(out));
    // An entry of the earlier archive must be gone; finding it would mean that old and new
    // directories were mixed.
    EXPECT_FALSE(zip->read(u"local.json", out));
  }
}

// Readers of a kept archive serve the next reader: each starts at the first
// entry as a fresh one does, and readers open at once do not share a cursor.
TEST(StorageZipAccess, ReadersOfAKeptArchiveStartAfreshAndStayApart) {
  const std::string path = tempFolder() + "/kept.zip";
  ASSERT_TRUE(zipfixture::writeZip(path, sampleEntries()));
  const timespec past[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), past, 0));
  const std::u16string archive = tesnav::windowsPath(path);
  std::vector<uint8_t> out;
  // Both readers end with their round, so from the second round on an opened reader may be one
  // that served before. Its position must then be back at the first entry.
  for (int round = 0; round < 3; ++round) {
    std::unique_ptr<ZipArchive> first = ZipArchive::open(archive);
    ASSERT_TRUE(first);
    EXPECT_EQ(u"metadata/config/paper.json", first->currentEntryName());
    ASSERT_TRUE(first->readEntry(u"local.json", out));
    std::unique_ptr<ZipArchive> second = ZipArchive::open(archive);
    ASSERT_TRUE(second);
    EXPECT_EQ(u"metadata/config/paper.json", second->currentEntryName());
    // Opening the second reader has not moved the first, which still stands on the entry it read
    // last.
    EXPECT_EQ(u"local.json", first->currentEntryName());
    EXPECT_TRUE(second->readEntry(u"metadata/config/paper.json", out));
    EXPECT_EQ("{\"a\":1}", textOf(out));
    EXPECT_FALSE(first->readEntry(u"missing.txt", out));
    // A failed search does not spoil the reader, and main.dij lies before local.json in the
    // archive, so an entry behind the current position must be found too.
    EXPECT_TRUE(first->readEntry(u"gui/layout/main.dij", out));
    EXPECT_EQ("{}", textOf(out));
  }
}

// The packer writes the archive of a folder; both variants then answer alike.
TEST(StorageVariants, FolderAndPackedArchiveAgree) {
  const std::string root = tempFolder();
  const std::string tree = root + "/tree";
  writeFile(tree + "/local.json", "{\"cached_dirs\":[]}");
  writeFile(tree + "/gui/layout/main.dij", "{\"name\":\"main\"}");
  writeFile(tree + "/gui/layout/sub/x.dij", "[1,2]");
  writeFile(tree + "/gui/empty.json", "");
  writeFile(tree + "/metadata/config/paper_information.json", std::string(20000, ' ') + "{}");
  const std::string archive = root + "/out/data.cfz";
  // The packer runs as a separate program from the build folder, so it must be built before this
  // test. The test does not make the "out" folder for it.
  const std::string packer = std::string(TESNAV_BINARY_DIR) + "/tools/archive-packer/tesnav-archive-packer";
  ASSERT_EQ(0, std::system((packer + " " + tree + " " + archive).c_str()));

  FolderStorageFileAccess folder;
  StorageZipAccess zip = zipAccess(archive);
  const std::u16string prefix = tesnav::windowsPath(tree) + u"\\";
  std::u16string slashed = prefix;
  std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
  std::vector<std::u16string> fromFolder = folder.list(prefix);
  // Both lists need the same order for the comparison by index. The common prefix does not affect
  // the sorting, and the zip list is already sorted.
  std::sort(fromFolder.begin(), fromFolder.end());
  std::vector<std::u16string> fromZip = zip.list(u"");
  ASSERT_EQ(5u, fromZip.size());
  ASSERT_EQ(fromFolder.size(), fromZip.size());
  for (size_t i = 0; i < fromZip.size(); ++i) {
    // The folder gives full paths with "/", the archive gives names relative to its root.
    EXPECT_EQ(slashed + fromZip[i], fromFolder[i]);
    std::vector<uint8_t> a, b;
    // The path mixes backslashes from the prefix with slashes from the entry name; the folder
    // variant has to accept both.
    EXPECT_TRUE(folder.read(prefix + fromZip[i], a));
    EXPECT_TRUE(zip.read(fromZip[i], b));
    EXPECT_EQ(a, b) << tesnav::utf8FromUtf16(fromZip[i]);
  }
  // The date is compared but not the time of day.
  const FileDateTime fileTime = folder.fileTime(prefix + u"gui\\layout\\main.dij");
  const FileDateTime entryTime = zip.fileTime(u"gui/layout/main.dij");
  EXPECT_EQ(fileTime.year, entryTime.year);
  EXPECT_EQ(fileTime.month, entryTime.month);
  EXPECT_EQ(fileTime.day, entryTime.day);
}

TEST(FolderStorageFileAccess, WritesCreateFoldersAndReplaceFiles) {
  const std::u16string base = tesnav::windowsPath(tempFolder());
  FolderStorageFileAccess folder;
  EXPECT_TRUE(folder.write(base + u"\\a\\b\\c.json", bytesOf("{\"x\":1}")));
  // The second text is shorter than the first, so leftover bytes would show if the file were
  // overwritten without being cut.
  EXPECT_TRUE(folder.write(base + u"\\a\\b\\c.json", bytesOf("[]")));
  std::vector<uint8_t> out;
  EXPECT_TRUE(folder.read(base + u"\\a\\b\\c.json", out));
  EXPECT_EQ("[]", textOf(out));
  EXPECT_FALSE(folder.read(base + u"\\a\\missing.json", out));
}

}  // namespace

namespace {

// The archive the build put into the driver folder holds the data/archive tree.
TEST(DriverArchive, HoldsTheDataTree) {
  StorageZipAccess zip = zipAccess(zipfixture::driverArchivePath());
  FolderStorageFileAccess folder;
  const std::u16string tree = tesnav::windowsPath(std::string(TESNAV_SOURCE_DIR) + "/data/archive");
  const std::vector<std::u16string> entries = zip.list(u"");
  ASSERT_FALSE(entries.empty());
  size_t files = 0;
  // The build files in the tree are not counted. "/CMakeLists.txt" has 15 characters, and the size
  // test comes first because size() - 15 would wrap round for a shorter name.
  for (const std::u16string& f : folder.list(tree + u"\\"))
    if (f.size() < 15 || f.compare(f.size() - 15, 15, u"/CMakeLists.txt") != 0) ++files;
  // The counts are compared first, as the loop below looks from the archive to the folder and
  // would not notice a file that was never packed.
  EXPECT_EQ(files, entries.size());
  for (const std::u16string& entry : entries) {
    std::vector<uint8_t> a, b;
    EXPECT_TRUE(zip.read(entry, a));
    EXPECT_TRUE(folder.read(tree + u"\\" + entry, b));
    EXPECT_EQ(a, b) << tesnav::utf8FromUtf16(entry);
  }
}

}  // namespace
