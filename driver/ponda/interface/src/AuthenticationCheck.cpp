/*
 * Verifies a Windows login in two stages: checkWindowsLogin first requires the name to equal that
 * of the interactive user, then hands the password and that user's domain to a check chosen by
 * system version. Exceptions and a missing check both come out as a failed login.
 */
#include "AuthenticationCheck.h"

#include "LogOnAuthenticationCheck.h"
#include "MakeShared.h"
#include "PondaUserNames.h"
#include "SSPIAuthenticationCheck.h"
#include "windows.h"

std::unique_ptr<AuthenticationCheckIF> AuthenticationCheckIF::create() {
  try {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    std::unique_ptr<AuthenticationCheckIF> check;
    // Version 5.0 gets the SSPI check and later ones, such as 5.1 or 6.0, the logon check; 4 and
    // below leave check null.
    if (GetVersionExW(&version) && version.dwMajorVersion > 4) {
      if (version.dwMajorVersion == 5 && version.dwMinorVersion == 0)
        check = SSPIAuthenticationCheck::create();
      else
        check = LogOnAuthenticationCheck::create();
    }
    if (!check) ThrowBadAllocation("Bad Allocation : AuthenticationCheckIF.");
    return check;
  } catch (...) {
    return nullptr;
  }
}

bool checkWindowsLogin(const std::u16string& userName, const std::u16string& password) {
  try {
    if (userName != currentUserName(false)) return false;
    std::unique_ptr<AuthenticationCheckIF> check = AuthenticationCheckIF::create();
    if (!check) return false;
    return check->check(userName, password, currentUserDomain());
  } catch (...) {
    return false;
  }
}
