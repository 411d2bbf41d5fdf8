// The example tables of the JPEG standard (Annex K): quantisation tables K.1
// and K.2 in the order the standard prints them, Huffman tables K.3.
#pragma once

#include "windows.h"

namespace jpeg {

extern const BYTE kLuminanceQuant[64];
extern const BYTE kChrominanceQuant[64];

struct HuffmanTable {
  BYTE bits[16];
  const BYTE* values;
  int count;
};

extern const HuffmanTable kDcLuminance;
extern const HuffmanTable kAcLuminance;
extern const HuffmanTable kDcChrominance;
extern const HuffmanTable kAcChrominance;

// A table scaled for quality q (1..255, 100 and above act as 100), in the
// order of its base table.
void scaleQuantTable(const BYTE (&base)[64], int quality, BYTE (&scaled)[64]);

// A row-by-row table rearranged into zigzag order, the order of a DQT segment
// and of the quantiser's raw table.
void zigzagQuantTable(const BYTE (&natural)[64], BYTE (&zigzag)[64]);

}  // namespace jpeg
