#include "DeltaRowCompressor.h"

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
  for (DWORD i = 0; i < run; ++i) *out++ = bytes[i];
  room -= static_cast<DWORD>(1 + extension + run);
  return true;
}

}  // namespace

INT compressDeltaRow(const BYTE* current, const BYTE* seed, DWORD length, BYTE* output, DWORD room) {
  BYTE* out = output;
  DWORD previousEnd = 0;
  DWORD i = 0;
  while (i < length) {
    if (current[i] == seed[i]) {
      ++i;
      continue;
    }
    DWORD start = i;
    while (i < length && current[i] != seed[i] && i - start < 8) ++i;
    if (!writeCommand(current + start, i - start, start - previousEnd, out, room)) return -1;
    previousEnd = i;
  }
  return static_cast<INT>(out - output);
}
