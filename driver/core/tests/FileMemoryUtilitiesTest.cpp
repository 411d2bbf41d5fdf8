/*
 * Runs the file, heap, floating-point, registry and text helpers against real files, handles and
 * registry values. The first test takes one handle through create, write, map, read back, close
 * and delete, and each step relies on the bytes the step before it left. The other tests set up
 * what they read and then check both the accepted input and the refusals.
 */
#include "FileMemoryUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "StringUtil.h"
#include "tesnav/CodePage.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::writeFile;

TEST(FileMemoryUtilities, FilesAndMappings) {
  const std::string folder = tesnav::testing::tempFolder("utl");
  writeFile(folder + "/sortpage.tmp", "old content");
  const std::string path = WideToAnsi(tesnav::windowsPath(folder + "/sortpage.tmp"));
  HANDLE file = UTL_CreateFile(path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(UTL_CreateFile(path.c_str()), nullptr);   // a second opener is refused
  EXPECT_EQ(readFile(folder + "/sortpage.tmp"), "");  // emptied
  EXPECT_EQ(UTL_WriteFile(file, "abcdef", 6), 6u);

  HANDLE mapping = reinterpret_cast<HANDLE>(1);
  auto* view = static_cast<char*>(UTL_MapFile(file, 6, &mapping));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(std::string(view, 6), "abcdef");
  // Written through the view only; the read further down finds "Xbcdef", so the change has to
  // reach the file itself.
  view[0] = 'X';
  UnmapViewOfFile(view);
  CloseHandle(mapping);

  // Writing left the file position at 6, so without this rewind the read would start at the end.
  // Eight bytes are asked for and six come back; the zeroed buffer supplies the terminator.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char back[8] = {};
  EXPECT_EQ(UTL_ReadFile(file, back, 8), 6u);
  EXPECT_STREQ(back, "Xbcdef");
  CloseHandle(file);
  EXPECT_TRUE(UTL_DeleteFile(tesnav::windowsPath(folder + "/sortpage.tmp").c_str()));
  EXPECT_EQ(UTL_CreateFile((path + "\\no\\such\\folder\\x").c_str()), nullptr);

  auto* block = static_cast<unsigned char*>(UTL_malloc(16));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0);
  EXPECT_TRUE(UTL_free(block));
}

TEST(FileMemoryUtilities, NearlyEqual) {
  // Doubles just above 1.0 lie 2^-52 apart: this value is one step away and accepted, the next is
  // four steps away and refused.
  EXPECT_TRUE(IsNearlyEqual(1.0, 1.0 + std::ldexp(1.0, -52)));
  EXPECT_FALSE(IsNearlyEqual(1.0, 1.0 + std::ldexp(1.0, -50)));
  EXPECT_FALSE(IsNearlyEqual(0.0, 1e-300));
  EXPECT_TRUE(IsNearlyEqual(-3.5, -3.5));
  EXPECT_FALSE(IsNearlyEqual(NAN, NAN));
}

TEST(FileMemoryUtilities, MachineRegistryDword) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Teska\\Client", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const DWORD version = 0x00030002;
  RegSetValueExW(key, u"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), 4);
  // Two 2-byte units, the digit and its terminator, also make 4 bytes. The size fits a DWORD, so
  // the value's type is what rules it out.
  RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"7"), 4);
  RegCloseKey(key);

  DWORD value = 0;
  EXPECT_TRUE(ReadMachineRegistryDword(u"SOFTWARE\\Teska\\Client", u"Version", &value));
  EXPECT_EQ(value, version);
  EXPECT_FALSE(ReadMachineRegistryDword(u"SOFTWARE\\Teska\\Client", u"Text", &value));
  EXPECT_FALSE(ReadMachineRegistryDword(u"SOFTWARE\\Teska\\Missing", u"Version", &value));
  EXPECT_FALSE(ReadMachineRegistryDword(u"", u"Version", &value));
  EXPECT_FALSE(ReadMachineRegistryDword(u"SOFTWARE\\Teska\\Client", u"Version", nullptr));
}

TEST(FileMemoryUtilities, WideToAnsiChecked) {
  std::string out = "unchanged";
  EXPECT_TRUE(WideToAnsiChecked(u"", out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(WideToAnsiChecked(u"caf\u00E9", out));
  EXPECT_EQ(out, "caf\xE9");
  // The conversion follows the thread's code page: under 932 the one character U+3042 becomes the
  // two bytes 82 A0.
  ASSERT_TRUE(tesnav::setThreadCodePage(932));
  EXPECT_TRUE(WideToAnsiChecked(u"\u3042", out));
  EXPECT_EQ(out, "\x82\xA0");
}

}  // namespace
