/*
 * Returns a finished SHA-1 as raw bytes, high byte first: the word 0x01020304 becomes 01 02 03 04.
 */
#include "Sha1Digest.h"

std::string Sha1DigestBytes(boost::uuids::detail::sha1& hash) {
  boost::uuids::detail::sha1::digest_type words;
  hash.get_digest(words);
  std::string digest;
  for (unsigned int word : words)
    for (int shift = 24; shift >= 0; shift -= 8) digest += static_cast<char>((word >> shift) & 0xFF);
  return digest;
}
