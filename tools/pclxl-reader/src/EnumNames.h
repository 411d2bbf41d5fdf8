// Names of the values of the format's enumerated attributes.
#pragma once

#include <cstdint>

namespace pclxl {

// The format's name of an attribute's value ("eLandscapeOrientation" for
// Orientation 1), or nullptr where the value has none.
const char* enumName(uint8_t attribute, double value);

}  // namespace pclxl
