#include "DrvDevmode.h"

#include <array>
#include <cstring>

namespace {

// Polynomial 0x1021 on a 32-bit register, most significant bit first.
constexpr std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = 0;
    for (uint32_t bit = 0x80; bit != 0; bit >>= 1) {
      if (i & bit) r ^= 0x80000000u;
      r = (r & 0x80000000u) ? ((r << 1) ^ 0x1021u) : (r << 1);
    }
    table[i] = r;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();
static_assert(kTable[1] == 0x1021u && kTable[0x80] == 0x81080u && kTable[0xFF] == 0xFEF1Fu, "checksum table");

// kSpans[k][i]: the register after byte i followed by k zero bytes, so that
// four bytes go in at one step (the register is linear in its input).
constexpr std::array<std::array<uint32_t, 256>, 4> makeSpans() {
  std::array<std::array<uint32_t, 256>, 4> spans{};
  spans[0] = kTable;
  for (size_t k = 1; k < 4; ++k)
    for (uint32_t i = 0; i < 256; ++i) spans[k][i] = (spans[k - 1][i] << 8) ^ kTable[spans[k - 1][i] >> 24];
  return spans;
}

constexpr std::array<std::array<uint32_t, 256>, 4> kSpans = makeSpans();

const uint8_t* bytesOf(const PublicDevmode_S* dm) { return reinterpret_cast<const uint8_t*>(dm); }

uint32_t storedAt(const PublicDevmode_S* dm, size_t offset) {
  uint32_t v;
  std::memcpy(&v, bytesOf(dm) + offset, 4);
  return v;
}

}  // namespace

uint32_t DevmodeChecksum(const void* data, uint32_t length) {
  if (!data && length) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t c = 0xFFFFu;
  uint32_t i = 0;
  for (; length - i >= 4; i += 4) {
    const uint32_t x = c ^ (uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 8 | p[i + 3]);
    c = kSpans[3][x >> 24] ^ kSpans[2][(x >> 16) & 0xFFu] ^ kSpans[1][(x >> 8) & 0xFFu] ^ kSpans[0][x & 0xFFu];
  }
  for (; i < length; ++i) c = (c << 8) ^ kTable[((c >> 24) ^ p[i]) & 0xFFu];
  return c;
}

bool DevmodeChecksumMatches(const void* data, uint32_t length, uint32_t expected) {
  if (!data || expected == 0) return false;
  return DevmodeChecksum(data, length) == expected;
}

bool IsDriverDevmode(const PublicDevmode_S* dm) {
  return dm && dm->dmSize == kPublicDevmodeSize && uint32_t(dm->dmSize) + dm->dmDriverExtra == kDrvDevmodeSize;
}

uint32_t ComputePublicDevmodeChecksum(const PublicDevmode_S* dm) {
  if (!dm || dm->dmSize != kPublicDevmodeSize) return 0;
  return DevmodeChecksum(bytesOf(dm) + kPublicChecksumStart, kPublicChecksumLength);
}

uint32_t ComputePrivateDevmodeChecksum(const PublicDevmode_S* dm) {
  if (!IsDriverDevmode(dm)) return 0;
  return DevmodeChecksum(bytesOf(dm) + kPrivateChecksumStart, kPrivateChecksumLength);
}

bool IsPublicDevmodeChecksumValid(const PublicDevmode_S* dm) {
  if (!dm) return false;
  return DevmodeChecksumMatches(bytesOf(dm) + kPublicChecksumStart, kPublicChecksumLength,
                                storedAt(dm, offsetof(DrvDevmode_S, publicChecksum)));
}

bool IsPrivateDevmodeChecksumValid(const PublicDevmode_S* dm) {
  if (!dm) return false;
  return DevmodeChecksumMatches(bytesOf(dm) + kPrivateChecksumStart, kPrivateChecksumLength,
                                storedAt(dm, offsetof(DrvDevmode_S, privateChecksum)));
}

bool IsTrustedDriverDevmode(const PublicDevmode_S* dm) {
  return dm && uint32_t(dm->dmSize) + dm->dmDriverExtra == kDrvDevmodeSize && IsPublicDevmodeChecksumValid(dm) &&
         IsPrivateDevmodeChecksumValid(dm);
}

void UpdateDevmodeChecksums(DrvDevmode_S* dm) {
  if (!dm) return;
  dm->publicChecksum = ComputePublicDevmodeChecksum(&dm->dmPublic);
  dm->privateChecksum = ComputePrivateDevmodeChecksum(&dm->dmPublic);
}
