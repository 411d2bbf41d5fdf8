// The factory default devmode: its public part read from the archive's
// "metadata/config/factory_default_public_devmode.json", the driver part zero
// apart from the public checksum.
#pragma once
#include <cstdint>
#include <vector>

#include "DrvDevmode.h"

// Fills the caller's zeroed devmode from the file bytes; true when the finished
// public checksum is not 0. False for no bytes, no output or a text that does
// not parse (the devmode may then be partly filled).
bool BuildFactoryDefaultDevmode(const std::vector<uint8_t>& fileBytes, DrvDevmode_S* out);
