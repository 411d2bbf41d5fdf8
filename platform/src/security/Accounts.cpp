/*
 * Looks up a user in the identity's account list, ignoring case; the first match wins and is
 * returned as a copy that outlives the identity.
 */
#include "Accounts.h"

#include "../Internal.h"

namespace tesnav::detail {

std::optional<IdentityAccount> findAccount(const Identity& identity, const std::u16string& user,
                                           const std::u16string& domain) {
  const bool local = domain.empty() || domain == u"." || equalNoCase(domain, identity.computer);
  for (const IdentityAccount& account : identity.accounts) {
    if (!equalNoCase(account.user, user)) continue;
    // Local accounts are listed under the computer's name, so "." has to be compared as that name.
    if (local ? equalNoCase(account.domain, identity.computer) : equalNoCase(account.domain, domain)) return account;
  }
  return std::nullopt;
}

}  // namespace tesnav::detail
