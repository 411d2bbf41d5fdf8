// The .bmp file bytes of sketch pictures: writing pixel rows as a 24-bit
// file, and turning file bytes back into a bitmap for the image controls.
//
// Pixel rows are those of a bottom-up device-independent bitmap without
// headers: height rows, the bottom row first, each width x bits / 8 bytes
// padded with zeros to a multiple of 4.
#pragma once

#include <cstddef>
#include <vector>

#include "windows.h"

// Row length in bytes, padded to a multiple of 4.
size_t paddedRowLength(int width, int bitsPerPixel);

// Writes the 14-byte file header, the 40-byte info header and height padded
// rows of rows into bytes. Leaves bytes untouched when rows is empty.
void encodeBmpImage(const std::vector<BYTE>& rows, int width, int height, int bitsPerPixel, std::vector<BYTE>& bytes);

// A device-dependent bitmap made from .bmp file bytes, stretched to width x
// height when both are positive and differ from the picture's own size. Null
// unless the bytes start with "BM" and hold the headers and every row. The
// caller owns the answered bitmap.
HBITMAP createBitmapFromBmpData(const std::vector<BYTE>& bytes, HDC dc, int width, int height);

// The info header of .bmp file bytes that createBitmapFromBmpData takes;
// false for any other bytes.
bool readBmpInfoHeader(const std::vector<BYTE>& bytes, BITMAPINFOHEADER& header);
