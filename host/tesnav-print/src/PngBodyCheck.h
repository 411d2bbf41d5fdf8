// The body of a PNG file checked without decoding its pixels: every chunk
// whole, with its checksum, and the compressed picture data inflating to
// exactly the rows its header says, so that a picture that cannot be
// decoded is told before a job starts rather than found while it prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Gives up to n bytes of the file from where the last call ended; the
// count given, 0 at the end.
using PngBytes = std::function<size_t(uint8_t* to, size_t n)>;

// False with the reason when the body is broken.
bool checkPngBody(const PngBytes& read, std::string& why);
