// The body of a PNG file checked without decoding its pixels: every chunk
// whole, with its checksum, and the compressed picture data inflating to
// exactly the rows its header says, so that a picture that cannot be
// decoded is told before a job starts rather than found while it prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "PngStream.h"

// What takes the picture data as the check inflates it: in order, in pieces
// of any size, up to the end of the rows the header promises.
class PngDataSink {
 public:
  virtual ~PngDataSink() = default;
  // False when it wants no more (the check goes on without it).
  virtual bool take(const uint8_t* bytes, size_t n) = 0;
};

// False with the reason when the body is broken. The inflated data goes
// to the sink as well, when there is one.
bool checkPngBody(const PngBytes& read, std::string& why, PngDataSink* sink = nullptr);
