#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tesnav/VersionInfo.h"
#include "windows.h"

namespace {

TEST(VersionInfo, TranslationAndStringsFromThePerPathTable) {
  tesnav::version::setFileVersion(u"C:\\Windows\\System32\\Comctl32.dll",
                                  {{{0x0409, 0x04B0}}, {{u"040904b0\\FileVersion", u"6.10"}}});
  DWORD handle = 7;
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
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &p, &length));
  EXPECT_EQ(u"6.10", std::u16string(static_cast<const char16_t*>(p)));
  EXPECT_EQ(5u, length);
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\ProductName", &p, &length));
  EXPECT_EQ(0u, GetFileVersionInfoSizeW(u"C:\\other.dll", nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND), GetLastError());
}

}  // namespace
