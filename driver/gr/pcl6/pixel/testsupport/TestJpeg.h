// A baseline JPEG of 8-bit gray or RGB rows, made with libjpeg, for tests
// whose streams must carry JPEG data that decodes.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> encodeTestJpeg(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowBytes,
                                    int components, int quality);
