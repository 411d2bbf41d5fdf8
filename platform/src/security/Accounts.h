// The accounts of the stand-in identity that a logon or a handshake can prove.
#pragma once
#include <optional>
#include <string>

#include "tesnav/Identity.h"

namespace tesnav::detail {

// The listed account of that name (any case) in that domain: null, "", "."
// and the computer name mean this computer; any other domain must be the
// account's own (any case).
std::optional<IdentityAccount> findAccount(const Identity& identity, const std::u16string& user,
                                           const std::u16string& domain);

}  // namespace tesnav::detail
