// The packed form of a settings stream: the unpacked length as a 32-bit
// little-endian value, then a zlib stream of exactly those bytes. Bytes after
// the end of the zlib stream are ignored when unpacking.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

bool CompressWithLengthPrefix(const void* data, size_t length, std::vector<uint8_t>* out);
// The output has the stored length; a stream that ends early leaves zeros behind
// it, one that would produce more fails.
bool DecompressWithLengthPrefix(const void* data, size_t size, std::vector<uint8_t>* out);
bool DecompressVectorWithLengthPrefix(const std::vector<uint8_t>& blob, std::vector<uint8_t>* out);
