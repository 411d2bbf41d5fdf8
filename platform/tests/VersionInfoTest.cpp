/*
 * Checks the version-information calls against two sources: a per-path table that a test fills
 * through setFileVersion, and the record stored inside a real module file. readVersion runs the
 * sequence of size query, block, translation and string queries, and returns plain copies that the
 * tests compare. The table outlives a single test and stands before the file's record, so an entry
 * for the module has to be cleared before its own record can be read again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tesnav/Paths.h"
#include "tesnav/VersionInfo.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

// The strings of the first translation of a file's version information; an
// empty list with the last error when there is none.
struct ReadVersion {
  // Eight lower-case hex digits, language before code page, such as "041104b0"; empty when reading
  // stops before the translation.
  std::u16string translation;
  std::vector<std::u16string> values;
  // Set only when the size query answers 0; a failure in a later step leaves it 0.
  DWORD error = 0;
};

ReadVersion readVersion(const std::u16string& path, const std::vector<std::u16string>& names) {
  ReadVersion out;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  if (size == 0) {
    // Read at once, before another call can replace the thread's last error.
    out.error = GetLastError();
    return out;
  }
  // VerQueryValueW returns pointers into this block, so the strings are copied out before it goes.
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return out;
  void* p = nullptr;
  UINT length = 0;
  // One translation is two WORDs, so fewer than 4 bytes cannot hold a pair.
  if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &length) || length < 4) return out;
  const WORD* pair = static_cast<const WORD*>(p);
  char xlat[16];
  std::snprintf(xlat, sizeof xlat, "%04x%04x", pair[0], pair[1]);
  out.translation = tesnav::utf16FromUtf8(xlat);
  for (const std::u16string& name : names) {
    const std::u16string query = u"\\StringFileInfo\\" + out.translation + u"\\" + name;
    // The length of a string value counts its terminator, so "6.10" reports 5 and length - 1 keeps
    // the 4 characters.
    out.values.push_back(VerQueryValueW(block.data(), query.c_str(), &p, &length)
                             ? std::u16string(static_cast<const char16_t*>(p), length - 1)
                             : u"(none)");
  }
  return out;
}

TEST(VersionInfo, TranslationAndStringsFromThePerPathTable) {
  tesnav::version::setFileVersion(u"C:\\Windows\\System32\\Comctl32.dll",
                                  {{{0x0409, 0x04B0}}, {{u"040904b0\\FileVersion", u"6.10"}}});
  // Starts at a non-zero value so that the later check for 0 proves the call wrote it.
  DWORD handle = 7;
  // Other letter case and forward slashes must still find the entry set above.
  const DWORD size = GetFileVersionInfoSizeW(u"c:/windows/system32/comctl32.DLL", &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(0u, handle);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(u"C:\\Windows\\System32\\Comctl32.dll", 0, size, block.data()));
  void* p = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &length));
  ASSERT_EQ(4u, length);
  const WORD* pair = static_cast<const WORD*>(p);
  char xlat[16];
  std::snprintf(xlat, sizeof xlat, "%04x%04x", pair[0], pair[1]);
  EXPECT_STREQ("040904b0", xlat);
  // The table key says 04b0 and the query 04B0: the lookup ignores case.
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &p, &length));
  EXPECT_EQ(u"6.10", std::u16string(static_cast<const char16_t*>(p)));
  EXPECT_EQ(5u, length);
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\ProductName", &p, &length));
  EXPECT_EQ(0u, GetFileVersionInfoSizeW(u"C:\\other.dll", nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

}  // namespace

namespace {

TEST(VersionInfo, TheRecordAModuleFileCarries) {
  const std::u16string module = tesnav::windowsPath(TESNAV_TEST_MODULE);
  // "filedescription" tests the case-insensitive match; "broken line" has no equals sign in the
  // record and so yields no string.
  ReadVersion read = readVersion(module, {u"FileVersion", u"filedescription", u"ProductName", u"broken line"});
  EXPECT_EQ(u"041104b0", read.translation);
  EXPECT_EQ((std::vector<std::u16string>{u"4.5.6.7", u"\u8a66\u9a13", u"(none)", u"(none)"}), read.values);

  tesnav::version::setFileVersion(module, {{{0x0409, 0x04B0}}, {{u"040904b0\\FileVersion", u"9.9"}}});
  read = readVersion(module, {u"FileVersion"});
  EXPECT_EQ(u"040904b0", read.translation) << "a table entry stands before the file's own record";
  EXPECT_EQ(std::vector<std::u16string>{u"9.9"}, read.values);
  // Without this the 9.9 entry would go on hiding the module's own record.
  tesnav::version::clearFileVersions();
}

TEST(VersionInfo, FilesWithoutASoundRecordHaveNoVersion) {
  const std::string bytes = tesnav::testing::readFile(TESNAV_TEST_MODULE);
  const size_t record = bytes.find("TVER1\nTranslation=041104b0");
  ASSERT_NE(std::string::npos, record);
  std::string badTranslation = bytes;
  // "TVER1\n" is 6 characters and "Translation=" 12, so offset 18 is the first digit: 0411 becomes
  // zz11, which is not hex, and the file keeps its length.
  badTranslation.replace(record + 18, 4, "zz11");
  std::string unended = bytes;
  const size_t end = bytes.find('\0', record);
  ASSERT_NE(std::string::npos, end);
  // Overwrites everything from the marker through the closing zero byte with the same number of
  // bytes, so the rest of the file does not shift.
  unended.replace(record, end - record + 1, std::string(end - record + 1, 'x'));
  std::string noSections = bytes;
  // The two bytes are little-endian: ff 7f reads as 0x7fff, or 32767.
  noSections[0x3c] = '\xff';  // e_shnum: far more section headers than the file holds
  noSections[0x3d] = '\x7f';
  const std::string folder = tesnav::testing::tempFolder("version");
  // The first 64 bytes are just the ELF header, so that file promises sections it does not
  // contain.
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {{"text.dll", "not a module"},
               {"header.dll", bytes.substr(0, 64)},
               {"front-half.dll", bytes.substr(0, bytes.size() / 2)},
               {"bad-translation.dll", badTranslation},
               {"unended.dll", unended},
               {"no-sections.dll", noSections},
               {"empty.dll", ""}};
  for (const auto& file : files) {
    tesnav::testing::writeFile(folder + "/" + file.name, file.bytes);
    const ReadVersion read = readVersion(tesnav::windowsPath(folder + "/" + file.name), {});
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND), read.error) << file.name;
  }
  // An existing path without a record and a missing path must give different errors.
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND), readVersion(tesnav::windowsPath(folder), {}).error)
      << "a folder";
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND),
            readVersion(tesnav::windowsPath(folder + "/missing.dll"), {}).error);
}

}  // namespace
