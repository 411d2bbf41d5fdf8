/*
 * Checksums guard the two parts of a driver devmode: one covers a public byte range, the other a
 * private one, both located by offset from the start of the public structure.
 * UpdateDevmodeChecksums stores the results, and the validity checks compute them again from the
 * bytes and compare. Zero means "no checksum" throughout: the compute functions return it for a
 * devmode of the wrong size, and a stored zero never matches. The tables behind the calculation
 * are built at compile time.
 */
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
      // For i = 1 only the last round sees a set bit, which gives 0x1021; for i = 0x80 the first
      // round does, and seven more shifts make it 0x81080.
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
// eight bytes go in at one step (the register is linear in its input).
constexpr std::array<std::array<uint32_t, 256>, 8> makeSpans() {
  std::array<std::array<uint32_t, 256>, 8> spans{};
  spans[0] = kTable;
  // Each level pushes the previous one through one more zero byte, so level k needs level k - 1
  // complete.
  for (size_t k = 1; k < 8; ++k)
    for (uint32_t i = 0; i < 256; ++i) spans[k][i] = (spans[k - 1][i] << 8) ^ kTable[spans[k - 1][i] >> 24];
  return spans;
}

constexpr std::array<std::array<uint32_t, 256>, 8> kSpans = makeSpans();

// Four bytes as one number, the first the most significant.
uint32_t bigEndianAt(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

const uint8_t* bytesOf(const PublicDevmode_S* dm) { return reinterpret_cast<const uint8_t*>(dm); }

uint32_t storedAt(const PublicDevmode_S* dm, size_t offset) {
  uint32_t v;
  std::memcpy(&v, bytesOf(dm) + offset, 4);
  return v;
}

}  // namespace

// Empty input yields the start value 0xFFFF, while a null pointer with a non-zero length yields 0.
uint32_t DevmodeChecksum(const void* data, uint32_t length) {
  if (!data && length) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t c = 0xFFFFu;
  uint32_t i = 0;
  // Written as a subtraction because i + 8 could wrap around for a length near the 32-bit limit.
  for (; length - i >= 8; i += 8) {
    const uint32_t high = c ^ bigEndianAt(p + i), low = bigEndianAt(p + i + 4);
    // The first of the eight bytes has seven behind it and so takes level 7, the last takes level
    // 0. The old register only overlaps the first four bytes, so it is mixed into high alone.
    c = kSpans[7][high >> 24] ^ kSpans[6][(high >> 16) & 0xFFu] ^ kSpans[5][(high >> 8) & 0xFFu] ^
        kSpans[4][high & 0xFFu] ^ kSpans[3][low >> 24] ^ kSpans[2][(low >> 16) & 0xFFu] ^
        kSpans[1][(low >> 8) & 0xFFu] ^ kSpans[0][low & 0xFFu];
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

// Only null is caught here: the caller must know that the block is as long as a whole
// DrvDevmode_S, because the stored checksum is read at its offset there.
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

// The size test has to come first, since both checks read at offsets that only a full-size block
// contains.
bool IsTrustedDriverDevmode(const PublicDevmode_S* dm) {
  return dm && uint32_t(dm->dmSize) + dm->dmDriverExtra == kDrvDevmodeSize && IsPublicDevmodeChecksumValid(dm) &&
         IsPrivateDevmodeChecksumValid(dm);
}

// dmSize and dmDriverExtra must be set before this call; with wrong sizes zeros are stored, and
// the validity checks then refuse the devmode.
void UpdateDevmodeChecksums(DrvDevmode_S* dm) {
  if (!dm) return;
  dm->publicChecksum = ComputePublicDevmodeChecksum(&dm->dmPublic);
  dm->privateChecksum = ComputePrivateDevmodeChecksum(&dm->dmPublic);
}
