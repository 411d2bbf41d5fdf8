/*
 * Stores bytes as a four-byte little-endian length followed by zlib data, and restores them; both
 * functions empty the output first and fill it only on success.
 */
#include "PackedBlob.h"

#include <zlib.h>

namespace PackedBlob {

bool pack(const BYTE* bytes, DWORD count, std::vector<BYTE>& out) {
  out.clear();
  if (!bytes || count == 0) return false;
  uLongf size = static_cast<uLongf>(count) + count / 4096 + count / 16384 + 11;
  std::vector<BYTE> buffer(4 + size);
  if (compress2(buffer.data() + 4, &size, bytes, count, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  for (int i = 0; i < 4; ++i) buffer[i] = static_cast<BYTE>(count >> (8 * i));
  buffer.resize(4 + size);
  out.swap(buffer);
  return true;
}

bool unpack(const BYTE* bytes, DWORD count, std::vector<BYTE>& out, DWORD limit) {
  out.clear();
  if (!bytes || count <= 4) return false;
  DWORD length = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
  // The stored length sizes the buffer below, so it has to be checked against the limit first. A
  // length of 0 still gets one byte, which gives uncompress a real pointer.
  if (length > limit) return false;
  std::vector<BYTE> buffer(length ? length : 1);
  uLongf size = length;
  if (uncompress(buffer.data(), &size, bytes + 4, count - 4) != Z_OK || size != length) return false;
  buffer.resize(length);
  out.swap(buffer);
  return true;
}

}  // namespace PackedBlob
