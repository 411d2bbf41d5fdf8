/*
 * Checks the Win32 system calls of the platform layer against exact values: folder paths,
 * environment variables, time conversion, debug output, system messages, and heap and local
 * blocks. Expected paths are built from rootFolder() through windowsPath(), so they follow
 * wherever the root lies. The identity, the environment and the debug capture outlive a single
 * call, so the tests that change them put them back at their end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tesnav/Debug.h"
#include "tesnav/Identity.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "windows.h"

using tesnav::rootFolder;
using tesnav::windowsPath;

TEST(Folders, LiveBelowTheRoot) {
  WCHAR buffer[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, buffer);
  EXPECT_EQ(std::u16string(buffer, n), windowsPath(rootFolder() + "/temp") + u"\\");
  // A successful call returns the length without the terminator, a short buffer the size with it,
  // hence n + 1.
  EXPECT_EQ(GetTempPathW(2, buffer), n + 1);  // too small: the size needed
  // Buffer and size come in the opposite order to GetTempPathW.
  n = GetSystemDirectoryW(buffer, MAX_PATH);
  EXPECT_EQ(std::u16string(buffer, n), windowsPath(rootFolder() + "/Windows/System32"));
  // The final TRUE asks for the folder to be created, which the PathIsDirectoryW check below
  // relies on.
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_COMMON_APPDATA, TRUE));
  EXPECT_EQ(std::u16string(buffer), windowsPath(rootFolder() + "/ProgramData"));
  EXPECT_TRUE(PathIsDirectoryW(buffer));
  tesnav::Identity id;
  id.user = u"alice";
  // The roaming folder contains the user name, so the identity is set before the path is asked
  // for.
  tesnav::setIdentity(id);
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, buffer), S_OK);
  EXPECT_EQ(std::u16string(buffer), windowsPath(rootFolder() + "/Users/alice/AppData/Roaming"));
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7e, nullptr, 0, buffer), E_INVALIDARG);
  tesnav::resetIdentity();
}

TEST(Environment, SystemVariablesAndExpansion) {
  WCHAR buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(u"windir", buffer, MAX_PATH);
  EXPECT_EQ(std::u16string(buffer, n), windowsPath(rootFolder() + "/Windows"));
  EXPECT_EQ(GetEnvironmentVariableW(u"TESNAV_SURELY_UNSET", buffer, MAX_PATH), 0u);
  // A return of 0 could also mean an empty value; only the last error tells the two apart, so it
  // is read straight after the call.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_TRUE(SetEnvironmentVariableW(u"TesnavVar", u"v1"));
  // Names ignore case. The value "v1" counts 2 without its terminator, while a buffer of 2 cannot
  // hold it and yields 3.
  EXPECT_EQ(GetEnvironmentVariableW(u"TESNAVVAR", buffer, MAX_PATH), 2u);
  EXPECT_EQ(GetEnvironmentVariableW(u"TESNAVVAR", buffer, 2), 3u);
  // An unknown name keeps its percent signs, and a lone percent sign passes through unchanged.
  std::u16string expected = windowsPath(rootFolder() + "/temp") + u"\\x v1 %NOPE% 100%";
  DWORD needed = ExpandEnvironmentStringsW(u"%TEMP%\\x %tesnavvar% %NOPE% 100%", buffer, MAX_PATH);
  EXPECT_EQ(needed, expected.size() + 1);
  EXPECT_EQ(std::u16string(buffer), expected);
  // A null value removes the variable.
  SetEnvironmentVariableW(u"TesnavVar", nullptr);
  EXPECT_EQ(GetEnvironmentVariableW(u"TESNAVVAR", buffer, MAX_PATH), 0u);
}

TEST(Time, FileTimesAndSystemTimes) {
  FILETIME epoch = {0, 0};
  SYSTEMTIME st;
  ASSERT_TRUE(FileTimeToSystemTime(&epoch, &st));
  EXPECT_EQ(st.wYear, 1601);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wDayOfWeek, 1);  // a Monday
  SYSTEMTIME unix = {1970, 1, 0, 1, 0, 0, 0, 0};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&unix, &ft));
  // The Unix epoch lies 11644473600 seconds after 1601, times 10000000 ticks of 100 ns each. The
  // weekday field was passed as 0, as the conversion ignores it.
  EXPECT_EQ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000000000ull);
  SYSTEMTIME leap = {2024, 2, 0, 29, 23, 59, 59, 999};
  ASSERT_TRUE(SystemTimeToFileTime(&leap, &ft));
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(std::memcmp(&st.wYear, &leap.wYear, 2), 0);
  EXPECT_EQ(st.wDay, 29);
  EXPECT_EQ(st.wMilliseconds, 999);
  EXPECT_EQ(st.wDayOfWeek, 4);  // a Thursday
  // 2023 is not a leap year, so 29 February must be refused.
  SYSTEMTIME bad = {2023, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  FILETIME later = ft;
  later.dwLowDateTime += 1;
  EXPECT_EQ(CompareFileTime(&ft, &later), -1);
  ULONGLONG a = GetTickCount64();
  Sleep(5);
  EXPECT_GE(GetTickCount64(), a + 4);
}

TEST(Debug, OutputIsCapturedAndMessagesFormatted) {
  tesnav::startDebugCapture();
  OutputDebugStringW(u"wide text");
  // The single byte E9 must come back as U+00E9, so narrow text is not read as UTF-8.
  OutputDebugStringA("narrow \xe9");
  EXPECT_EQ(tesnav::takeDebugCapture(), (std::vector<std::u16string>{u"wide text", u"narrow \u00e9"}));
  tesnav::stopDebugCapture();
  LPWSTR message = nullptr;
  // With ALLOCATE_BUFFER the buffer argument is really the address of a pointer, hence the cast;
  // the caller releases the result with LocalFree.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, ERROR_FILE_NOT_FOUND, 0x400, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  ASSERT_NE(n, 0u);
  EXPECT_EQ(std::u16string(message), u"The system cannot find the file specified.\r\n");
  LocalFree(message);
  WCHAR buffer[8];
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, buffer, 8, nullptr), 0u);
}

TEST(Memory, HeapAndLocalBlocks) {
  auto* p = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 64));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, p), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
  // The block may move, so p is replaced. The flag also zeroes the added bytes 64 to 127.
  p = static_cast<BYTE*>(HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, p, 128));
  EXPECT_EQ(p[127], 0);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, p));
  HLOCAL l = LocalAlloc(LPTR, 10);
  EXPECT_EQ(LocalFree(l), nullptr);
  EXPECT_EQ(MulDiv(10, 3, 4), 8);  // 7.5 rounds away from zero
  EXPECT_EQ(MulDiv(-10, 3, 4), -8);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}
