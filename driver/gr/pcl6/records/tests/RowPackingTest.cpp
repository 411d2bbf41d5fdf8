// Packed image rows: what any zlib reader reads back, and a packed form that
// lies about its length is not taken for one.
#include <gtest/gtest.h>
#include <zlib.h>

#include "RowPacking.h"

namespace {

// Mostly 0xFF with one byte replaced every 97, so the rows pack tightly yet a misplaced byte would
// show.
std::vector<BYTE> band(size_t n) {
  std::vector<BYTE> rows(n, 0xFF);
  for (size_t i = 0; i < n; i += 97) rows[i] = static_cast<BYTE>(i);
  return rows;
}

TEST(RowPacking, PackedRowsAreAZlibStreamBehindTheirLength) {
  const std::vector<BYTE> rows = band(300000);
  std::vector<BYTE> packed;
  ASSERT_TRUE(records::packRows(rows.data(), DWORD(rows.size()), packed));
  EXPECT_LT(packed.size(), rows.size() / 10);
  ASSERT_GT(packed.size(), 4u);
  EXPECT_EQ(uint32_t(packed[0] | packed[1] << 8 | packed[2] << 16 | packed[3] << 24), rows.size());
  std::vector<BYTE> inflated(rows.size());
  uLongf size = uLongf(inflated.size());
  // Reading with zlib itself, from just past the length, shows the stream does not depend on
  // unpackRows.
  ASSERT_EQ(uncompress(inflated.data(), &size, packed.data() + 4, uLong(packed.size() - 4)), Z_OK);
  EXPECT_EQ(inflated, rows);
  std::vector<BYTE> back;
  ASSERT_TRUE(records::unpackRows(packed.data(), DWORD(packed.size()), rows.size(), back));
  EXPECT_EQ(back, rows);
  // packed still holds the earlier result here, so this also checks that a refused call empties
  // it.
  EXPECT_FALSE(records::packRows(rows.data(), 0, packed));
  EXPECT_TRUE(packed.empty());
}

TEST(RowPacking, AFormWhoseLengthIsNotItsStreamsIsRefused) {
  const std::vector<BYTE> rows = band(5000);
  std::vector<BYTE> packed;
  ASSERT_TRUE(records::packRows(rows.data(), DWORD(rows.size()), packed));
  // Changes only the length in front; the stream behind it still inflates to 5000 bytes.
  const auto withLength = [&](uint32_t n) {
    std::vector<BYTE> p = packed;
    for (int i = 0; i < 4; ++i) p[size_t(i)] = BYTE(n >> (8 * i));
    return p;
  };
  // Each case is refused for its own reason. A length of 5001 leaves the output a byte short,
  // while 4999 gives the stream too little room. 40 MiB passes both the caller's limit and the 64
  // MiB cap, so only the ratio check stops it. The raw rows start 00 FF FF FF, which reads as a
  // length far above the limit. Cutting three bytes damages the checksum that ends a zlib stream.
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    uint64_t limit;
  } cases[] = {
      {"longer than its stream", withLength(5001), 1u << 20},
      {"shorter than its stream", withLength(4999), 1u << 20},
      {"none", withLength(0), 1u << 20},
      {"above the caller's limit", packed, 4999},
      {"beyond what deflate can expand", withLength(40u << 20), 1ull << 32},
      {"no stream", std::vector<BYTE>(rows.begin(), rows.begin() + 64), 1u << 20},
      {"cut short", std::vector<BYTE>(packed.begin(), packed.end() - 3), 1u << 20},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> out;
    EXPECT_FALSE(records::unpackRows(c.bytes.data(), DWORD(c.bytes.size()), c.limit, out)) << c.what;
  }
}

}  // namespace
