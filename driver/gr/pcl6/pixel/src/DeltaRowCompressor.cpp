#include "DeltaRowCompressor.h"

#include <cstdint>
#include <cstring>

namespace {

// Writes one command for `run` bytes starting `offset` bytes after the end of
// the previous run; false when the room left cannot hold it.
bool writeCommand(const BYTE* bytes, DWORD run, DWORD offset, BYTE*& out, DWORD& room) {
  DWORD extension = offset < 31 ? 0 : (offset - 31) / 255 + 1;
  DWORD reserved = offset <= 31 ? 0 : extension;
  if (!(room > run + 1 + reserved)) return false;
  *out++ = static_cast<BYTE>(((run - 1) << 5) | (offset < 31 ? offset : 31));
  if (offset >= 31) {
    DWORD rest = offset - 31;
    for (DWORD i = 0; i < rest / 255; ++i) *out++ = 255;
    *out++ = static_cast<BYTE>(rest % 255);
  }
  std::memcpy(out, bytes, run);
  out += run;
  room -= static_cast<DWORD>(1 + extension + run);
  return true;
}

uint64_t word(const BYTE* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The first place from i on where the rows differ (length where they do not),
// eight bytes at a time over the long equal stretches.
DWORD nextDifference(const BYTE* current, const BYTE* seed, DWORD i, DWORD length) {
  while (i + 8 <= length && word(current + i) == word(seed + i)) i += 8;
  while (i < length && current[i] == seed[i]) ++i;
  return i;
}

}  // namespace

INT compressDeltaRow(const BYTE* current, const BYTE* seed, DWORD length, BYTE* output, DWORD room) {
  BYTE* out = output;
  DWORD previousEnd = 0;
  DWORD i = nextDifference(current, seed, 0, length);
  while (i < length) {
    DWORD start = i;
    while (i < length && current[i] != seed[i] && i - start < 8) ++i;
    if (!writeCommand(current + start, i - start, start - previousEnd, out, room)) return -1;
    previousEnd = i;
    i = nextDifference(current, seed, i, length);
  }
  return static_cast<INT>(out - output);
}
