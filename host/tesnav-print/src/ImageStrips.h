// A picture of the page description drawn in strips of rows, so that neither
// the host nor the driver holds it whole: each strip is a picture of its own
// for the driver's hook, its destination the part of the picture's
// destination its rows cover. Neighbouring strips share their edge, so they
// meet without a gap or an overlap, and where the scale allows a strip's
// rows map onto whole destination rows.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PageDescription.h"

// The bytes a strip of rows may take (one band of the driver's images).
constexpr uint32_t kImageStripBytes = 1u << 20;
// The bytes a strip of a picture drawn onto a raster band may take, where
// such strips still start on whole destination rows.
constexpr uint32_t kBandStripBytes = 1u << 18;
// Strips are made of whole blocks of the driver's image coding.
constexpr uint32_t kImageStripUnit = 16;

struct ImageStrip {
  uint32_t firstRow = 0;
  uint32_t rows = 0;
  // Destination rows: bottom lies above top when the picture is drawn
  // upside down.
  int32_t top = 0, bottom = 0;
};

// The strips of a picture of height rows of rowBytes bytes drawn onto the
// destination rows top..bottom: of at most maxBytes (unless one unit of rows
// is more), in multiples of the unit, each covering a destination row at
// least; one strip when the picture fits in maxBytes.
std::vector<ImageStrip> imageStrips(uint32_t height, uint32_t rowBytes, int32_t top, int32_t bottom,
                                    uint32_t maxBytes = kImageStripBytes);
// The most bytes of the strips of such a picture drawn onto a raster band:
// kBandStripBytes when its strips of that size start on whole destination
// rows, so that the band gets the very pixels strips of kImageStripBytes
// give; kImageStripBytes when they would not.
uint32_t bandStripBytes(uint32_t height, uint32_t rowBytes, int32_t top, int32_t bottom);

// Draws the PNG file (a name in the description's folder) into dst through
// the driver's stretching hook, a strip at a time; false with the reason
// (empty when the driver refused it).
bool drawPicture(const HostDevice& device, const std::string& file, const RECTL& dst, CLIPOBJ* clip, std::string& why);

struct PictureStrips;

// The pictures of one raster page, read on from band to band (the bands go
// down the page): a strip is decoded once a page, kept while a band still
// needs it.
class BandPictures {
 public:
  BandPictures();
  ~BandPictures();
  BandPictures(const BandPictures&) = delete;
  BandPictures& operator=(const BandPictures&) = delete;
  // The band that comes next starts at this page row.
  void startBand(LONG bandTop);
  // drawPicture's drawing onto the band, for a picture that runs downwards.
  bool draw(const HostDevice& device, const std::string& file, const RECTL& dst, CLIPOBJ* clip, std::string& why);

 private:
  LONG bandTop_ = 0;
  std::map<std::string, std::unique_ptr<PictureStrips>> pictures_;
  std::map<std::string, int> drawnInBand_;
};
