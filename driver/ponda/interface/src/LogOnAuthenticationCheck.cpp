/*
 * Checks a user name and password by attempting an interactive logon and keeping only whether it
 * succeeded.
 */
#include "LogOnAuthenticationCheck.h"

#include <new>

#include "sspi.h"

std::unique_ptr<LogOnAuthenticationCheck> LogOnAuthenticationCheck::create() {
  return std::unique_ptr<LogOnAuthenticationCheck>(new (std::nothrow) LogOnAuthenticationCheck);
}

bool LogOnAuthenticationCheck::check(const std::u16string& userName, const std::u16string& password,
                                     const std::u16string& domain) {
  HANDLE token = nullptr;
  const BOOL accepted = LogonUserW(userName.c_str(), domain.c_str(), password.c_str(), LOGON32_LOGON_INTERACTIVE,
                                   LOGON32_PROVIDER_DEFAULT, &token);
  // The token of a successful logon has no further use here; left open, it would leak one handle
  // per check.
  if (token) CloseHandle(token);
  return accepted == TRUE;
}
