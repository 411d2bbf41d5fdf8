// libjpeg's own encoder, for comparison (kept apart from windows.h).
#pragma once
#include <cstddef>
#include <cstdint>

// Encodes blue-green-red rows at `quality` with 4:2:0 sampling; the size of the result.
size_t libjpegEncodeBgr(const uint8_t* rows, unsigned width, unsigned height, size_t step, int quality);
