/*
 * Compresses rows to a JPEG in memory and returns the bytes as a vector; with the standard error
 * manager, a fatal libjpeg error ends the process.
 */
#include "TestJpeg.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<uint8_t> encodeTestJpeg(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowBytes,
                                    int components, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // Null makes libjpeg allocate the output with malloc, so it must be freed here after the copy.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    // rowBytes, not width, steps between rows, so padded rows work.
    JSAMPROW line = const_cast<JSAMPROW>(pixels + size_t(info.next_scanline) * rowBytes);
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> coded(buffer, buffer + size);
  std::free(buffer);
  return coded;
}
