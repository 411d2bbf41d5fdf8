// The packed byte form: the byte count as a 32-bit little-endian number
// followed by the zlib stream of the bytes.
#pragma once

#include <vector>

#include "windows.h"

namespace PackedBlob {
// False, with nothing to use, for no bytes, a count of 0 or a zlib failure.
bool pack(const BYTE* bytes, DWORD count, std::vector<BYTE>& out);
// False when the count is 4 or less, the stream is damaged, the unpacked
// length differs from its header, or the header exceeds `limit` bytes.
bool unpack(const BYTE* bytes, DWORD count, std::vector<BYTE>& out, DWORD limit = 0x40000000);
}  // namespace PackedBlob
