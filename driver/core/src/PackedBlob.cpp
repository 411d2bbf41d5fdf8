/*
 * Packs data as a four-byte length, lowest byte first, followed by a zlib stream, and unpacks it
 * again. The length lets the reader allocate the output once, after checking that it is plausible.
 */
#include "PackedBlob.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace {

// Deflate cannot expand data by more than this factor; a stored length beyond
// it (or beyond the absolute limit) cannot come from a real stream.
constexpr uint64_t kMaxRatio = 1032;
constexpr uint64_t kMaxUnpacked = 64u * 1024u * 1024u;

}  // namespace

bool CompressWithLengthPrefix(const void* data, size_t length, std::vector<uint8_t>* out) {
  try {
    if (!data || length == 0 || !out || length > 0xFFFFFFFFu) return false;
    // Data that does not compress grows slightly, and the single deflate call must find room for
    // all of it: 16384 bytes get 16400.
    const size_t bound = length + length / 4096 + length / 16384 + 11;
    out->assign(4 + bound, 0);
    const uint32_t n = static_cast<uint32_t>(length);
    // Shifts fix the byte order whatever the processor: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) (*out)[i] = static_cast<uint8_t>(n >> (8 * i));

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    zs.avail_in = static_cast<uInt>(length);
    zs.next_out = out->data() + 4;
    zs.avail_out = static_cast<uInt>(bound);
    const int rc = deflate(&zs, Z_FINISH);
    const size_t produced = bound - zs.avail_out;
    const int endRc = deflateEnd(&zs);
    if (rc != Z_STREAM_END || endRc != Z_OK) return false;
    out->resize(4 + produced);
    return true;
  } catch (...) {
    return false;
  }
}

bool DecompressWithLengthPrefix(const void* data, size_t size, std::vector<uint8_t>* out) {
  try {
    if (!data || !out || size <= 4) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint32_t n = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    // Checked before allocating, so a damaged length cannot claim huge memory. Ten packed bytes
    // may announce at most 10384; the product is 64-bit and cannot wrap.
    if (n > kMaxUnpacked || n > kMaxRatio * (size - 4) + 64) return false;
    out->assign(n, 0);

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, 15) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(p + 4);
    zs.avail_in = static_cast<uInt>(size - 4);
    // inflate wants a valid pointer even for no room.
    uint8_t spare = 0;
    zs.next_out = n ? out->data() : &spare;
    zs.avail_out = n;
    const int rc = inflate(&zs, Z_FINISH);
    const int endRc = inflateEnd(&zs);
    // A stream that holds more than n bytes runs out of room, never reaches its end and is
    // refused.
    return rc == Z_STREAM_END && endRc == Z_OK;
  } catch (...) {
    return false;
  }
}

bool DecompressVectorWithLengthPrefix(const std::vector<uint8_t>& blob, std::vector<uint8_t>* out) {
  if (blob.size() <= 4) return false;
  return DecompressWithLengthPrefix(blob.data(), blob.size(), out);
}
