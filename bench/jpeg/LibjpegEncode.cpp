/*
 * Compresses a picture in memory with libjpeg, and decodes a JPEG again to measure how far it
 * strays from the source rows. Both functions go one scanline at a time and find each source row
 * by `step`, so padding at row ends is neither encoded nor compared. Each call builds and destroys
 * its own libjpeg object.
 */
#include "LibjpegEncode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

J_COLOR_SPACE colourSpace(unsigned components) { return components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR; }

}  // namespace

std::vector<uint8_t> libjpegEncode(const uint8_t* rows, unsigned width, unsigned height, size_t step,
                                   unsigned components, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // Given a null buffer, the library allocates the output itself; `mem` and `size` are final only
  // after jpeg_finish_compress, and the buffer is the caller's to free.
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = static_cast<int>(components);
  info.in_color_space = colourSpace(components);
  // The defaults depend on in_color_space and reset the quantization tables, so they come after
  // the one and before jpeg_set_quality.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rows + static_cast<size_t>(info.next_scanline) * step);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(mem, mem + size);
  std::free(mem);
  return out;
}

double libjpegPsnr(const uint8_t* jpeg, size_t size, const uint8_t* rows, unsigned width, unsigned height, size_t step,
                   unsigned components) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width != width || info.image_height != height ||
      static_cast<unsigned>(info.num_components) != components) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  // Reading the header picks a default output space, so this choice has to follow it.
  info.out_color_space = colourSpace(components);
  jpeg_start_decompress(&info);
  std::vector<uint8_t> line(static_cast<size_t>(width) * components);
  double squares = 0;
  while (info.output_scanline < info.output_height) {
    const uint8_t* source = rows + static_cast<size_t>(info.output_scanline) * step;
    JSAMPROW row = line.data();
    jpeg_read_scanlines(&info, &row, 1);
    for (size_t i = 0; i < line.size(); ++i) {
      const double d = double(line[i]) - double(source[i]);
      squares += d * d;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  const double samples = double(line.size()) * height;
  // Identical pictures would divide by zero, hence the fixed 99; a mean squared error of 1 gives
  // 10 * log10(65025), about 48.13 dB.
  return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * samples / squares);
}
