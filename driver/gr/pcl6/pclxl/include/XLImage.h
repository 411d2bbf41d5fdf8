// Images as PCL XL images: the filter the pipeline's image chain calls per
// image and per band (colour conversion and compression), and the three
// callbacks that write BeginImage, the ReadImage blocks and EndImage.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TemporaryStoreFile.h"
#include "XLRecords.h"
#include "XLSteps.h"

// Compression codes of the image output.
enum XLImageCompression : int32_t {
  kCompressNone = 0,
  kCompressRle = 6,
  kCompressJpeg = 7,
  kCompressDeltaRow = 10,
};

// ReadImage CompressMode of a compression code (0 for unknown codes).
uint8_t XL_CompressMode(int32_t code);

struct XLImageInfo {
  int32_t colourType = 0;  // 0 gray, 1 BGR, 3 four bytes
  int32_t photo = 0;
  uint8_t quality = 70;  // JPEG quality of the job
};

struct XLImageDescriptor {
  int32_t indexed = 0;
  int32_t bitDepth = 4;   // bit-depth code
  int32_t format = 0;     // must be 0
  uint8_t alignment = 1;  // row alignment in bytes
  int32_t width = 0;
  int32_t height = 0;
  const XLImageInfo* info = nullptr;
  int32_t compression = 0;  // output descriptor: the chosen code
};

// A band handed to a compression callback.
struct XLBand {
  const uint8_t* data = nullptr;
  uint32_t width = 0;
  uint32_t rowBytes = 0;
  uint32_t rows = 0;
  uint32_t alignment = 1;
  uint32_t count = 0;
  int32_t bitDepth = 4;
  int32_t colourType = 0;
  uint8_t colourOutput = 0;
  int32_t indexed = 0;
  std::vector<uint8_t>* reference = nullptr;  // delta row: kept from band to band
  std::vector<uint8_t>* scratch = nullptr;    // delta row: working rows kept from band to band, or none
  std::vector<uint8_t> out;
  uint8_t quality = 70;
  XLJpegEncoder* jpeg = nullptr;
  bool swapRedBlue = false;  // blue-green-red rows that go out red-green-blue
};

using XLCompression = uint32_t (*)(XLBand&);
uint32_t XL_CompressNone(XLBand& band);
uint32_t XL_CompressRle(XLBand& band);
uint32_t XL_CompressJpeg(XLBand& band);
uint32_t XL_ImageCompress(XLBand& band);
// PackBits of one row into out (capacity at least 2 * length); the byte count.
uint32_t XL_PackBits(const uint8_t* row, uint32_t length, uint8_t* out);

struct XLBandOutput {
  int32_t startRow = 0;
  int32_t rows = 0;
  uint32_t count = 0;
  std::vector<uint8_t> bytes;
  // Bytes of the block that wait in a file (a JPEG stream's coded data):
  // they go after the first parkedAt bytes of `bytes`; count includes them.
  TemporaryStoreFile* parked = nullptr;
  uint64_t parkedBytes = 0;
  size_t parkedAt = 0;
};

struct XLImageFilterRecord {
  XLImageDescriptor input;
  XLImageDescriptor output;
  int32_t colourType = 0;
  uint8_t colourOutput = 0;
  XLCompression compress = nullptr;
  XLColourConversion convert = nullptr;
  int32_t bandHeight = 0;  // rows of a block, -1 for the whole image
  std::vector<uint8_t> reference;
  std::vector<uint8_t> scratch;
  uint8_t quality = 70;
  XLBandOutput last;
  XLJpegEncoder* jpeg = nullptr;
  // A JPEG image fed band by band (messages 3 and 4): its stream. Rows of
  // an image coded block by block that are fed go on in `fed`, coded, until
  // their block is whole; a JPEG stream's coded data gathers there until it
  // goes to `parked`, a file of the image's own, a piece at a time. The
  // first row and the number of rows fed (of the image, or of the block).
  std::unique_ptr<XLJpegBands> bands;
  std::vector<uint8_t> fed;
  std::unique_ptr<TemporaryStoreFile> parked;
  bool parkingFailed = false;
  int32_t fedStart = 0;
  int32_t fedRows = 0;
};

// Message arguments of the filter.
struct XLFilterCreate {  // message 0
  const XLImageDescriptor* input = nullptr;
  XLImageFilterRecord* filter = nullptr;  // out
  XLImageDescriptor output;               // out
  int32_t bandHeight = 0;                 // out: 128, or -1 for the whole image
  bool fedInBands = false;                // out: the rows may come band by band (messages 3 and 4)
};
struct XLFilterBand {  // messages 1, 3, 4 and 11
  XLImageFilterRecord* filter = nullptr;
  int32_t startRow = 0;
  int32_t rows = 0;
  uint32_t count = 0;
  const uint8_t* data = nullptr;
  const XLBandOutput* output = nullptr;  // out of messages 1 and 4
};

// An image whose rows may come band by band (fedInBands) is either given a
// block at a time (message 1) or fed a band at a time (message 3) and then
// finished (message 4). Fed rows give the same bytes message 1 gives for
// their blocks at once. A whole image (bandHeight -1) gives no output when
// fed, and its one block of every row fed at the finish. An image coded in
// blocks of bandHeight rows is fed bands that do not cross a block's edge:
// the band that ends a block gives that block, the others no output, and
// the finish gives the block the rows ended in (no output when they ended
// on an edge). A fed JPEG stream's coded data waits in a file as it grows:
// the finish's output then names it (parked), for XL_ReadImageOutput.
enum : int {
  kFilterCreate = 0,
  kFilterBand = 1,
  kFilterDestroy = 2,  // argument: XLImageFilterRecord*
  kFilterFeed = 3,
  kFilterFinish = 4,
  kFilterNothing = 10,
  kFilterRelease = 11,
};

// 1 for success, 255 for failure.
int XL_ImageFilter(XLGraphicsContext* g, int message, void* argument);

int XL_BeginImage(XLSR s, int32_t colourMapping, int32_t bitDepth, uint32_t width, uint32_t height, float destWidth,
                  float destHeight);
int XL_EndImage(XLSR s);
int XL_BeginImageCallback(XLGraphicsContext& g, int32_t colourMapping, int32_t bitDepth, int32_t compression,
                          uint8_t pad, uint32_t width, uint32_t height, float x, float y, float destWidth,
                          float destHeight);
int XL_ReadImageCallback(XLGraphicsContext& g, uint32_t startRow, uint32_t rows, uint32_t count, const uint8_t* data);
// ReadImage of a filter's output, with the bytes of it that wait in a file.
int XL_ReadImageOutput(XLGraphicsContext& g, const XLBandOutput& output);
int XL_EndImageCallback(XLGraphicsContext& g);

// The image chain's calling order over one whole image (the part of the
// pipeline's image chain this writer relies on): create the filter, begin
// the image with its output code and alignment, then per band process,
// read-image and release, end the image, destroy the filter. rowBytes is
// the input row length (with its alignment).
int XL_SendImage(XLGraphicsContext& g, const XLImageDescriptor& image, const uint8_t* pixels, uint32_t rowBytes,
                 float x, float y, float destWidth, float destHeight);
