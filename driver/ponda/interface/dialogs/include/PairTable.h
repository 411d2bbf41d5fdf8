// A static table of text pairs searched from its first row.
#pragma once

#include <cstddef>
#include <string>

struct TextPair {
  const char16_t* key;
  const char16_t* value;
};

// The value of the first row whose key equals the key exactly; empty when
// none does (an empty key matches no row).
template <size_t N>
std::u16string lookupPairTable(const TextPair (&table)[N], const std::u16string& key) {
  if (key.empty()) return {};
  for (const TextPair& row : table)
    if (key == row.key) return row.value;
  return {};
}
