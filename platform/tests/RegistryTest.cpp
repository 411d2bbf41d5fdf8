/*
 * Drives the Win32 registry calls against hives that live as files in the root's registry folder.
 * One test has a forked child write values that the parent then reads under the size-query
 * protocol. Two others go below the API, swapping or rewriting the hive file by hand or capping
 * the file size, to pin down when a kept hive is read again and what a failed write leaves behind.
 * The last covers enumeration order, deletion and closed handles. Each test works under a key path
 * of its own.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "tesnav/FileVersion.h"
#include "tesnav/Root.h"
#include "windows.h"

namespace {

const char16_t* kKey = u"Software\\Teska\\Popup";

// A key of the user's hive opened for everything, made when missing; null
// when it cannot be made.
HKEY userKey(const char16_t* path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

TEST(Registry, ValuesRoundTripWithTheSizeProtocolAndSurviveAnotherProcess) {
  // The child reports through its exit code, 2 for the create and 3 for a value write, and leaves
  // by _exit so that gtest's own shutdown does not run a second time in the copy of the process.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // another process writes; the test reads after it has gone
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS ||
        disposition != REG_CREATED_NEW_KEY)
      _exit(2);
    DWORD one = 1;
    const char16_t text[] = u"on";
    // These calls return 0 for success, so a non-zero result of either ends the child. The text is
    // stored with its terminator: two letters and a zero of two bytes each give the 6 bytes the
    // parent expects.
    if (RegSetValueExW(key, u"popupresult_7", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4) ||
        RegSetValueExW(key, u"mode", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text))
      _exit(3);
    RegCloseKey(key);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  HKEY hive = nullptr, key = nullptr;
  ASSERT_EQ(RegOpenCurrentUser(KEY_READ, &hive), ERROR_SUCCESS);
  // The path differs from kKey in letter case and is taken relative to the hive handle, so both
  // the case-blind lookup and the handle from RegOpenCurrentUser are under test.
  ASSERT_EQ(RegOpenKeyExW(hive, u"software\\TESKA\\popup", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"mode", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);
  std::vector<BYTE> buf(size);
  DWORD small = 2;
  EXPECT_EQ(RegQueryValueExW(key, u"mode", nullptr, &type, buf.data(), &small), ERROR_MORE_DATA);
  EXPECT_EQ(small, 6u);
  ASSERT_EQ(RegQueryValueExW(key, u"mode", nullptr, &type, buf.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf.data())), u"on");
  DWORD value = 0;
  // The size is both input and output; it still holds 6 from the text and must state the 4 bytes
  // of a DWORD again.
  size = 4;
  ASSERT_EQ(RegQueryValueExW(key, u"popupresult_7", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(RegQueryValueExW(key, u"missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A key opened for reading refuses changes.
  EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(key, u"mode"), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  RegCloseKey(hive);
  // The machine hive is another tree.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

// The process keeps the hives it read; another process's change must still
// show, even a hive of the same size and modification time put in its place
// or rewritten in place.
TEST(Registry, AKeptHiveChangedByAnotherProcessIsReadAfresh) {
  namespace fs = std::filesystem;
  HKEY key = userKey(u"Software\\Teska\\Kept");
  ASSERT_NE(key, nullptr);
  auto set = [&](DWORD v) {
    return RegSetValueExW(key, u"count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) == ERROR_SUCCESS;
  };
  // A failed read comes back as DWORD(-1), which is neither 1 nor 2, so a lost value cannot pass
  // for an old or a new count.
  auto get = [&] {
    DWORD v = 0, size = 4;
    return RegQueryValueExW(key, u"count", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) == ERROR_SUCCESS
               ? v
               : DWORD(-1);
  };
  ASSERT_TRUE(set(1));
  fs::path hive;
  for (const auto& entry : fs::directory_iterator(tesnav::rootSubfolder("registry")))
    if (entry.path().filename().string().rfind("HKEY_CURRENT_USER", 0) == 0 && entry.path().extension() == ".hive")
      hive = entry.path();
  ASSERT_FALSE(hive.empty());
  auto bytes = [&] {
    std::ifstream in(hive, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // one and two are whole hive files that differ in the count. Their sizes must agree, or the size
  // alone would give a swap away and the test would prove nothing about the inode and change time.
  const std::string one = bytes();
  ASSERT_TRUE(set(2));
  const std::string two = bytes();
  ASSERT_EQ(one.size(), two.size());
  const timespec past[2] = {{1700000000, 0}, {1700000000, 0}};
  // Every content is given the same modification time, and its change time
  // is let pass the clock step before it is read, so that the hive read is
  // kept and only the version's inode and change time tell the next one.
  struct statfs info;
  ASSERT_EQ(::statfs(hive.parent_path().c_str(), &info), 0);
  if (tesnav::fileSystemClockStep(static_cast<uint32_t>(info.f_type)) > 100'000'000)
    GTEST_SKIP() << "a root whose file system keeps no copy within the wait";
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); };
  auto write = [&](const fs::path& path, const std::string& content) {
    // The stream is a temporary, closed at the end of this statement; its last bytes are therefore
    // out before utimensat sets the time, which a later flush would move again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    const bool stamped = ::utimensat(AT_FDCWD, path.c_str(), past, 0) == 0;
    settle();
    return stamped;
  };
  // Beside the hive, in the same folder, so that rename stays on one file system and replaces the
  // hive in one step, giving the name a new inode.
  const fs::path beside = hive.string() + ".other";
  ASSERT_TRUE(write(beside, one));
  ASSERT_EQ(std::rename(beside.c_str(), hive.c_str()), 0);
  settle();
  EXPECT_EQ(get(), 1u);
  EXPECT_EQ(get(), 1u);  // now kept
  ASSERT_TRUE(write(beside, two));
  ASSERT_EQ(std::rename(beside.c_str(), hive.c_str()), 0);
  settle();
  EXPECT_EQ(get(), 2u);
  EXPECT_EQ(get(), 2u);
  // Truncating in place keeps the inode, and size and modification time match as well, which
  // leaves the change time to tell the two apart.
  ASSERT_TRUE(write(hive, one));
  EXPECT_EQ(get(), 1u);
  // Neither a hive that cannot be read nor a removed one may be answered from the copy kept of the
  // count 1.
  ASSERT_TRUE(write(hive, "damaged"));
  EXPECT_EQ(get(), DWORD(-1));
  fs::remove(hive);
  EXPECT_EQ(get(), DWORD(-1));
  RegCloseKey(key);
}

// A change that cannot be written is refused by its own call, and the hive
// stays as it was, whole, with no temporary left beside it.
TEST(Registry, AChangeThatCannotBeWrittenFailsAndLeavesTheHiveWhole) {
  namespace fs = std::filesystem;
  HKEY key = userKey(u"Software\\Teska\\Full");
  ASSERT_NE(key, nullptr);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, u"kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  const std::string folder = tesnav::rootSubfolder("registry");
  auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  };
  const auto before = files();
  const std::vector<BYTE> large(64 * 1024, 0x5a);
  {
    // The value takes 65536 bytes against a cap of 4096, so writing the changed hive must fail.
    // The inner block ends the cap before the files are looked at.
    FileSizeLimit cap(4096);
    EXPECT_EQ(RegSetValueExW(key, u"large", 0, REG_BINARY, large.data(), DWORD(large.size())), ERROR_CANTWRITE);
  }
  EXPECT_EQ(files(), before);
  DWORD value = 0, size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"kept", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, one);
  EXPECT_EQ(RegQueryValueExW(key, u"large", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST(Registry, EnumerationAndDeletion) {
  HKEY key = nullptr, sub = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\T", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Created in the reverse of name order: the enumeration below finds Alpha at index 0, so
  // sub-keys come sorted, unlike values.
  for (const char16_t* name : {u"beta", u"Alpha"}) {
    ASSERT_EQ(RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
  }
  BYTE data[3] = {1, 2, 3};
  ASSERT_EQ(RegSetValueExW(key, u"b", 0, REG_BINARY, data, 3), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"a", 0, REG_BINARY, data, 2), ERROR_SUCCESS);

  WCHAR name[16];
  // cch goes in as the room in characters with the terminator and comes back as the length without
  // it, 16 in and 5 out for Alpha, so it is set again before each call.
  DWORD cch = 16;
  ASSERT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Alpha");
  EXPECT_EQ(cch, 5u);
  cch = 3;
  EXPECT_EQ(RegEnumKeyExW(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 16;
  EXPECT_EQ(RegEnumKeyExW(key, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  DWORD type = 0, size = 0;
  cch = 16;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"b");  // values keep their creation order
  EXPECT_EQ(size, 3u);
  cch = 16;
  EXPECT_EQ(RegEnumValueW(key, 2, name, &cch, nullptr, &type, nullptr, &size), ERROR_NO_MORE_ITEMS);

  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\T"), ERROR_ACCESS_DENIED);  // it has sub-keys
  EXPECT_EQ(RegDeleteKeyW(key, u"alpha"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(key, u"alpha"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(key, u"a"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"a"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

}  // namespace
