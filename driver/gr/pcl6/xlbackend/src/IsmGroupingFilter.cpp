// Grouping of adjacent images and the analysis that tells photographs from
// other pictures.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "ImagePixelOps.h"
#include "IsmFilterChain.h"

namespace {

void fail(const char* text) { throw std::domain_error(text); }

// The destination size is cut to whole units before comparing, so a width of 100.7 still counts as
// unscaled for 100 source pixels.
bool unscaled(const IsmBeginImage& b) {
  return int32_t(b.width) == b.sourceWidth && int32_t(b.height) == b.sourceHeight;
}

// The tolerance is five percent of the size, cut to a whole number: a size of 50 allows 2 units
// either way, and a size below 20 has to match exactly.
bool within(int32_t distance, int32_t size) { return std::abs(distance - size) <= int32_t(size * 0.05); }

// Takes the steps from pixel p whose pixel after lies whole in the row, with
// room to read it as a word, and gives the pixel it stopped at. A stride of
// 0 stands for the one given.
template <uint32_t Stride, typename Step>
uint32_t wholeSteps(const uint8_t* line, uint32_t p, uint32_t w, uint32_t length, Step& step) {
  const uint32_t stride = Stride ? Stride : w;
  // Four bytes are read at the pixel after, so all four have to lie in the row. With a stride of 3
  // and a length of 12 the steps at 0 and 3 are taken and the one at 6 is left to the caller,
  // because byte 12 is outside. The mask drops the fourth byte, which belongs to the following
  // pixel.
  for (; p + stride + 3 < length; p += stride) {
    const uint8_t* q = line + p + stride;
    const uint32_t word = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
    step(word & 0xFFFFFFu, true);
  }
  return p;
}

}  // namespace

// Tells on which side of the held image the next one lies: 18 below, 34 above, 5 right, 9 left, 0
// not adjacent. Both vertical codes have the bit of value 2 set and the horizontal ones do not;
// the grouping filter tests that bit.
int32_t isAdjacentImage(const IsmBeginImage& held, const IsmBeginImage& next) {
  // Images of different pixel format are not grouped. The scaling test works one way: a scaled
  // image may not follow an unscaled one, but an unscaled one may follow a scaled one.
  if (held.colourMapping != next.colourMapping || held.compression != next.compression ||
      held.colourDepth != next.colourDepth || uint8_t(held.rowAlignment) != uint8_t(next.rowAlignment) ||
      (unscaled(held) && !unscaled(next))) {
    return 0;
  }
  const int32_t hx = int32_t(held.x), hy = int32_t(held.y), hw = int32_t(held.width), hh = int32_t(held.height);
  const int32_t nx = int32_t(next.x), ny = int32_t(next.y), nw = int32_t(next.width), nh = int32_t(next.height);
  // With the same left edge the widths have to agree, in source and destination. A held image at y
  // 100 with height 50 and a next one at y 148 are 48 apart, within the 2 units allowed, so the
  // code is 18.
  if (hx == nx) {
    if (held.sourceWidth != next.sourceWidth || hw != nw) {
      return 0;
    }
    const int32_t dy = ny - hy;
    if (dy >= 0 && within(dy, hh)) {
      return 18;
    }
    // When the next image lies above, the distance is measured against its own height, since that
    // is what fills the gap down to the held one.
    if (dy < 0 && within(-dy, nh)) {
      return 34;
    }
    return 0;
  }
  if (hy != ny || held.sourceHeight != next.sourceHeight || hh != nh) {
    return 0;
  }
  const int32_t dx = nx - hx;
  if (dx >= 0 && within(dx, hw)) {
    return 5;
  }
  if (dx < 0 && within(-dx, nw)) {
    return 9;
  }
  return 0;
}

// ---------------------------------------------------------------------------

std::unique_ptr<ImageTypeStatistics> ISM_Ent_ANA_EnableImageType() { return std::make_unique<ImageTypeStatistics>(); }

// Closes the open bands into the totals. The run in progress is not yet in a band's sum, squares
// or breaks, so it is added here as one more run. Setting the band count to 0 lets the next block
// choose a new one.
void ISM_Ent_ANA_Fold(ImageTypeStatistics& s) {
  for (const auto& entry : s.bands) {
    const ImageTypeBand& b = entry.second;
    s.runs += b.breaks + 1;
    s.sum += b.runLength + b.sum;
    s.squares += b.runLength * b.runLength + b.squares;
  }
  // Each band no block reached adds what an untouched band holds: one run of one.
  const uint32_t untouched = s.bandCount - uint32_t(s.bands.size());
  s.runs += untouched;
  s.sum += untouched;
  s.squares += untouched;
  s.bands.clear();
  s.bandCount = 0;
}

// Decides by the variance of the run lengths. Runs of 1, 1 and 4 give a sum of 6, squares of 18
// and a mean of 2, so the variance is 6 - 4 = 2 and the result 1. Equal runs (variance 0) and very
// uneven ones (above 1000) give 0. The bands are folded in the process, so this ends the
// collection.
int32_t ISM_Ent_ANA_Classify(ImageTypeStatistics& s) {
  ISM_Ent_ANA_Fold(s);
  if (s.runs == 0) {
    return 0;
  }
  const double mean = double(s.sum) / s.runs;
  const double variance = double(s.squares) / s.runs - mean * mean;
  return variance == 0 || variance > 1000 ? 0 : 1;
}

// Samples one row per band, the band's first, and measures how long the colour stays the same
// along it. Band state outlives the call, so a picture may arrive in several blocks.
bool ISM_Ent_ANA_ImageType(ImageTypeStatistics* s, const IsmTransferImage& block, uint32_t width, uint32_t height,
                           uint8_t alignment, uint32_t bits, uint32_t components, bool vertical) {
  if (!s || !block.pucSourceImageData || width == 0 || height == 0) {
    return false;
  }
  const uint32_t rowBytes = imageRowBytes(width, alignment, uint8_t(bits), uint8_t(components));
  // The step from pixel to pixel in bytes: 3 for three components of 8 bits. Pixels smaller than a
  // byte give 1, so a step then covers a whole byte of them.
  const uint32_t w = (bits * components + 7) / 8;
  const uint32_t length = (width * bits * components + 7) / 8;
  if (w == 0) {
    return false;
  }
  // The number of bands is rounded to the nearest: with bands of 16 rows, 100 rows give 6. A
  // picture of less than half a band gives 0, and none of its rows are examined.
  const uint32_t n = uint32_t(float(height) / float(s->bandHeight) + 0.5f);
  // An image beside the last one with the same band count goes on with the open bands, so a run
  // continues across the seam. A vertical neighbour or another count closes them first.
  if (vertical || (s->bandCount != 0 && s->bandCount != n)) {
    ISM_Ent_ANA_Fold(*s);
  }
  if (s->bandCount == 0) {
    s->bandCount = n;
  }
  // Only bands whose first row lies in this block are examined; the rows
  // are read where the block holds them.
  const uint64_t bandHeight = s->bandHeight ? s->bandHeight : 1;
  const uint64_t end = uint64_t(block.startLine) + block.lineCount;
  const uint64_t first = (uint64_t(block.startLine) + bandHeight - 1) / bandHeight;
  const uint64_t last = std::min<uint64_t>(s->bandCount, (end + bandHeight - 1) / bandHeight);
  for (uint64_t index = first; index < last; ++index) {
    const uint32_t i = uint32_t(index);
    const uint64_t row = index * bandHeight;
    const uint64_t offset = (row - block.startLine) * rowBytes;
    // A block with fewer bytes than its line count promises loses this band; its row is not read
    // past the end of the data.
    if (offset + length > block.ulBlockByteLength) {
      continue;
    }
    const uint8_t* line = block.pucSourceImageData + offset;
    // A pixel as its three bytes in one word (0 beyond the row's end).
    auto pixel = [&](uint32_t p) -> uint32_t {
      // A single byte is repeated into all three places, so one-byte pixels are compared in the
      // same form as colour ones.
      if (w == 1) {
        return line[p] * 0x010101u;
      }
      if (p + 2 < length) {
        return uint32_t(line[p]) | uint32_t(line[p + 1]) << 8 | uint32_t(line[p + 2]) << 16;
      }
      uint32_t v = 0;
      for (uint32_t k = 0; k < 3 && p + k < length; ++k) {
        v |= uint32_t(line[p + k]) << (8 * k);
      }
      return v;
    };
    ImageTypeBand& b = s->bands[i];
    uint32_t last = uint32_t(b.last[0]) | uint32_t(b.last[1]) << 8 | uint32_t(b.last[2]) << 16;
    uint32_t p = 0;
    // A remembered colour of 0 is treated as none yet: the row's first pixel becomes the reference
    // and counting starts at the second.
    if (last == 0) {
      last = pixel(0);
      p = w;
    }
    if (p + 1 < length) {
      // Counted in locals (stores through b could touch the rows for all
      // the compiler knows); each pixel is the one after of the step before.
      uint32_t run = b.runLength, breaks = b.breaks, sum = b.sum, squares = b.squares;
      uint32_t current = pixel(p);
      auto step = [&](uint32_t after, bool hasAfter) {
        // A single stray pixel does not end a run if the one after it has the run's colour. For A
        // B A C C with reference A and a run of 1, B and the second A raise it to 3; the first C
        // then closes it (sum 3, squares 9), and the next C makes the new run 2.
        if (current == last || (hasAfter && after == last)) {
          ++run;
        } else {
          last = current;
          ++breaks;
          sum += run;
          squares += run * run;
          run = 1;
        }
        current = after;
      };
      // The steps whose pixel after lies whole in the row read it without
      // the checks at the row's end; the last steps are taken as they come.
      if (w == 1) {
        for (; p + 1 < length; ++p) {
          step(line[p + 1] * 0x010101u, true);
        }
      } else if (w == 3) {
        p = wholeSteps<3>(line, p, 3, length, step);
      } else {
        p = wholeSteps<0>(line, p, w, length, step);
      }
      // Takes what is left near the row's end, where the pixel after may be cut short or absent.
      // Without one, only equality with the current run's colour can extend it.
      for (; p + 1 < length; p += w) {
        const bool hasAfter = p + w < length;
        step(hasAfter ? pixel(p + w) : 0, hasAfter);
      }
      b.runLength = run;
      b.breaks = breaks;
      b.sum = sum;
      b.squares = squares;
    }
    // The colour of the open run is kept with the band, so the next image to the right is compared
    // with it.
    for (uint32_t k = 0; k < 3; ++k) {
      b.last[k] = uint8_t(last >> (8 * k));
    }
  }
  return true;
}

// ---------------------------------------------------------------------------

IsmGroupingFilter::IsmGroupingFilter(const IsmParam* param, IsmFilter* next) : next_(next) {
  // With a resource spool the rows wait there and only the records stay in memory; otherwise the
  // rows are held in memory too.
  if (param->resourceSpool) {
    spool_ = std::make_unique<IsmResourceSpoolFilter>(param, next);
  } else {
    spool_ = std::make_unique<IsmSpoolFilter>(param, next);
  }
}

// Sends the held group on. The type has to be worked out before playing, since play() writes it
// into each image's extension record. The statistics are dropped even if playing fails, so the
// next group starts with new ones.
void IsmGroupingFilter::flushPrimary() {
  if (!spool_) {
    fail("Spool Filter invalid");
  }
  const int32_t type = statistics_ ? ISM_Ent_ANA_Classify(*statistics_) : 0;
  statistics_.reset();
  // Strips of one picture leave as the picture.
  if (!spool_->play(next_, type, true)) {
    fail("Next Filter call error");
  }
}

// Holds the image instead of passing it on. If it does not adjoin the held group, that group is
// played first, which keeps the images in their order.
bool IsmGroupingFilter::BeginImage(const IsmBeginImage* record) {
  try {
    if (!spool_) {
      fail("Spool Filter handle invalid");
    }
    if (!record) {
      fail("BeginImage address invalid");
    }
    int32_t code = 0;
    const uint32_t held = spool_->count("BeginImage");
    if (held > 0) {
      IsmBeginImagePtr last = spool_->beginImageAt(held - 1);
      if (!last) {
        fail("Old BeginImage can't get");
      }
      code = isAdjacentImage(last->record, *record);
      if (code == 0) {
        // Tiles laid row by row: the first tile of a new row does not touch the last one held, so
        // it is compared with the first tile of the current row. With rows of three, the fourth
        // tile finds 3 held and a run of 3, is compared with image 0 and gets 18. After a code of
        // 0 the last image is itself the first of its run, so a second comparison would add
        // nothing.
        if (previousCode_ != 0 && uint32_t(runLength_) <= held) {
          IsmBeginImagePtr first = spool_->beginImageAt(held - uint32_t(runLength_));
          if (!first) {
            fail("Old BeginImage can't get");
          }
          code = isAdjacentImage(first->record, *record);
        }
        if (code == 0) {
          flushPrimary();
        }
        // The new image opens a run, whether of the same group or of a new one; the increment
        // below makes it 1.
        runLength_ = 0;
      }
    } else {
      runLength_ = 0;
    }
    if (!spool_->BeginImage(record)) {
      fail("Next Filter call error");
    }
    if (!statistics_) {
      statistics_ = ISM_Ent_ANA_EnableImageType();
    }
    ++runLength_;
    // Both take the same code here, but Flush() clears only previousCode_. joinCode_ stays for the
    // blocks of this image, which read it in TransferImage.
    previousCode_ = code;
    joinCode_ = code;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsmGroupingFilter::TransferImage(const IsmTransferImage* record) {
  try {
    if (!spool_ || !next_) {
      fail("Filter handle invalid");
    }
    if (!record) {
      fail("TransferImage address invalid");
    }
    const uint32_t held = spool_->count("BeginImage");
    // With no image held, for instance after a flush in the middle of an image, the rows go
    // straight to the next stage. EndImage chooses in the same way.
    if (held == 0) {
      if (!next_->TransferImage(record)) {
        fail("Next Filter call error");
      }
      return true;
    }
    if (statistics_) {
      IsmBeginImagePtr last = spool_->beginImageAt(held - 1);
      if (!last) {
        fail("Old BeginImage can't get");
      }
      const IsmBeginImage& b = last->record;
      // Without an extension record a mapping other than 1 gives 0 components; the analysis then
      // returns false and the block is refused before it is held.
      const uint32_t components =
          b.colourMapping == 1 ? 1 : (b.hExtParam ? ISM_Components(b.hExtParam->colourSpace) : 0);
      if (!ISM_Ent_ANA_ImageType(statistics_.get(), *record, uint32_t(b.sourceWidth), uint32_t(b.sourceHeight),
                                 uint8_t(b.rowAlignment), ISM_Bits(b.colourDepth), components, (joinCode_ & 2) != 0)) {
        fail("ISM_Ent_ANA_ImageType() call error");
      }
    }
    if (!spool_->TransferImage(record)) {
      fail("Next Filter call error");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsmGroupingFilter::EndImage() {
  try {
    if (!spool_ || !next_) {
      fail("Filter handle invalid");
    }
    const bool ok = spool_->count("BeginImage") > 0 ? spool_->EndImage() : next_->EndImage();
    if (!ok) {
      fail("Next Filter call error");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ISM_Ent_Flush skips the flush when this is true, so leftover statistics or codes have to count
// as work even with an empty spool.
bool IsmGroupingFilter::idle() const {
  return spool_ && next_ && spool_->idle() && !statistics_ && previousCode_ == 0 && runLength_ == 0 &&
         next_->idle();
}

bool IsmGroupingFilter::Flush() {
  try {
    flushPrimary();
    if (!next_) {
      fail("Next Filter handle invalid");
    }
    if (!next_->Flush()) {
      fail("Next Filter call error");
    }
    // The codes are cleared only after both stages have succeeded. From then on the next image
    // finds nothing held and starts a new group.
    previousCode_ = 0;
    runLength_ = 0;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
