// The user for per-user storage, and small readers of system information.
//
// The driver runs in the user's own processes and in the spooler's service
// process (local system account). GetInteractiveUserName tries, in order:
// the account the calling thread acts for (the impersonated client in the
// spooler, else the process's account), the user of the first active
// terminal-services session, and the owner of the desktop shell. None of
// these functions throws; failures give "" or the zero record.
#pragma once

#include <cstdint>
#include <string>

struct OsVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint8_t productType = 0;  // 1 workstation, 2 domain controller, 3 server
};

std::u16string GetInteractiveUserName();
// The account the calling thread acts for: the impersonated client while the
// thread impersonates, else the process's account.
std::u16string GetThreadUserName();
bool IsThreadImpersonating();
// GetUserNameW into 257 characters.
std::u16string GetCurrentUserName();
// The user of the first active terminal-services session.
std::u16string GetSessionUserName();
// The account of the first process named explorer.exe (any letter case).
// The caller's own impersonation is kept.
std::u16string GetExplorerUserName();

// GetSystemDirectoryW (260 characters).
std::u16string GetSystemFolder();
// The common application-data folder (created when missing).
std::u16string GetCommonAppDataFolder();
// Major and minor version; the product type is read only on 5.0, else 1.
OsVersion GetOsVersion();
// The platform name that scripts see.
std::string GetPlatformName();
