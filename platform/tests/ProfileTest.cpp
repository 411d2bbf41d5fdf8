#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tesnav/FileVersion.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

using tesnav::testing::readFile;
using tesnav::testing::writeFile;

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    native_ = tesnav::testing::tempFolder("ini") + "/tesnavcl.ini";
    path_ = tesnav::windowsPath(native_);
  }
  std::u16string read(LPCWSTR section, LPCWSTR key, LPCWSTR fallback = nullptr, DWORD size = 260) {
    std::u16string buffer(size, u'\x7f');
    DWORD n = GetPrivateProfileStringW(section, key, fallback, &buffer[0], size, path_.c_str());
    last_ = n;
    return buffer.substr(0, n);
  }
  std::string native_;
  std::u16string path_;
  DWORD last_ = 0;
};

}  // namespace

TEST_F(ProfileTest, ValuesKeysAndDefaults) {
  writeFile(native_,
            "; comment\r\n[common_scope]\r\n  PluginDir = Plugin \r\nQuoted=\"a b \"\r\n;Hidden=1\r\n"
            "[Other]\nKey=\xe9t\xe9\n");
  EXPECT_EQ(read(u"COMMON_SCOPE", u"plugindir"), u"Plugin");
  EXPECT_EQ(read(u"common_scope", u"Quoted"), u"a b ");
  EXPECT_EQ(read(u"common_scope", u"Hidden"), u"");     // a comment is no key
  EXPECT_EQ(read(u"other", u"key"), u"\u00e9t\u00e9");  // ANSI file in the thread code page
  EXPECT_EQ(read(u"common_scope", u"missing"), u"");
  EXPECT_EQ(read(u"common_scope", u"missing", u"fallback  "), u"fallback");
  EXPECT_EQ(read(u"nosection", u"PluginDir", u"d"), u"d");
  std::u16string missing = path_ + u".none";
  WCHAR buffer[260];
  EXPECT_EQ(GetPrivateProfileStringW(u"common_scope", u"PluginDir", nullptr, buffer, 260, missing.c_str()), 0u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(GetPrivateProfileIntW(u"common_scope", u"nothing", 17, path_.c_str()), 17u);
}

TEST_F(ProfileTest, TruncationRules) {
  writeFile(native_, "[s]\nk=abcdef\nl=x\n");
  EXPECT_EQ(read(u"s", u"k", nullptr, 4), u"abc");
  EXPECT_EQ(last_, 3u);  // size - 1
  EXPECT_EQ(read(u"s", nullptr), std::u16string(u"k\0l\0", 4));
  // Lists keep size - 2 characters and a double NUL.
  std::u16string buffer(4, u'x');
  EXPECT_EQ(GetPrivateProfileStringW(u"s", nullptr, nullptr, &buffer[0], 4, path_.c_str()), 2u);
  EXPECT_EQ(buffer, std::u16string(u"k\0\0\0", 4));
  EXPECT_EQ(read(nullptr, nullptr), std::u16string(u"s\0", 2));
}

TEST_F(ProfileTest, Utf16FileIsRead) {
  std::u16string content = u"[s]\r\nname=\u65e5\u672c\r\n";
  std::string bytes = "\xff\xfe";
  for (char16_t c : content) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  writeFile(native_, bytes);
  EXPECT_EQ(read(u"S", u"NAME"), u"\u65e5\u672c");
  // Written back in the same form.
  EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"more", u"\u00e9", path_.c_str()));
  EXPECT_EQ(readFile(native_).substr(0, 2), "\xff\xfe");
  EXPECT_EQ(read(u"s", u"more"), u"\u00e9");
  EXPECT_EQ(read(u"s", u"name"), u"\u65e5\u672c");
}

TEST_F(ProfileTest, WritesUpdateAndDelete) {
  EXPECT_TRUE(WritePrivateProfileStringW(u"kolt", u"level", u"3", path_.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringW(u"kolt", u"target", u"file", path_.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringW(u"KOLT", u"LEVEL", u"4", path_.c_str()));
  EXPECT_EQ(readFile(native_), "[kolt]\r\nlevel=4\r\ntarget=file\r\n");
  EXPECT_EQ(GetPrivateProfileIntW(u"kolt", u"level", 0, path_.c_str()), 4u);
  WCHAR section[64];
  DWORD n = GetPrivateProfileSectionW(u"kolt", section, 64, path_.c_str());
  EXPECT_EQ(std::u16string(section, n), std::u16string(u"level=4\0target=file\0", 20));
  EXPECT_TRUE(WritePrivateProfileStringW(u"kolt", u"level", nullptr, path_.c_str()));
  EXPECT_EQ(read(u"kolt", u"level", u"gone"), u"gone");
  EXPECT_TRUE(WritePrivateProfileStringW(u"kolt", nullptr, nullptr, path_.c_str()));
  EXPECT_EQ(read(nullptr, nullptr), u"");
  std::u16string nowhere = tesnav::windowsPath(native_ + ".d/sub/x.ini");
  EXPECT_FALSE(WritePrivateProfileStringW(u"a", u"b", u"c", nowhere.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// The process keeps the files it read; a file put in the place of one, or
// rewritten in place, with the same size and modification time, is still
// read afresh, also when it is named in another case.
TEST_F(ProfileTest, AKeptFileChangedByAnotherProcessIsReadAfresh) {
  struct statfs info;
  ASSERT_EQ(::statfs(native_.substr(0, native_.rfind('/')).c_str(), &info), 0);
  if (tesnav::fileSystemClockStep(static_cast<uint32_t>(info.f_type)) > 100'000'000)
    GTEST_SKIP() << "a root whose file system keeps no copy within the wait";
  const timespec past[2] = {{1700000000, 0}, {1700000000, 0}};
  // Every content is given the same modification time, and its change time
  // is let pass the clock step before it is read, so that the copy read is
  // kept and only the version's inode and change time tell the next one.
  auto write = [&](const std::string& path, const std::string& content) {
    writeFile(path, content);
    const bool stamped = ::utimensat(AT_FDCWD, path.c_str(), past, 0) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    return stamped;
  };
  std::u16string upper = path_;
  upper.replace(upper.size() - 12, 12, u"TESNAVCL.INI");
  auto value = [&](const std::u16string& file) {
    WCHAR buffer[16];
    DWORD n = GetPrivateProfileStringW(u"s", u"k", u"none", buffer, 16, file.c_str());
    return std::u16string(buffer, n);
  };
  const std::string beside = native_ + ".other";
  ASSERT_TRUE(write(native_, "[s]\nk=one\n"));
  EXPECT_EQ(value(path_), u"one");
  EXPECT_EQ(value(upper), u"one");  // now kept
  ASSERT_TRUE(write(beside, "[s]\nk=two\n"));
  ASSERT_EQ(std::rename(beside.c_str(), native_.c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // the rename's change time
  EXPECT_EQ(value(upper), u"two");
  EXPECT_EQ(value(path_), u"two");
  ASSERT_TRUE(write(native_, "[s]\nk=six\n"));
  EXPECT_EQ(value(path_), u"six");
  std::remove(native_.c_str());
  EXPECT_EQ(value(path_), u"none");
  EXPECT_EQ(value(upper), u"none");
}

// A file written just now may be rewritten within the same clock tick with
// every status field the same: each read still gives what the file holds.
TEST_F(ProfileTest, AFileWrittenJustNowIsReadAsItStandsAtEveryRead) {
  auto rewrite = [&](const char* content) {
    std::FILE* f = std::fopen(native_.c_str(), "r+b");  // in place: the same file, the same size
    ASSERT_NE(f, nullptr);
    std::fputs(content, f);
    std::fclose(f);
  };
  writeFile(native_, "[s]\nk=one\n");
  for (const char* content : {"[s]\nk=two\n", "[s]\nk=one\n", "[s]\nk=six\n", "[s]\nk=six\n", "[s]\nk=one\n"}) {
    rewrite(content);
    EXPECT_EQ(read(u"s", u"k"), tesnav::utf16FromUtf8(std::string(content).substr(6, 3))) << content;
  }
}

// A rewritten file keeps its access and leaves no temporary beside it; a
// new one gets what the umask leaves, as an editor's file would.
TEST_F(ProfileTest, AWrittenFileKeepsItsAccessAndLeavesNothingBeside) {
  const mode_t umaskBefore = ::umask(022);
  const struct {
    bool existing;
    mode_t before, mask, after;
  } cases[] = {{true, 0640, 022, 0640}, {true, 0600, 022, 0600}, {false, 0, 022, 0644}, {false, 0, 077, 0600},
               {false, 0, 002, 0664}};
  for (const auto& c : cases) {
    std::remove(native_.c_str());
    ::umask(c.mask);
    if (c.existing) {
      writeFile(native_, "[s]\nk=old\n");
      ASSERT_EQ(chmod(native_.c_str(), c.before), 0);
    }
    ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"new", path_.c_str()));
    EXPECT_EQ(read(u"s", u"k"), u"new");
    struct stat st {};
    ASSERT_EQ(stat(native_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after) << "existing " << c.existing;
    const std::string folder = native_.substr(0, native_.rfind('/'));
    int others = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename() != "tesnavcl.ini") ++others;
    EXPECT_EQ(others, 0);
  }
  ::umask(umaskBefore);
}
