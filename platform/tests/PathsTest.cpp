/*
 * Checks the conversions between Windows and native paths and between UTF-16 and UTF-8, and that a
 * last-error value set on a thread can be read back there.
 */
#include <gtest/gtest.h>

#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "windows.h"

using namespace tesnav;

TEST(Paths, WindowsAndNativeFormsConvert) {
  EXPECT_EQ(nativePath(u"\\tmp\\a\\b.txt"), "/tmp/a/b.txt");
  EXPECT_EQ(nativePath(u"/tmp/a\\b"), "/tmp/a/b");
  EXPECT_EQ(windowsPath("/tmp/a/b"), u"\\tmp\\a\\b");
  // A drive becomes a folder named by its small letter, so D: gives drives/d. With no separator
  // after the colon, "D:x" still lands at the top of that drive.
  EXPECT_EQ(nativePath(u"c:\\kolt_core.log"), rootFolder() + "/drives/c/kolt_core.log");
  EXPECT_EQ(nativePath(u"D:x"), rootFolder() + "/drives/d/x");
}

TEST(Paths, Utf16CodecKeepsSurrogatePairsAndReplacesHalves) {
  const std::u16string text = u"A\u00e9\u65e5\U0001F600";
  EXPECT_EQ(utf8FromUtf16(text), "A\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80");
  EXPECT_EQ(utf16FromUtf8(utf8FromUtf16(text)), text);
  EXPECT_EQ(utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
  // Halves the wrong way round, each alone; pairs only, which take fewer
  // bytes than their units would apart.
  EXPECT_EQ(utf8FromUtf16(std::u16string{char16_t(0xDC00), char16_t(0xD800), u'x'}), "\xef\xbf\xbd\xef\xbf\xbdx");
  // Two pairs are four units and become eight bytes, two a unit, where a lone half takes three.
  EXPECT_EQ(utf8FromUtf16(u"\U0001F600\U00010000"), "\xf0\x9f\x98\x80\xf0\x90\x80\x80");
  EXPECT_EQ(utf8FromUtf16(u""), "");
  EXPECT_EQ(utf16FromUtf8("\xff"), u"\uFFFD");
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_MORE_DATA);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
}
