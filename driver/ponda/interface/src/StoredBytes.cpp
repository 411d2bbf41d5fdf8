/*
 * Codes bytes for storage through Encrypt and back, taking an empty result for non-empty input as
 * a failure.
 */
#include "StoredBytes.h"

#include "Encrypt.h"

bool encodeStoredBytes(Encrypt* encrypt, const std::vector<BYTE>& plain, std::vector<BYTE>& coded) {
  if (!encrypt) return false;
  coded = encrypt->translateD(plain);
  return !coded.empty() || plain.empty();
}

bool storedBytesCodable(Encrypt* encrypt) {
  const std::vector<BYTE> probe = {'{', '}'};
  std::vector<BYTE> coded, back;
  return encodeStoredBytes(encrypt, probe, coded) && decodeStoredBytes(encrypt, coded, back) && back == probe;
}

bool decodeStoredBytes(Encrypt* encrypt, const std::vector<BYTE>& coded, std::vector<BYTE>& plain) {
  if (!encrypt) return false;
  // Decoded into a local first, so plain keeps its old content on failure.
  std::vector<BYTE> decoded = encrypt->translateE(coded);
  if (decoded.empty() && !coded.empty()) return false;
  plain.swap(decoded);
  return true;
}
