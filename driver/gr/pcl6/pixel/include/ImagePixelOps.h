// Row sizes, gray conversion and mirroring of the images the graphics module
// handles. Gray and mirror go through the image-primitives library.
#pragma once

#include "windows.h"

// Bytes of one row: (width x bits x components + 7) / 8, rounded up to the
// alignment when it is 2 or more. Only the low 8 bits of alignment, bits and
// components count.
DWORD imageRowBytes(DWORD width, DWORD alignment, DWORD bitsPerComponent, DWORD components);

// 24-bit pixels to 8-bit gray: weight1 x first byte + weight2 x second +
// weight3 x third. 1 on success, 0 otherwise.
int convertImageRows(BYTE* destination, const BYTE* source, DWORD width, DWORD height, DWORD destinationAlignment,
                     DWORD sourceAlignment, float weight1, float weight2, float weight3);

// convertImageRows with the weights for pixels stored blue, green, red.
int convertToGray(BYTE* destination, const BYTE* source, DWORD width, DWORD height, DWORD destinationAlignment,
                  DWORD sourceAlignment);

// convertToGray where the gray rows take the place of the colour rows they
// come from: rows of `alignment`-aligned 24-bit pixels become rows of
// `alignment`-aligned gray ones from the start of pixels on; what lies beyond
// the gray rows is left undefined. 1 on success, 0 otherwise.
int convertToGrayInPlace(BYTE* pixels, DWORD width, DWORD height, DWORD alignment);

// Mirrors 4-byte aligned rows in place about `axis` (0 horizontal, 1
// vertical, 2 both). The fourth and sixth arguments are not used.
int mirrorImage(BYTE* pixels, DWORD width, DWORD unused1, DWORD height, DWORD bitsPerComponent, DWORD unused2,
                DWORD components, int axis);
