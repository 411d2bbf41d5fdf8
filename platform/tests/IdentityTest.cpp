/*
 * Checks that the emulated Win32 identity calls report the user, sessions, processes and OS
 * version configured for a test. The identity comes from an environment variable, from
 * identity.json in the root folder or from tesnav::setIdentity, and is read back through the
 * ordinary API. Two helpers do the reading: one asks for the current user, the other impersonates
 * the owner of a process and asks the first again. Because the user name follows the thread's
 * impersonation, the order of impersonating, querying and reverting decides each expected name.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tesnav/Identity.h"
#include "tesnav/Root.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

// Any failure comes back as an empty string. The buffer has one element beyond UNLEN for the
// terminator, and the result follows the thread's impersonation token if there is one.
std::u16string userName() {
  WCHAR buffer[UNLEN + 1] = {};
  DWORD size = UNLEN + 1;
  return GetUserNameW(buffer, &size) ? std::u16string(buffer) : u"";
}

// The account of the first process named explorer.exe, as the driver's
// identity fallback finds it.
std::u16string explorerUser() {
  // The array bounds the search to 256 processes. EnumProcesses reports bytes rather than entries,
  // hence the division by 4 below.
  DWORD ids[256], bytes = 0;
  if (!EnumProcesses(ids, sizeof ids, &bytes)) return u"";
  for (DWORD i = 0; i < bytes / 4; ++i) {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, ids[i]);
    // A process that refuses access is passed over, so a later explorer.exe can still be found.
    if (!process) continue;
    HMODULE module;
    DWORD needed;
    WCHAR name[MAX_PATH];
    // Room for one handle is enough, since the first module listed is the executable itself. The
    // name comparison is case-sensitive.
    if (EnumProcessModules(process, &module, sizeof module, &needed) &&
        GetModuleBaseNameW(process, module, name, MAX_PATH) && std::u16string(name) == u"explorer.exe") {
      HANDLE token = nullptr;
      std::u16string user;
      if (OpenProcessToken(process, TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE, &token)) {
        // While the token is impersonated, userName() yields the process owner. RevertToSelf then
        // drops all impersonation on the thread, including one the caller had set up, so callers
        // must save and restore their own.
        ImpersonateLoggedOnUser(token);
        user = userName();
        RevertToSelf();
        CloseHandle(token);
      }
      CloseHandle(process);
      // The search ends at the first match even if its token could not be opened; the result is
      // then empty.
      return user;
    }
    CloseHandle(process);
  }
  return u"";
}

}  // namespace

TEST(Identity, DefaultsFromTheEnvironment) {
  setenv("TESNAV_USER", "alice", 1);
  EXPECT_EQ(userName(), u"alice");
  WCHAR small[3];
  DWORD size = 3;
  EXPECT_FALSE(GetUserNameW(small, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // On failure the size becomes the length needed: five letters of "alice" plus the terminator.
  EXPECT_EQ(size, 6u);
  HANDLE token = nullptr;
  // The thread impersonates nobody here, so it has no token of its own.
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
  EXPECT_EQ(explorerUser(), u"alice");  // the default desktop belongs to the user
  unsetenv("TESNAV_USER");
}

TEST(Identity, SpoolerScriptFromIdentityFile) {
  tesnav::testing::writeFile(tesnav::rootFolder() + "/identity.json", R"({
    "user": "SYSTEM", "session": 0,
    "sessions": [{"id": 0, "station": "Services", "state": "disconnected"},
                 {"id": 2, "station": "RDP-Tcp#1", "state": "disconnected", "user": "carol"},
                 {"id": 3, "station": "Console", "state": "active", "user": "bob", "domain": "SRV"}],
    "processes": [{"pid": 900, "name": "explorer.exe", "user": "dave", "session": 2, "denied": true},
                  {"pid": 904, "name": "explorer.exe", "user": "erin", "session": 3}],
    "version": {"major": 5, "minor": 0, "productType": 3}})");
  EXPECT_EQ(userName(), u"SYSTEM");
  // The process is in session 0, but the console belongs to session 3, so the two must not be
  // confused.
  EXPECT_EQ(WTSGetActiveConsoleSessionId(), 3u);
  PWTS_SESSION_INFOW sessions = nullptr;
  DWORD count = 0;
  ASSERT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count));
  ASSERT_EQ(count, 3u);
  std::u16string activeUser;
  for (DWORD i = 0; i < count; ++i) {
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    ASSERT_TRUE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, sessions[i].SessionId, WTSConnectState, &buffer,
                                            &bytes));
    // The connect state is a 4-byte enum value returned through the string pointer, hence the cast
    // before it is read.
    EXPECT_EQ(bytes, 4u);
    bool active = *reinterpret_cast<int*>(buffer) == WTSActive;
    // Each successful query hands out a new block. It is freed before the same pointer is reused
    // for the user name.
    WTSFreeMemory(buffer);
    if (!active) continue;
    ASSERT_TRUE(
        WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, sessions[i].SessionId, WTSUserName, &buffer, &bytes));
    activeUser = buffer;
    WTSFreeMemory(buffer);
  }
  WTSFreeMemory(sessions);
  // Session 3 is the one active session, so its user is the one kept. The explorer.exe in that
  // session has another owner, which keeps the two look-ups distinguishable.
  EXPECT_EQ(activeUser, u"bob");
  EXPECT_EQ(explorerUser(), u"erin");  // the refused process is skipped
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 900), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  OSVERSIONINFOEXW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version)));
  EXPECT_EQ(version.dwMajorVersion, 5u);
  EXPECT_EQ(version.wProductType, 3);
  // 100 matches neither OSVERSIONINFOW (276 bytes) nor OSVERSIONINFOEXW (284 bytes), so the call
  // must refuse it.
  version.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version)));
}

TEST(Identity, ImpersonationAndThreadTokens) {
  tesnav::Identity id;
  id.user = u"SYSTEM";
  id.session = 0;
  id.processes = {{1234, u"explorer.exe", u"frank", u"", 1, false}};
  tesnav::setIdentity(id);
  EXPECT_EQ(userName(), u"SYSTEM");
  tesnav::impersonateUser(u"client");
  EXPECT_EQ(userName(), u"client");
  HANDLE saved = nullptr;
  // The token has to be saved before explorerUser() runs, because that helper reverts the thread.
  // TRUE asks for the access check against the process rather than the impersonated client.
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_IMPERSONATE, TRUE, &saved));
  DWORD type = 0, length = 0;
  ASSERT_TRUE(GetTokenInformation(saved, TokenType, &type, sizeof type, &length));
  EXPECT_EQ(type, static_cast<DWORD>(TokenImpersonation));
  // The explorer look-up ends every impersonation; the caller's comes back by SetThreadToken.
  EXPECT_EQ(explorerUser(), u"frank");
  EXPECT_EQ(userName(), u"SYSTEM");
  // A null thread pointer means the calling thread.
  ASSERT_TRUE(SetThreadToken(nullptr, saved));
  EXPECT_EQ(userName(), u"client");
  CloseHandle(saved);
  RevertToSelf();

  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  BYTE buffer[64];
  EXPECT_FALSE(GetTokenInformation(token, TokenUser, buffer, 4, &length));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length));
  // The SID pointer leads into the same buffer, which must therefore stay unchanged until the
  // account look-up is done.
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  WCHAR name[64], domain[64];
  DWORD nameSize = 64, domainSize = 64;
  SID_NAME_USE use;
  ASSERT_TRUE(LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use));
  EXPECT_EQ(std::u16string(name), u"SYSTEM");
  EXPECT_EQ(std::u16string(domain), u"NT AUTHORITY");
  CloseHandle(token);

  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = 0;
  domainSize = 0;
  // With both sizes zero the call fails but reports the sizes needed. For S-1-1-0 that is 8 bytes
  // of header plus 4 for its single subauthority, 12 in all.
  EXPECT_FALSE(LookupAccountNameW(nullptr, u"Everyone", nullptr, &sidSize, nullptr, &domainSize, &use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(sidSize, 12u);
  domainSize = 64;
  // sidSize still holds the 12 from the query, an exact fit. The lower-case spelling shows that
  // account names match regardless of case.
  ASSERT_TRUE(LookupAccountNameW(nullptr, u"everyone", everyone, &sidSize, domain, &domainSize, &use));
  LPWSTR text = nullptr;
  ConvertSidToStringSidW(everyone, &text);
  EXPECT_EQ(std::u16string(text), u"S-1-1-0");
  LocalFree(text);
  sidSize = sizeof everyone;
  domainSize = 64;
  EXPECT_FALSE(LookupAccountNameW(nullptr, u"nobody-here", everyone, &sidSize, domain, &domainSize, &use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NONE_MAPPED));
  // The identity set above is process-wide state, so it is put back for later tests.
  tesnav::resetIdentity();
}
