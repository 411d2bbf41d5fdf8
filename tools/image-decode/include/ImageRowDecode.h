// Decoders of the PCL XL ReadImage compressions that tests use to compare
// image output with its source row by row: run length (PackBits) and delta
// row (each row: two-byte length, low byte first, then delta commands over
// the previous row, the first row's seed being zeros). Bad input gives false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagedecode {

// Appends rows x rowBytes decoded bytes to out.
bool decodeRunLength(const std::vector<uint8_t>& data, size_t rowBytes, size_t rows, std::vector<uint8_t>& out);

// seed holds the previous row (rowBytes bytes; zeros before the first row)
// and is carried from block to block.
bool decodeDeltaRow(const std::vector<uint8_t>& data, size_t rowBytes, size_t rows, std::vector<uint8_t>& seed,
                    std::vector<uint8_t>& out);

// One delta-row row (no length prefix) applied to seed in place.
bool applyDeltaRow(const uint8_t* commands, size_t length, std::vector<uint8_t>& seed);

}  // namespace imagedecode
