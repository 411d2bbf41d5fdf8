/*
 * Converts between bytes and Base64 text. Encoding takes three bytes at a time and pads the last
 * group with "=". Decoding maps characters to six-bit values through a table, stops at the first
 * end mark, and then packs four values into three bytes. The text variants run the same code on
 * the bytes of a string.
 */
#include "Base64.h"

#include <array>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kEnd = 0xFE;      // "=" and "}": end of data
constexpr uint8_t kInvalid = 0xFF;  // anything else outside the alphabet

// Built on the first call and shared afterwards; C++ makes the initialisation of a local static
// thread-safe.
const std::array<uint8_t, 256>& decodingTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    t.fill(kInvalid);
    for (uint8_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = i;
    t['='] = kEnd;
    t['}'] = kEnd;
    return t;
  }();
  return table;
}

std::string encode(const uint8_t* data, size_t n) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((n + 2) / 3 * 4);
  for (size_t k = 0; k < n; k += 3) {
    const uint32_t b0 = data[k];
    const uint32_t b1 = k + 1 < n ? data[k + 1] : 0;
    const uint32_t b2 = k + 2 < n ? data[k + 2] : 0;
    out.push_back(kAlphabet[b0 >> 2]);
    out.push_back(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
    out.push_back(k + 1 < n ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=');
    out.push_back(k + 2 < n ? kAlphabet[b2 & 0x3F] : '=');
  }
  return out;
}

}  // namespace

std::string Base64Encode(const std::vector<uint8_t>& bytes) { return encode(bytes.data(), bytes.size()); }

std::string Base64EncodeText(const std::string& text) {
  return encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool Base64Decode(const std::string& text, std::vector<uint8_t>& bytes) {
  const auto& table = decodingTable();
  std::vector<uint8_t> values;
  values.reserve(text.size());
  for (char c : text) {
    const uint8_t v = table[static_cast<uint8_t>(c)];
    if (v == kEnd) break;
    if (v == kInvalid) return false;
    values.push_back(v);
  }
  // Decoding goes into a local vector, so a character refused above leaves the caller's bytes as
  // they were.
  std::vector<uint8_t> out;
  out.reserve(values.size() / 4 * 3 + 2);
  // A last group of two or three values gives one or two bytes. "TWE=" yields 19, 22, 4 and so the
  // bytes 77 and 97.
  for (size_t i = 0; i < values.size(); i += 4) {
    const size_t left = values.size() - i;
    const uint32_t p = values[i];
    const uint32_t q = left > 1 ? values[i + 1] : 0;
    const uint32_t r = left > 2 ? values[i + 2] : 0;
    const uint32_t s = left > 3 ? values[i + 3] : 0;
    if (left >= 2) out.push_back(static_cast<uint8_t>((p << 2) | (q >> 4)));
    if (left >= 3) out.push_back(static_cast<uint8_t>(((q & 0x0F) << 4) | (r >> 2)));
    if (left >= 4) out.push_back(static_cast<uint8_t>(((r & 0x03) << 6) | s));
  }
  bytes.swap(out);
  return true;
}

std::string Base64DecodeText(const std::string& text) {
  std::vector<uint8_t> bytes;
  if (!Base64Decode(text, bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}
