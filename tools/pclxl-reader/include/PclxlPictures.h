// The images of a PCL XL stream as a device draws them: each BeginImage ..
// EndImage of 8-bit direct pixels decoded from its ReadImage blocks
// (uncompressed, run-length, JPEG or delta row) into whole rows, so that
// what a job sends can be compared with the pictures it was made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PclxlReader.h"

namespace pclxl {

struct Picture {
  size_t width = 0, height = 0;
  int components = 0;           // 1 gray, 3 RGB
  std::vector<uint8_t> pixels;  // rows of width x components bytes, no padding
  std::string problem;          // why a block could not be decoded; empty when whole
};

// Every image of 8-bit direct pixels in gray or RGB handed to `take` at its
// EndImage, in stream order (one held at a time); others (indexed, 1- or
// 4-bit) are left out.
void decodePictures(const Stream& stream, const std::function<void(const Picture&)>& take);

}  // namespace pclxl
