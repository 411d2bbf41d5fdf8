// Helpers of the PCL XL writer tests: a memory stream, hex dumps and the reader.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PclxlReader.h"
#include "XLMemoryStream.h"

using Bytes = std::vector<uint8_t>;

inline std::string hexOf(const Bytes& b) {
  std::ostringstream out;
  static const char* digits = "0123456789ABCDEF";
  for (size_t i = 0; i < b.size(); ++i) {
    // The space goes before each byte but the first, so the dump has no trailing blank and
    // compares directly with a literal.
    out << (i ? " " : "") << digits[b[i] >> 4] << digits[b[i] & 15];
  }
  return out.str();
}

// "C0 01 F8 F0" -> bytes.
inline Bytes hexBytes(const std::string& text) {
  Bytes b;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    // Throws on a token that does not start as a hex number; a value above FF keeps its low eight
    // bits.
    b.push_back(uint8_t(std::stoul(token, nullptr, 16)));
  }
  return b;
}

// mem and s share one stream. s is initialised from mem, so mem has to stay declared first.
struct Sink {
  std::shared_ptr<XLMemoryStream> mem = std::make_shared<XLMemoryStream>();
  XLStreamRef s = mem;
  std::string hex() const { return hexOf(mem->bytes()); }
  const Bytes& bytes() const { return mem->bytes(); }
  pclxl::Stream ops() const { return pclxl::readFragment(mem->bytes()); }
  void clear() { mem->clear(); }
};
