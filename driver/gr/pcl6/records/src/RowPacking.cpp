/*
 * Packs image rows as a four-byte length followed by a zlib stream, and unpacks that form again.
 * The stored length must pass its limits before it sizes the output, and must then match what the
 * stream gives.
 */
#include "RowPacking.h"

#include <libdeflate.h>

#include <memory>

namespace records {

namespace {

constexpr int kPackLevel = 1;
constexpr DWORD kLengthBytes = 4;
// Deflate expands no byte more than this many times, and no band of rows is
// this large: a length beyond either cannot be a packed form's.
constexpr uint64_t kMaxRatio = 1032;
constexpr uint64_t kMaxUnpacked = 64u << 20;

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

uint32_t le32(const BYTE* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool packRows(const BYTE* bits, DWORD count, std::vector<BYTE>& packed) {
  packed.clear();
  if (!bits || count == 0) return false;
  std::unique_ptr<libdeflate_compressor, FreeCompressor> c(libdeflate_alloc_compressor(kPackLevel));
  if (!c) return false;
  const size_t bound = libdeflate_zlib_compress_bound(c.get(), count);
  packed.resize(kLengthBytes + bound);
  // Low byte first, as le32 reads it back: 300000 (0x000493E0) is stored as E0 93 04 00.
  for (DWORD i = 0; i < kLengthBytes; ++i) packed[i] = static_cast<BYTE>(count >> (8 * i));
  const size_t n = libdeflate_zlib_compress(c.get(), bits, count, packed.data() + kLengthBytes, bound);
  if (n == 0) {
    packed.clear();
    return false;
  }
  packed.resize(kLengthBytes + n);
  return true;
}

bool unpackRows(const BYTE* bytes, DWORD n, uint64_t limit, std::vector<BYTE>& rows) {
  if (!bytes || n <= kLengthBytes) return false;
  const uint32_t length = le32(bytes);
  // These limits come before the resize, so a false length cannot cause a huge allocation. With 10
  // stream bytes the most accepted is 1032 * 10 + 64 = 10384; the product is 64-bit and cannot
  // wrap.
  if (length == 0 || length > limit || length > kMaxUnpacked || length > kMaxRatio * (n - kLengthBytes) + 64)
    return false;
  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> d(libdeflate_alloc_decompressor());
  if (!d) return false;
  rows.resize(length);
  size_t got = 0;
  const libdeflate_result r =
      libdeflate_zlib_decompress(d.get(), bytes + kLengthBytes, n - kLengthBytes, rows.data(), length, &got);
  // With a place given for the count, libdeflate also reports success for a stream that ends
  // early, so got must be compared too.
  if (r != LIBDEFLATE_SUCCESS || got != length) {
    rows.clear();
    return false;
  }
  return true;
}

}  // namespace records
