/*
 * Drives the Win32 file calls of windows.h against real files in a temporary folder, then checks
 * the rules by which a file's version counts as settled. Most tests prepare or inspect files
 * through host paths (writeFile, mkdir, symlink, readFile) and make the calls under test through
 * the Windows form of the same path. Each failing call is followed at once by GetLastError,
 * because a later call may overwrite that value. Handles are closed before the file's contents are
 * read back or its next state is tried.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "tesnav/FileVersion.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

using tesnav::testing::readFile;
using tesnav::testing::writeFile;

namespace {

// Holds one folder for the test in its host form. win() gives the Windows form of a name inside
// it, so a test can act on a file from one side and look at it from the other.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = tesnav::testing::tempFolder("files"); }
  std::u16string win(const std::string& relative) { return tesnav::windowsPath(folder_ + "/" + relative); }
  std::string folder_;
};

// Names come back in the order the calls give them, and the tests compare that order too. An empty
// result means that the first call failed, whether nothing matched or the folder is missing, so
// tests that care about the difference call FindFirstFileW themselves.
std::vector<std::u16string> find(const std::u16string& pattern) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  // The body runs before the first FindNextFileW because FindFirstFileW has already filled data
  // with the first match; a plain while loop would lose it.
  do names.emplace_back(data.cFileName);
  while (FindNextFileW(h, &data));
  // A FALSE from FindNextFileW ends the loop whatever its cause, so this tells the normal end from
  // a failure. It has to come before FindClose, which could change the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  FindClose(h);
  return names;
}

}  // namespace

// Follows one file through each way of opening it. Its content goes from "hello world" to "hello"
// by cutting, and to nothing by CREATE_ALWAYS.
TEST_F(FileTest, CreateReadWriteAndDispositions) {
  std::u16string path = win("a.json");
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A successful create must also set the last error: 0 for a new file here, and
  // ERROR_ALREADY_EXISTS further down, where the same disposition replaces a file. Callers can
  // tell the two apart in no other way.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "hello world", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);
  DWORD ignored;
  EXPECT_FALSE(ReadFile(h, &ignored, 1, &ignored, nullptr));  // opened for writing only
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // SetEndOfFile cuts at the file pointer, so the move to 5 decides what is left: 11 bytes become
  // the 5 of "hello".
  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  EXPECT_TRUE(SetEndOfFile(h));
  CloseHandle(h);
  EXPECT_EQ(readFile(folder_ + "/a.json"), "hello");

  h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Starts at 1 so that the 0 expected below proves the call wrote the high half of the size.
  DWORD high = 1;
  EXPECT_EQ(GetFileSize(h, &high), 5u);
  EXPECT_EQ(high, 0u);
  char buffer[16] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 5u);
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));  // end of file: success, 0 bytes
  EXPECT_EQ(read, 0u);
  // Share mode 0: nobody else may open it.
  HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Deleting is refused for the same reason as the second open: h is still open and shares
  // nothing. Closing h any earlier would let the delete succeed and take away the file the next
  // steps need.
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);

  // The three dispositions treat an existing file differently: CREATE_NEW fails with
  // ERROR_FILE_EXISTS, while OPEN_ALWAYS and CREATE_ALWAYS succeed and report
  // ERROR_ALREADY_EXISTS. Only the last one empties the file.
  EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(h);
  h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(h);
  EXPECT_EQ(readFile(folder_ + "/a.json"), "");
}

// When just the last part of a path is missing the error is ERROR_FILE_NOT_FOUND; when a folder on
// the way is missing it is ERROR_PATH_NOT_FOUND. Opening, asking for attributes and deleting must
// agree on this.
TEST_F(FileTest, MissingFileAndMissingFolderDiffer) {
  struct Case {
    std::string relative;
    DWORD error;
  };
  for (const Case& c : {Case{"none.txt", ERROR_FILE_NOT_FOUND}, Case{"nofolder/none.txt", ERROR_PATH_NOT_FOUND}}) {
    std::u16string path = win(c.relative);
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << c.relative;
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error) << c.relative;
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), c.error) << c.relative;
    EXPECT_FALSE(PathFileExistsW(path.c_str()));
  }
  // CreateDirectoryW makes one level at a time, so x/y fails until x exists. Removal runs the
  // other way round: x is refused as long as y is in it.
  std::u16string deep = win("x/y");
  EXPECT_FALSE(CreateDirectoryW(deep.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  std::u16string x = win("x");
  EXPECT_TRUE(CreateDirectoryW(x.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(x.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  EXPECT_TRUE(PathIsDirectoryW(deep.c_str()));
  EXPECT_FALSE(RemoveDirectoryW(x.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(RemoveDirectoryW(deep.c_str()));
  EXPECT_TRUE(RemoveDirectoryW(x.c_str()));
}

TEST_F(FileTest, FindWithWildcards) {
  // The names differ in case and come close to the patterns: media.jsonx must not pass for *.json,
  // and readme has no extension at all.
  for (const char* name : {"paper.json", "Paper2.JSON", "media.json", "media.jsonx", "readme", "p1.txt"})
    writeFile(folder_ + "/" + name, "x");
  CreateDirectoryW(win("sub").c_str(), nullptr);
  // The expected order ignores case. Sorted by character code, Paper2.JSON would come first, since
  // capitals sort before small letters.
  EXPECT_EQ(find(win("*.json")), (std::vector<std::u16string>{u"media.json", u"paper.json", u"Paper2.JSON"}));
  // Each question mark has to stand for a character here: Paper2 has the five after its p, while
  // paper has four and is left out.
  EXPECT_EQ(find(win("p?????.json")), (std::vector<std::u16string>{u"Paper2.JSON"}));
  EXPECT_EQ(find(win("p?.*")), (std::vector<std::u16string>{u"p1.txt"}));
  // A pattern ending in a dot picks the names without an extension, and those include the folder
  // sub and the two dot entries.
  EXPECT_EQ(find(win("*.")), (std::vector<std::u16string>{u".", u"..", u"readme", u"sub"}));
  EXPECT_EQ(find(win("*")).size(), 9u);                                              // . .. and seven names
  EXPECT_EQ(find(win("MEDIA.JSON")), (std::vector<std::u16string>{u"media.json"}));  // the name on disk
  WIN32_FIND_DATAW data;
  EXPECT_EQ(FindFirstFileW(win("*.none").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(win("missing\\*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A name without wildcards finds the folder itself and not what is in it, so the entry carries
  // the directory attribute.
  HANDLE h = FindFirstFileW(win("sub").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
  // The specification may list several patterns separated by semicolons. The blank after the
  // semicolon is skipped, and case is ignored as in the file searches.
  EXPECT_TRUE(PathMatchSpecW(u"Letter.JSON", u"*.txt; *.json"));
  EXPECT_FALSE(PathMatchSpecW(u"letter.jso", u"*.json"));
}

TEST_F(FileTest, AttributesTimesCopyAndMove) {
  writeFile(folder_ + "/src.txt", "content");
  std::u16string src = win("src.txt"), dst = win("dst.txt");
  EXPECT_TRUE(SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_HIDDEN));
  // Compared for equality and not as a bit, so setting HIDDEN must replace the whole set, with no
  // ARCHIVE left beside it. NORMAL below in turn stands for no attributes at all.
  EXPECT_EQ(GetFileAttributesW(src.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(SetFileAttributesW(src.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(src.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

  // The third field is the day of the week, which the conversion ignores, so this is 29 February
  // 2024, 13:45:30. The date is valid because 2024 is a leap year.
  SYSTEMTIME st = {2024, 2, 0, 29, 13, 45, 30, 0};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  HANDLE h = CreateFileW(src.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_TRUE(SetFileTime(h, &ft, &ft, &ft));
  CloseHandle(h);
  WIN32_FIND_DATAW data;
  h = FindFirstFileW(src.c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  // Both times must come back exactly as they were set, so the creation time has to be stored too
  // and not derived from the write time. The size is the 7 bytes of "content".
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &ft), 0);
  EXPECT_EQ(CompareFileTime(&data.ftCreationTime, &ft), 0);
  EXPECT_EQ(data.nFileSizeLow, 7u);

  // TRUE asks the copy to fail if the target exists: the first call makes dst.txt, the second is
  // refused.
  EXPECT_TRUE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
  EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  WIN32_FILE_ATTRIBUTE_DATA copied;
  EXPECT_TRUE(GetFileAttributesExW(dst.c_str(), GetFileExInfoStandard, &copied));
  EXPECT_EQ(CompareFileTime(&copied.ftLastWriteTime, &ft), 0);  // copies keep the write time

  // A read-only file refuses both opening for writing and deletion. The attribute is cleared
  // afterwards so that the moves below meet an ordinary target.
  EXPECT_TRUE(SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(CreateFileW(dst.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(dst.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetFileAttributesW(dst.c_str(), FILE_ATTRIBUTE_NORMAL);

  writeFile(folder_ + "/new.txt", "newer");
  std::u16string fresh = win("new.txt");
  // Without the replace flag an existing target stops the move, with ERROR_ALREADY_EXISTS where
  // CopyFileW gave ERROR_FILE_EXISTS.
  EXPECT_FALSE(MoveFileExW(fresh.c_str(), dst.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExW(fresh.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(readFile(folder_ + "/dst.txt"), "newer");
  EXPECT_FALSE(PathFileExistsW(fresh.c_str()));
}

TEST_F(FileTest, PathNamesAndTemporaryNames) {
  WCHAR buffer[MAX_PATH];
  LPWSTR part = nullptr;
  // Slashes become backslashes, "." drops out and "b/.." cancels itself. On success the result is
  // the length without the NUL, so n can build the string; part points into buffer at the last
  // name.
  DWORD n = GetFullPathNameW(u"C:/a/./b/../c\\d.txt", MAX_PATH, buffer, &part);
  EXPECT_EQ(std::u16string(buffer, n), u"C:\\a\\c\\d.txt");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(std::u16string(part), u"d.txt");
  // The path has four characters and the NUL makes 5, so no drive is put in front of a path that
  // starts with a backslash. A result larger than the buffer length passed in means the path did
  // not fit.
  EXPECT_EQ(GetFullPathNameW(u"\\x\\y", 3, buffer, nullptr), 5u);  // size needed with NUL

  std::u16string folder = tesnav::windowsPath(folder_);
  // With 0 as the number the call picks one itself and creates the file. Three characters of the
  // prefix are used, so "tesnav" gives "tes", and the checked start is the folder plus the four
  // characters of "\tes".
  UINT unique = GetTempFileNameW(folder.c_str(), u"tesnav", 0, buffer);
  ASSERT_NE(unique, 0u);
  std::u16string name(buffer);
  EXPECT_EQ(name.substr(0, folder.size() + 4), folder + u"\\tes");
  EXPECT_EQ(name.substr(name.size() - 4), u".tmp");
  EXPECT_TRUE(PathFileExistsW(buffer));  // created, so the name is taken
  // A number that is given is used as it stands and returned; it appears in the name as capital
  // hex digits, 0x1f as 1F.
  EXPECT_EQ(GetTempFileNameW(folder.c_str(), u"ab", 0x1f, buffer), 0x1fu);
  EXPECT_EQ(std::u16string(buffer), folder + u"\\ab1F.tmp");
  EXPECT_EQ(GetTempFileNameW(u"\\no\\such\\folder", u"x", 0, buffer), 0u);
}

TEST_F(FileTest, MappingWritesThroughToTheFile) {
  std::u16string path = win("map.bin");
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // The new file is empty, so a mapping of 16 bytes has to grow it. That is why the size at the
  // end is 16 although 6 bytes are written.
  HANDLE mapping = CreateFileMappingW(h, nullptr, PAGE_READWRITE, 0, 16, nullptr);
  ASSERT_NE(mapping, nullptr);
  // A length of 0 maps everything from the offset to the end of the mapping.
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::memcpy(view, "mapped", 6);
  EXPECT_TRUE(UnmapViewOfFile(view));
  CloseHandle(mapping);
  CloseHandle(h);
  EXPECT_EQ(readFile(folder_ + "/map.bin").substr(0, 6), "mapped");
  EXPECT_EQ(readFile(folder_ + "/map.bin").size(), 16u);
}

TEST_F(FileTest, NamesMatchIgnoringCase) {
  writeFile(folder_ + "/Teska/Common/Paper.json", "{}");
  std::u16string path = win("TESKA\\common\\PAPER.JSON");
  EXPECT_TRUE(PathFileExistsW(path.c_str()));
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // A new file in a folder written in another case lands in that folder.
  std::u16string created = win("teska\\COMMON\\new.json");
  h = CreateFileW(created.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Looks for the file under the exact host spelling. On a host that tells case apart, a second
  // folder teska/COMMON would make this fail.
  EXPECT_EQ(access((folder_ + "/Teska/Common/new.json").c_str(), F_OK), 0);
}

// A name that is a link is marked a reparse point by every call that tells
// attributes, with the kind of what it leads to; a link that leads nowhere
// is listed but has no attributes of its own.
TEST_F(FileTest, LinksAreReparsePointsOfWhatTheyLeadTo) {
  writeFile(folder_ + "/Links/file.txt", "x");
  // Relies on writeFile having made the Links folder. The link targets below are relative, so they
  // resolve inside that folder.
  ASSERT_EQ(mkdir((folder_ + "/Links/folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink("file.txt", (folder_ + "/Links/to-file").c_str()), 0);
  ASSERT_EQ(symlink("folder", (folder_ + "/Links/to-folder").c_str()), 0);
  ASSERT_EQ(symlink("missing", (folder_ + "/Links/to-nothing").c_str()), 0);
  struct Case {
    const char* name;
    DWORD attributes;  // INVALID_FILE_ATTRIBUTES: none
  } cases[] = {
      {"file.txt", FILE_ATTRIBUTE_ARCHIVE},
      {"folder", FILE_ATTRIBUTE_DIRECTORY},
      {"to-file", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
      {"to-folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
      {"to-nothing", INVALID_FILE_ATTRIBUTES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = win(std::string("Links\\") + c.name);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), c.attributes);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_EQ(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != FALSE,
              c.attributes != INVALID_FILE_ATTRIBUTES);
    if (c.attributes != INVALID_FILE_ATTRIBUTES) {
      EXPECT_EQ(data.dwFileAttributes, c.attributes);
    }
    WIN32_FIND_DATAW found{};
    // Unlike the attribute calls, a search must list the link that leads nowhere too, so the
    // handle is expected to be valid in each case.
    HANDLE h = FindFirstFileW(path.c_str(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    if (c.attributes != INVALID_FILE_ATTRIBUTES) {
      EXPECT_EQ(found.dwFileAttributes, c.attributes);
    } else {
      // Just the reparse bit is checked here, because with no target there is no kind to compare.
      EXPECT_NE(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    }
  }
}

// What a process read of a folder to match names ignoring case is not
// taken for the folder once it has changed: each change is seen at once.
TEST_F(FileTest, AFolderChangedSinceItWasReadIsReadAgain) {
  writeFile(folder_ + "/Kept/Old.json", "{}");
  const std::string kept = folder_ + "/Kept";
  // Waits until the folder's last change is old enough for a reading of it to be kept: 150 ms is
  // three of the 50 ms fine steps tested below. Without the wait a reading might not be kept, and
  // the checks would show nothing about stale ones.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
  // The folder is spelled KEPT, and the names differ from the disk in case too, so on a host that
  // tells case apart an exact lookup cannot answer; the folder's names have to be matched.
  auto exists = [&](const char* name) { return PathFileExistsW(win(std::string("KEPT\\") + name).c_str()) != FALSE; };
  settle();
  EXPECT_TRUE(exists("old.JSON"));
  EXPECT_FALSE(exists("new.JSON"));
  // The "no" just given for new.JSON must not outlive this write. The changes in this test go past
  // the Win32 calls, so they have to be noticed from the folder itself.
  writeFile(kept + "/New.json", "{}");
  EXPECT_TRUE(exists("new.JSON"));
  settle();
  EXPECT_TRUE(exists("old.JSON"));
  ASSERT_EQ(rename((kept + "/Old.json").c_str(), (kept + "/Renamed.json").c_str()), 0);
  EXPECT_FALSE(exists("old.JSON"));
  EXPECT_TRUE(exists("RENAMED.json"));
  settle();
  EXPECT_TRUE(exists("new.JSON"));
  ASSERT_EQ(unlink((kept + "/New.json").c_str()), 0);
  EXPECT_FALSE(exists("new.JSON"));
  // Another folder put in its place.
  writeFile(folder_ + "/Other/Swapped.json", "{}");
  settle();
  EXPECT_FALSE(exists("swapped.JSON"));
  ASSERT_EQ(rename(kept.c_str(), (folder_ + "/Gone").c_str()), 0);
  // The folder now found as Kept got its entry before the last wait and reading, so a recent
  // change of entries is not enough to notice the swap.
  ASSERT_EQ(rename((folder_ + "/Other").c_str(), kept.c_str()), 0);
  EXPECT_TRUE(exists("swapped.JSON"));
}

TEST(Drives, DriveRootsExist) {
  HANDLE h = CreateFileW(u"c:\\kolt_core.log", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(PathFileExistsW(u"C:\\KOLT_CORE.LOG"));
  EXPECT_TRUE(PathIsDirectoryW(u"D:\\"));
}

// A version read is kept by the stores only once both its times are a clock
// step older than the reading.
TEST(FileVersion, AVersionSettlesOnceItsTimesAreAClockStepOlderThanTheReading) {
  // The times are in nanoseconds, so this is one millisecond. The extra half second in start puts
  // the 1,500 and 2,500 ms cases on whole seconds.
  constexpr int64_t ms = 1'000'000;
  const int64_t start = 1'800'000'000'000'000'000 + 500 * ms;
  const struct {
    int64_t modified, changed, step;
    bool settled;
  } cases[] = {
      {start - 60 * ms, start - 60 * ms, 50 * ms, true},
      {start - 60 * ms, start - 10 * ms, 50 * ms, false},  // changed (renamed, attributes) just now
      {start - 10 * ms, start - 60 * ms, 50 * ms, false},
      {start - 50 * ms, start - 50 * ms, 50 * ms, false},
      {start + 5 * ms, start + 5 * ms, 50 * ms, false},  // stamped after the reading began
      {start - 1'500 * ms, start - 1'500 * ms, 2'000 * ms, false},
      {start - 2'500 * ms, start - 2'500 * ms, 2'000 * ms, true},
  };
  // The newer of the two times decides, and its age must exceed the step: with a step of 50 ms, 60
  // ms is settled but exactly 50 ms is not.
  for (const auto& c : cases) {
    tesnav::FileVersion version;
    version.modified = c.modified;
    version.changed = c.changed;
    EXPECT_EQ(tesnav::settledBefore(version, start, c.step), c.settled)
        << c.modified - start << " " << c.changed - start << " " << c.step;
  }
}

// The fine step only where the file system stamps times with this machine's
// clock; a network or user-space one may stamp them with a server's clock
// running behind, and whole-second times blur a whole second anywhere.
TEST(FileVersion, TheClockStepIsFineOnlyOnLocalFileSystems) {
  constexpr int64_t fine = 50'000'000, coarse = 2'000'000'000;
  // The numbers are file system types as statfs reports them. One that is not known, here 0, gets
  // the coarse step, which delays keeping a version but does not keep it too early.
  const struct {
    int64_t type, step;
  } cases[] = {
      {0xEF53, fine},        // ext4
      {0x58465342, fine},    // xfs
      {0x9123683E, fine},    // btrfs
      {0x01021994, fine},    // tmpfs
      {0xF2F52010, fine},    // f2fs
      {0x794C7630, fine},    // overlayfs
      {0x6969, coarse},      // nfs
      {0xFF534D42, coarse},  // cifs
      {0xFE534D42, coarse},  // smb2
      {0x01021997, coarse},  // 9p
      {0x65735546, coarse},  // fuse
      {0, coarse},
  };
  for (const auto& c : cases) EXPECT_EQ(tesnav::fileSystemClockStep(c.type), c.step) << std::hex << c.type;

  const std::string path = tesnav::testing::tempFolder("steps") + "/f";
  writeFile(path, "x");
  tesnav::FileVersion version;
  ASSERT_TRUE(tesnav::fileVersion(path, version));
  // The times are overwritten after the real reading so that their fractions are known. Two
  // whole-second times give the coarse step on any file system; 1,000 ns added to one of them is
  // enough to let the file system's type decide.
  version.modified = 1'700'000'000'000'000'000;
  version.changed = version.modified;
  EXPECT_EQ(tesnav::clockStepOf(path, version), coarse);
  version.changed += 1'000;
  struct statfs fs;
  ASSERT_EQ(::statfs(path.c_str(), &fs), 0);
  // The cast keeps a type with its top bit set, such as 0x9123683E, from turning negative when a
  // signed 32-bit field is widened to 64 bits.
  EXPECT_EQ(tesnav::clockStepOf(path, version), tesnav::fileSystemClockStep(static_cast<uint32_t>(fs.f_type)));
}
