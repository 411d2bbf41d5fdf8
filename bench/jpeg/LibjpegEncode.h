// libjpeg's own encoder and decoder, for comparison (kept apart from windows.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes blue-green-red rows at `quality` with 4:2:0 sampling.
std::vector<uint8_t> libjpegEncodeBgr(const uint8_t* rows, unsigned width, unsigned height, size_t step, int quality);

// The peak signal-to-noise ratio (dB) of a JPEG decoded as blue-green-red
// against the rows it was made from; -1 when it does not decode to their size.
double psnrBgr(const uint8_t* jpeg, size_t size, const uint8_t* rows, unsigned width, unsigned height, size_t step);
