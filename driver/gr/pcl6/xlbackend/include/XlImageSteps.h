// The PCL XL image steps as outputs of the image-processing interface of
// the PCL XL level, the stage hook that picks and runs the compression,
// and the JPEG coder the writer uses (the pipeline's one JpegEncoder).
#pragma once

#include "ImageProcessing.h"
#include "XLServices.h"

struct XlWriter;

// Outputs of the PCL XL level interface; user is the XlWriter.
int XL_BeginImageStep(void* user, int32_t colourMapping, int32_t colourDepth, int32_t compression, uint8_t rowAlignment,
                      int32_t sourceWidth, int32_t sourceHeight, float x, float y, float width, float height,
                      uint8_t flag, IsmExtParam* ext);
int XL_ReadImageStep(void* user, uint32_t startLine, uint32_t lineCount, uint32_t byteLength, uint8_t* rows);
int XL_EndImageStep(void* user);
// Stage hook: event 0 chooses the compression (JPEG for photographic 8-bit
// direct images unless the quality is 90, else the default code) and the
// rows per block: blocks of 128 rows coded as the rows come, for JPEG the
// rows as they come, coded band by band, or -1 when the coder takes whole
// pictures only. Event 1 codes the rows it is given and gives the block
// they complete (none for a JPEG band or a part of a block), event 3 the
// last block (a JPEG block whose coded data waited in a file is written
// by the hook itself, from there); 11 and 2 free.
int XL_ImageHook(void* user, uintptr_t* state, int32_t event, void* record, void** replacement, int32_t* rowsPerBlock);

// XLJpegEncoder over JpegEncoder::encode and JpegBandEncoder.
class PixelJpegEncoder : public XLJpegEncoder {
 public:
  uint32_t encode(uint8_t* out, uint32_t capacity, const uint8_t* pixels, uint32_t width, uint32_t height,
                  uint32_t alignment, int bits, int components, int quality) override;
  std::unique_ptr<XLJpegBands> begin(uint32_t width, uint32_t alignment, int components, int quality) override;
  static PixelJpegEncoder& instance();
};
