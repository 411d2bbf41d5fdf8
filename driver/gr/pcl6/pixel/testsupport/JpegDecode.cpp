/*
 * Decodes a whole JPEG held in memory, row by row, into one packed buffer; a fatal libjpeg error
 * jumps back into decodeJpeg, which frees the decoder and returns a result with ok false.
 */
#include "JpegDecode.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace {
struct ErrorManager {
  // Must stay first: onError casts the pointer to this member back to the whole struct.
  jpeg_error_mgr base;
  jmp_buf jump;
};
void onError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
}  // namespace

DecodedJpeg decodeJpeg(const std::vector<uint8_t>& data) {
  DecodedJpeg out;
  jpeg_decompress_struct info;
  ErrorManager error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = onError;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    // out may have changed since setjmp, so its value is indeterminate after the jump.
    return DecodedJpeg{};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.components = info.output_components;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * out.components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.pixels.data() + static_cast<size_t>(info.output_scanline) * out.width * out.components;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out.ok = true;
  return out;
}
