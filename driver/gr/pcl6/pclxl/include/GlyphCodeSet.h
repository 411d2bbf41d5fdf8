// The 16-bit codes (glyph indices or character codes) sent for one font: a
// bit for each of the 65,536 codes, so that a glyph of a text run is looked
// up in constant time however many the font already has on the printer.
#pragma once

#include <bitset>
#include <cstdint>

class GlyphCodeSet {
 public:
  bool contains(uint16_t code) const { return bits_.test(code); }
  void add(uint16_t code) { bits_.set(code); }
  void clear() { bits_.reset(); }

 private:
  std::bitset<65536> bits_;
};
