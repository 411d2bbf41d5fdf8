// libjpeg's own encoder and decoder, for comparison (kept apart from windows.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes rows of gray (1 component) or blue-green-red pixels (3, with 4:2:0
// sampling) at `quality`, with the library's default settings otherwise.
std::vector<uint8_t> libjpegEncode(const uint8_t* rows, unsigned width, unsigned height, size_t step,
                                   unsigned components, int quality);

// The peak signal-to-noise ratio (dB) of a JPEG decoded as gray or
// blue-green-red against the rows it was made from; -1 when it does not
// decode to their size and components.
double libjpegPsnr(const uint8_t* jpeg, size_t size, const uint8_t* rows, unsigned width, unsigned height, size_t step,
                   unsigned components);
