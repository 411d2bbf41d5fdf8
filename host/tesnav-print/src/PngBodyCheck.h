// The body of a PNG file checked without decoding its pixels: every chunk
// whole, with its checksum, and the compressed picture data inflating to
// exactly the rows its header says, so that a picture that cannot be
// decoded is told before a job starts rather than found while it prints.
#pragma once

#include <string>

#include "PngStream.h"

// False with the reason when the body is broken.
bool checkPngBody(const PngBytes& read, std::string& why);
