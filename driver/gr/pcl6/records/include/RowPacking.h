// Image rows of a raster page packed for their record: the unpacked length
// (four bytes, little-endian), then a zlib stream of the rows. Packing takes
// the quickest level: the rows of a page are large and mostly white, and
// what the job core plays back is the same at any level.
#pragma once

#include <cstdint>
#include <vector>

#include "windows.h"

namespace records {

// The packed form of count bytes into packed; false (packed left empty) when
// there is nothing to pack or the packing failed.
bool packRows(const BYTE* bits, DWORD count, std::vector<BYTE>& packed);

// The rows of a packed form of n bytes into rows; false when it is not one,
// or its unpacked length is above limit or is not what its stream gives.
bool unpackRows(const BYTE* bytes, DWORD n, uint64_t limit, std::vector<BYTE>& rows);

}  // namespace records
