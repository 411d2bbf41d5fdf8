// Turns rows of red, green and blue bytes into rows of blue, green and red,
// the order of the engine's 24-bit bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>

// In place.
void swapRedAndBlue(uint8_t* pixels, size_t count);
// From one row into another (the same row, or rows that do not overlap).
void copySwappingRedAndBlue(const uint8_t* from, uint8_t* to, size_t count);
