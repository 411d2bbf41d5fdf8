// Test-side JPEG decoding through libjpeg (kept apart from windows.h).
#pragma once

#include <cstdint>
#include <vector>

struct DecodedJpeg {
  bool ok = false;
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> pixels;  // RGB or gray, tightly packed
};

DecodedJpeg decodeJpeg(const std::vector<uint8_t>& data);
