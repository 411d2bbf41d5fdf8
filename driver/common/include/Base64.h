// Base64 of RFC 4648 section 4 (alphabet A-Z a-z 0-9 + /, "=" padding) with a
// strict decoder: no blanks or line breaks; "=" or "}" ends the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 4 x ceil(n / 3) characters; "" for no bytes.
std::string Base64Encode(const std::vector<uint8_t>& bytes);
// Base64Encode of the bytes of a narrow string (zero bytes included).
std::string Base64EncodeText(const std::string& text);
// True and the decoded bytes; false, with `bytes` untouched, on the first
// character outside the alphabet before the end of data.
bool Base64Decode(const std::string& text, std::vector<uint8_t>& bytes);
// The decoded bytes as a narrow string; "" when decoding fails.
std::string Base64DecodeText(const std::string& text);
