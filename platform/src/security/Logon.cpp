/*
 * Checks a name and password against the current identity's accounts and hands out a user token.
 * An unknown name and a wrong password give the same error, while a disabled account is reported
 * only after its password has matched.
 */
#include "../Internal.h"
#include "Accounts.h"
#include "win/sspi.h"

using namespace tesnav::detail;

extern "C" {

BOOL LogonUserW(LPCWSTR user, LPCWSTR domain, LPCWSTR password, DWORD logonType, DWORD provider, PHANDLE token) {
  if (token) *token = nullptr;
  // Type 6 lies inside the accepted range but is refused on its own.
  if (!user || !token || provider != LOGON32_PROVIDER_DEFAULT || logonType < LOGON32_LOGON_INTERACTIVE ||
      logonType > LOGON32_LOGON_NEW_CREDENTIALS || logonType == 6) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = user;
  std::u16string realm = text(domain);
  const size_t at = name.find(u'@');
  // Only a null domain lets "ann@PC" split into ann and PC; with an empty domain string the name
  // stays whole.
  if (!domain && at != std::u16string::npos) {
    realm = name.substr(at + 1);
    name.resize(at);
  }
  const tesnav::Identity identity = tesnav::currentIdentity();
  std::optional<tesnav::IdentityAccount> account = findAccount(identity, name, realm);
  if (!account || account->password != text(password)) {
    SetLastError(ERROR_LOGON_FAILURE);
    return FALSE;
  }
  if (account->disabled) {
    SetLastError(ERROR_ACCOUNT_DISABLED);
    return FALSE;
  }
  *token = newUserToken(account->user, account->domain);
  return TRUE;
}

}  // extern "C"
