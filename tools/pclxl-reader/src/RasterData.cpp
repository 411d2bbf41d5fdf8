/*
 * Turns the raster bytes of a block into rows, or reports in `why` the first reason they do not
 * make them. The number helpers cut a double down to an integer type before it is used as a size
 * or code. Run-length data is appended to an output vector, while delta rows are applied in place
 * to a seed row that the caller keeps. JPEG data goes through libjpeg, whose fatal errors jump
 * back into decode() and whose warnings also count as failure. decodeJpeg() then compares the size
 * and components found with those the caller expects.
 */
#include "RasterData.h"

#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace pclxl {
namespace raster {

int wholeInt(double v) {
  if (std::isnan(v)) {
    return 0;
  }
  // The range is tested before the cast because converting an out-of-range double to int is
  // undefined; 3e9 gives INT_MAX, and 2.9 gives 2.
  if (v >= double(INT_MAX)) {
    return INT_MAX;
  }
  return v <= double(INT_MIN) ? INT_MIN : int(v);
}

uint32_t wholeCode(double v) {
  if (std::isnan(v) || v <= 0) {
    return 0;
  }
  return v >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(v);
}

size_t wholeCount(double v) {
  if (std::isnan(v) || v <= 0) {
    return 0;
  }
  // Where size_t has 64 bits, SIZE_MAX rounds up to 2^64 as a double, so >= is needed to keep 2^64
  // itself away from the cast.
  return v >= double(SIZE_MAX) ? SIZE_MAX : size_t(v);
}

// Bits are rounded up to bytes first, then bytes to the pad: 10 pixels of 24 bits are 30 bytes,
// and with a pad of 4 they become 33 / 4 * 4 = 32. A pad of 0 or 1 adds nothing, which also avoids
// a division by 0.
size_t rowBytes(size_t width, size_t bitsPerPixel, size_t pad) {
  const size_t bytes = (width * bitsPerPixel + 7) / 8;
  if (pad <= 1) {
    return bytes;
  }
  return (bytes + pad - 1) / pad * pad;
}

// Output is appended, so `out` keeps what it held, and after a failure it also holds the runs
// expanded so far.
bool unpackBits(ByteSpan data, std::vector<uint8_t>& out, std::string& why) {
  size_t i = 0;
  while (i < data.size()) {
    const uint8_t control = data[i++];
    // A control byte of 0 to 127 copies the next 1 to 128 bytes. One above 128 repeats the next
    // byte 257 - control times, so 254 gives 3 copies. 128 itself produces nothing and takes no
    // further byte.
    if (control < 128) {
      const size_t count = size_t(control) + 1;
      if (i + count > data.size()) {
        why = "a literal run of " + std::to_string(count) + " bytes runs past the data";
        return false;
      }
      out.insert(out.end(), data.begin() + i, data.begin() + i + count);
      i += count;
    } else if (control > 128) {
      if (i >= data.size()) {
        why = "a repeated run has no byte to repeat";
        return false;
      }
      out.insert(out.end(), size_t(257 - control), data[i++]);
    }
  }
  return true;
}

// The seed is changed in place, so each row starts as a copy of the one above and a row of length
// 0 repeats it. After a failure the seed keeps the replacements already made.
bool applyDeltaRows(ByteSpan data, size_t rows, std::vector<uint8_t>& seed, std::string& why) {
  size_t i = 0;
  for (size_t row = 0; row < rows; ++row) {
    if (i + 2 > data.size()) {
      why = "row " + std::to_string(row) + " has no length";
      return false;
    }
    const size_t length = size_t(data[i]) | size_t(data[i + 1]) << 8;
    i += 2;
    if (i + length > data.size()) {
      why = "row " + std::to_string(row) + " announces " + std::to_string(length) + " bytes past the data";
      return false;
    }
    const size_t end = i + length;
    size_t at = 0;
    while (i < end) {
      const uint8_t command = data[i++];
      // The top three bits are the count less one and the low five the offset: 0x41 skips 1 byte
      // and replaces 3.
      const size_t count = size_t(command >> 5) + 1;
      size_t offset = command & 0x1F;
      // An offset of 31 goes on in the following bytes until one is not 255: 31, 255, 4 skips 290
      // bytes.
      if (offset == 31) {
        uint8_t more = 255;
        while (more == 255) {
          if (i >= end) {
            why = "row " + std::to_string(row) + " ends inside an offset";
            return false;
          }
          more = data[i++];
          offset += more;
        }
      }
      // Offsets count from the end of the previous replacement, not from the start of the row.
      at += offset;
      if (i + count > end) {
        why = "row " + std::to_string(row) + " ends inside a replacement";
        return false;
      }
      if (at + count > seed.size()) {
        why = "row " + std::to_string(row) + " replaces bytes past its length of " + std::to_string(seed.size());
        return false;
      }
      for (size_t k = 0; k < count; ++k) {
        seed[at++] = data[i++];
      }
    }
  }
  if (i != data.size()) {
    why = std::to_string(data.size() - i) + " bytes follow the block's last row";
    return false;
  }
  return true;
}

namespace {

// `base` has to stay the first member, since onJpegError() casts libjpeg's pointer to it back to
// the whole struct.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr info) {
  JpegError* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  // libjpeg expects error_exit not to return, so control goes back to the setjmp in decode().
  std::longjmp(error->jump, 1);
}

// Nothing is printed; a warning (damaged or missing data) is counted.
void onJpegMessage(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

// Decodes with plain C state only, so the jump past it leaves nothing behind.
// The pixels go to `pixels` (rows of width x components bytes) when given.
bool decode(const unsigned char* bytes, unsigned long length, JDIMENSION& width, JDIMENSION& height, int& components,
            int& precision, char* message, std::vector<uint8_t>* pixels) {
  jpeg_decompress_struct info;
  JpegError error;
  // The error handlers and the jump target are set before the first libjpeg call that can report
  // an error.
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = onJpegError;
  error.base.emit_message = onJpegMessage;
  error.message[0] = 0;
  if (setjmp(error.jump)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // libjpeg reads straight from `bytes`, which must stay in place until decoding ends.
  jpeg_mem_src(&info, bytes, length);
  jpeg_read_header(&info, TRUE);
  width = info.image_width;
  height = info.image_height;
  components = info.num_components;
  precision = info.data_precision;
  if (!pixels) {
    // Every block of the data is still decoded, which is what finds damage;
    // the pixels come at an eighth of the size, the least work.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.do_fancy_upsampling = FALSE;
  }
  jpeg_start_decompress(&info);
  if (!pixels && info.output_height > 1) {
    // Skipped rows are still read from the data, block by block, which is
    // what finds damage; they are not turned into pixels. The last row is
    // read: a skip to the end would leave the rest of the data unread.
    jpeg_skip_scanlines(&info, info.output_height - 1);
  }
  const size_t stride = size_t(info.output_width) * size_t(info.output_components);
  if (pixels) {
    pixels->assign(stride * info.output_height, 0);
  }
  // The row buffer comes from libjpeg's image pool, so jpeg_destroy_decompress() frees it on the
  // error path too.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              info.output_width * JDIMENSION(info.output_components), 1);
  while (info.output_scanline < info.output_height) {
    const size_t row = info.output_scanline;
    if (jpeg_read_scanlines(&info, rows, 1) == 1 && pixels) {
      std::memcpy(pixels->data() + row * stride, rows[0], stride);
    }
  }
  jpeg_finish_decompress(&info);
  // libjpeg carries on after a warning and fills in for bad data, so the count is what tells a
  // damaged image; `pixels` may be filled although the result is false.
  const bool clean = error.base.num_warnings == 0;
  if (!clean) {
    std::snprintf(message, JMSG_LENGTH_MAX, "the data is damaged or cut short");
  }
  jpeg_destroy_decompress(&info);
  return clean;
}

}  // namespace

// Passing no pixel vector selects the reduced-size decode, enough to find damage.
bool decodesAsJpeg(ByteSpan data, size_t width, size_t height, int components, std::string& why) {
  return decodeJpeg(data, width, height, components, nullptr, why);
}

bool decodeJpeg(ByteSpan data, size_t width, size_t height, int components,
                std::vector<uint8_t>* pixels, std::string& why) {
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) {
    why = "the data does not start with a JPEG start-of-image marker";
    return false;
  }
  JDIMENSION w = 0;
  JDIMENSION h = 0;
  int c = 0;
  int precision = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!decode(data.data(), static_cast<unsigned long>(data.size()), w, h, c, precision, message, pixels)) {
    why = std::string("the JPEG data does not decode: ") + message;
    return false;
  }
  // The size is compared after decoding, so a caller that gets false here may still have `pixels`
  // filled at the JPEG's own size.
  if (w != width || h != height) {
    why = "the JPEG data is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, the block " +
          std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  if (c != components || precision != 8) {
    why = "the JPEG data has " + std::to_string(c) + " components of " + std::to_string(precision) +
          " bits, the colour space " + std::to_string(components) + " of 8";
    return false;
  }
  return true;
}

}  // namespace raster
}  // namespace pclxl
