/*
 * Finds the names of user, computer and domain and tells whether the caller runs as the system
 * account. The name functions turn failures and exceptions into an empty string, so callers have
 * to treat empty as unknown. isSystemSid serves both the token test here and the file owner test
 * in PondaFileStorage.
 */
#include "PondaUserNames.h"

#include <vector>

#include "UserIdentity.h"
#include "windows.h"

namespace {

// The token the calling thread acts with: its impersonation token, else the process's.
HANDLE callerToken() {
  HANDLE token = nullptr;
  // TRUE has access checked against the process and not against the impersonated user, who may
  // lack the right to open the token. Whoever calls this function must close the handle.
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return token;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return token;
  return nullptr;
}

}  // namespace

std::u16string currentUserName(bool callerAccount) {
  try {
    return callerAccount ? GetCurrentUserName() : GetInteractiveUserName();
  } catch (...) {
    return std::u16string();
  }
}

std::u16string computerName() {
  try {
    WCHAR buffer[16] = {};
    // A NetBIOS computer name has at most 15 characters, plus the terminating zero.
    DWORD size = 16;
    if (!GetComputerNameW(buffer, &size)) return std::u16string();
    return std::u16string(buffer);
  } catch (...) {
    return std::u16string();
  }
}

std::u16string currentUserDomain() {
  try {
    DWORD sidSize = 0, domainSize = 0;
    SID_NAME_USE use = SidTypeUnknown;
    // The lookup without buffers only fills in the sizes, bytes for the SID and characters for the
    // domain. Zero in either means that the account was not resolved.
    LookupAccountNameW(computerName().c_str(), currentUserName(false).c_str(), nullptr, &sidSize, nullptr, &domainSize,
                       &use);
    if (sidSize == 0 || domainSize == 0) return std::u16string();
    std::vector<BYTE> sid(sidSize, 0);
    // The buffer starts zeroed, so a second lookup that fails without writing to it gives an empty
    // domain.
    std::vector<WCHAR> domain(domainSize, 0);
    LookupAccountNameW(computerName().c_str(), currentUserName(false).c_str(), sid.data(), &sidSize, domain.data(),
                       &domainSize, &use);
    return std::u16string(domain.data());
  } catch (...) {
    return std::u16string();
  }
}

bool isSystemAccountCaller() {
  HANDLE token = callerToken();
  if (!token) return false;
  bool system = false;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  // The SID lies inside the user buffer, so it is compared while that buffer is still alive.
  if (size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size))
    system = isSystemSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, false);
  CloseHandle(token);
  return system;
}

bool isSystemSid(PSID sid, bool orAdministrators) {
  if (!sid || !IsValidSid(sid)) return false;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  bool match = false;
  PSID known = nullptr;
  // The first SID is S-1-5-18, the local system account. The second, S-1-5-32-544, is the
  // Administrators group and is tried only on request. A SID that can't be allocated counts as no
  // match.
  if (AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &known)) {
    match = EqualSid(sid, known) != FALSE;
    FreeSid(known);
  }
  if (!match && orAdministrators &&
      AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                               &known)) {
    match = EqualSid(sid, known) != FALSE;
    FreeSid(known);
  }
  return match;
}
