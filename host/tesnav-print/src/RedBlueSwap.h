// Turns rows of red, green and blue bytes into rows of blue, green and red,
// the order of the engine's 24-bit bitmaps, in place.
#pragma once

#include <cstddef>
#include <cstdint>

void swapRedAndBlue(uint8_t* pixels, size_t count);
