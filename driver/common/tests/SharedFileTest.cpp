/*
 * Checks file operations that hold a per-path mutex while they work. Each test makes its own
 * temporary folder, reached by a native path for the test helpers and by a Windows path for
 * SharedFile, so results are verified from outside the class. The last test lets a forked child
 * hold the mutex, to show that reads and writes give up after the wait limit and succeed once the
 * child lets go.
 */
#include "SharedFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ProcessHelper.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::writeFile;

struct Folder {
  std::string native = tesnav::testing::tempFolder("shared");
  // Ends with a backslash, so at() can append a relative path as it is.
  std::u16string windows = tesnav::windowsPath(native) + u"\\";
  std::u16string at(const std::u16string& relative) const { return windows + relative; }
};

ByteVector bytesOf(const std::string& text) { return ByteVector(text.begin(), text.end()); }

TEST(SharedFile, ReadWriteAndFolders) {
  Folder f;
  const std::u16string deep = f.at(u"a\\b\\c\\doc.json");
  ASSERT_TRUE(SharedFile::write(deep, bytesOf("{\"x\":1}")));  // creates the folder chain
  EXPECT_TRUE(SharedFile::isDirectory(f.at(u"a\\b\\c")));
  ByteVector bytes{9, 9};
  ASSERT_TRUE(SharedFile::read(deep, bytes));
  EXPECT_EQ(bytes, bytesOf("{\"x\":1}"));

  ASSERT_TRUE(SharedFile::write(deep, {}));
  EXPECT_EQ(readFile(f.native + "/a/b/c/doc.json"), "");
  bytes = {1};
  EXPECT_TRUE(SharedFile::read(deep, bytes));
  EXPECT_TRUE(bytes.empty());  // an empty file reads as no bytes, never stale ones

  bytes = {7};
  // A failed read leaves the caller's bytes alone, while reading an empty file clears them.
  EXPECT_FALSE(SharedFile::read(f.at(u"missing.json"), bytes));
  EXPECT_EQ(bytes, ByteVector{7});
  EXPECT_FALSE(SharedFile::exists(f.at(u"missing.json")));
  EXPECT_TRUE(SharedFile::exists(deep));
  EXPECT_TRUE(SharedFile::remove(deep));
  EXPECT_FALSE(SharedFile::remove(deep));

  EXPECT_TRUE(SharedFile::createDirectories(f.at(u"a\\b")));  // exists: nothing changes
  const std::vector<AceEntry> everyone{{kAceEveryone, true, GENERIC_ALL, {}}};
  // A trailing backslash is accepted, and the access entries are for the folders being made.
  EXPECT_TRUE(SharedFile::createDirectories(f.at(u"n1\\n2\\"), &everyone));
  EXPECT_TRUE(SharedFile::isDirectory(f.at(u"n1\\n2")));
  writeFile(f.native + "/plain", "x");
  // The result does not tell whether the folder exists: here a plain file stands where a folder is
  // needed. Callers that must know ask isDirectory.
  EXPECT_TRUE(SharedFile::createDirectories(f.at(u"plain\\sub")));  // cannot be made: still true
  EXPECT_FALSE(SharedFile::isDirectory(f.at(u"plain\\sub")));
}

TEST(SharedFile, ListCopyAndTimes) {
  Folder f;
  writeFile(f.native + "/top.txt", "1");
  writeFile(f.native + "/sub/inner.txt", "2");
  writeFile(f.native + "/sub/deeper/last.txt", "3");
  writeFile(f.native + "/sub/cut.json.tmp~", "left by a write that never finished");
  // The link points back to the root, so following it would list the same files again and again.
  std::filesystem::create_directory_symlink(f.native, f.native + "/sub/loop");  // not followed
  WideStringList names = SharedFile::list(f.windows);
  // Sorted because the test relies on no order from the listing. The names come back as full paths
  // with "/" separators.
  std::sort(names.begin(), names.end());
  const std::u16string slashed = NormalizeSeparators(f.windows, u'/');
  EXPECT_EQ(names,
            (WideStringList{slashed + u"sub/deeper/last.txt", slashed + u"sub/inner.txt", slashed + u"top.txt"}));

  EXPECT_TRUE(SharedFile::copy(f.at(u"top.txt"), f.at(u"copy.txt"), false));
  // With overwriting off an existing target is kept, so copy.txt still holds "1" afterwards.
  EXPECT_FALSE(SharedFile::copy(f.at(u"sub\\inner.txt"), f.at(u"copy.txt"), false));
  EXPECT_EQ(readFile(f.native + "/copy.txt"), "1");
  EXPECT_TRUE(SharedFile::copy(f.at(u"sub\\inner.txt"), f.at(u"copy.txt"), true));
  EXPECT_EQ(readFile(f.native + "/copy.txt"), "2");

  FileDateTime t;
  t.year = 2021, t.month = 3, t.day = 4, t.hour = 5, t.minute = 6, t.second = 7;
  ASSERT_TRUE(SharedFile::setTime(f.at(u"top.txt"), t));
  EXPECT_TRUE(FileTimeEquals(SharedFile::getTime(f.at(u"top.txt")), t));

  const FileDateTime missing = SharedFile::getTime(f.at(u"missing.txt"));
  // A missing file has the date 1601-01-01, the zero point of Windows file times, whereas an empty
  // path gives year 0.
  EXPECT_EQ(missing.year, 1601);
  EXPECT_EQ(missing.month, 1);
  EXPECT_EQ(missing.day, 1);
  EXPECT_EQ(SharedFile::getTime(u"").year, 0);                          // no mutex for no path
  EXPECT_FALSE(SharedFile::setTime(f.at(u"top.txt"), FileDateTime{}));  // year 0 is no file time
  EXPECT_FALSE(SharedFile::setTime(f.at(u"missing.txt"), t));
}

TEST(SharedFile, OperationsWaitForTheOtherProcess) {
  Folder f;
  const std::u16string path = f.at(u"doc.json");
  ASSERT_TRUE(SharedFile::write(path, bytesOf("old")));
  ChildProcess holder([&](ChildProcess& self) {
    FileMutexLock lock(NormalizeSeparators(path, u'/'));  // the "/" form of the same path
    self.ready();
    self.waitForParent();
  });
  ASSERT_TRUE(holder.started());
  // Lowered after the child has its lock, so that the two refused calls end quickly. The limit is
  // raised again below, because the child needs a moment to finish after release().
  SetFileMutexWaitLimit(200);
  ByteVector bytes;
  EXPECT_FALSE(SharedFile::read(path, bytes));
  EXPECT_FALSE(SharedFile::write(path, bytesOf("new")));
  EXPECT_EQ(readFile(f.native + "/doc.json"), "old");
  holder.release();
  SetFileMutexWaitLimit(5000);
  EXPECT_TRUE(SharedFile::write(path, bytesOf("new")));
  EXPECT_TRUE(SharedFile::read(path, bytes));
  EXPECT_EQ(bytes, bytesOf("new"));
}

}  // namespace
