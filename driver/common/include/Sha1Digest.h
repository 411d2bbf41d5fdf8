// SHA-1 digests as byte strings, for keys that stand for longer data (a
// kept file names what it was made from without holding it).
#pragma once

#include <boost/uuid/detail/sha1.hpp>

#include <string>

// The 20 bytes of the digest of what `hash` was given, most significant
// byte first.
std::string Sha1DigestBytes(boost::uuids::detail::sha1& hash);
