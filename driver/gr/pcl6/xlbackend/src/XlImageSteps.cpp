// The PCL XL image steps behind the image-processing interface of the PCL
// XL level: the writer's image filter does the choosing and compressing,
// this hook carries its records in the stage's state word.
#include "XlImageSteps.h"

#include <new>

#include "JpegBandEncoder.h"
#include "JpegEncoder.h"
#include "XLImage.h"
#include "XlTranslator.h"

namespace {

// What one image keeps from event 0 to event 2.
struct HookImage {
  // The descriptor's info pointer leads here, so the record stays at one heap address from begin
  // until release.
  XLImageInfo info;
  XLImageDescriptor descriptor;
  // Null until kFilterCreate succeeds. Transfer and finish refuse a null filter, and release then
  // skips the destroy call.
  XLImageFilterRecord* filter = nullptr;
  // The stage gets the address of this copy through the replacement pointer, so it has to outlive
  // the begin call.
  IsmBeginImage begin;
  IsmTransferImage block;
  // Kept after transfer returns, because the transfer-done event passes the same band back to the
  // filter for release.
  XLFilterBand band;
  // Also selects kFilterFeed over kFilterBand, and finish rejects an image that is not fed.
  bool fed = false;  // the rows are fed to the filter as they come
};

// Codes 1 and 2 both become type 1 and code 3 stays 3. A missing record or any other code gives 0.
int32_t colourTypeOf(const IsmExtParam* ext) {
  if (!ext) {
    return 0;
  }
  switch (ext->colourSpace) {
    case 1:
    case 2:
      return 1;
    case 3:
      return 3;
    default:
      return 0;
  }
}

// The filter is destroyed while the descriptor it was created from still exists, then the record
// is deleted. Zeroing the state word makes a repeated call harmless and lets later events see that
// there is no image.
void release(XlWriter* writer, uintptr_t* state) {
  auto image = reinterpret_cast<HookImage*>(*state);
  if (image) {
    if (image->filter) {
      XL_ImageFilter(&writer->g, kFilterDestroy, image->filter);
    }
    delete image;
    *state = 0;
  }
}

// Stores the new record in the state word before the filter is created. When creation fails, the
// record stays there with a null filter: transfers are refused, and the end event or the next
// begin frees it.
int begin(XlWriter* writer, uintptr_t* state, const IsmBeginImage* record, void** replacement, int32_t* rows) {
  // An image still in the state word is freed first, since its pointer is about to be overwritten.
  release(writer, state);
  // Only uncompressed source rows are taken; the compression of the output comes from the filter.
  if (!record || record->compression != 0 || !replacement) {
    return kIsmHookFailed;
  }
  auto image = new (std::nothrow) HookImage;
  if (!image) {
    return kIsmHookFailed;
  }
  *state = reinterpret_cast<uintptr_t>(image);
  const IsmExtParam* ext = record->hExtParam;
  image->info.colourType = colourTypeOf(ext);
  image->info.photo = ext ? ext->imageType : 0;
  // 70 is also what XL_JpegQuality falls back to.
  image->info.quality = ext ? ext->jpegQuality : 70;
  XLImageDescriptor& d = image->descriptor;
  d.indexed = record->colourMapping;
  d.bitDepth = record->colourDepth;
  d.alignment = uint8_t(record->rowAlignment);
  d.width = record->sourceWidth;
  d.height = record->sourceHeight;
  d.info = &image->info;
  XLFilterCreate create;
  create.input = &d;
  if (XL_ImageFilter(&writer->g, kFilterCreate, &create) != 1) {
    return kIsmHookFailed;
  }
  image->filter = create.filter;
  image->fed = create.fedInBands;
  image->begin = *record;
  // Only compression and row alignment differ from the source record; size, depth and mapping go
  // on unchanged.
  image->begin.compression = create.output.compression;
  image->begin.rowAlignment = create.output.alignment;
  *replacement = &image->begin;
  // The row count also tells the stage how to deliver. Unfed, a band height of 128 goes out as
  // 128; fed, it becomes kIsmRowsFedInBlocks + 128, and kIsmRowsWhole is turned into
  // kIsmRowsFedWhole.
  if (rows) {
    if (!image->fed) {
      *rows = create.bandHeight;
    } else {
      *rows = create.bandHeight == kIsmRowsWhole ? kIsmRowsFedWhole : kIsmRowsFedInBlocks + create.bandHeight;
    }
  }
  return 1;
}

// The block of the filter's output, as the replacement the stage sends;
// a block without rows when the filter gave none.
void giveBlock(HookImage& image, void** replacement) {
  // Starting from a fresh record keeps the rows and pointer of the block before out of a reply
  // that has no output.
  image.block = IsmTransferImage();
  *replacement = &image.block;
  if (!image.band.output) {
    return;
  }
  const XLBandOutput& out = *image.band.output;
  image.block.startLine = uint32_t(out.startRow);
  image.block.lineCount = uint32_t(out.rows);
  image.block.ulBlockByteLength = out.count;
  // The block only points into the filter's output and owns nothing. The bytes must stay until the
  // transfer-done event releases the band; the cast is there because the record's pointer is not
  // const.
  image.block.pucSourceImageData = const_cast<uint8_t*>(out.bytes.data());
}

int transfer(XlWriter* writer, uintptr_t* state, const IsmTransferImage* record, void** replacement) {
  auto image = reinterpret_cast<HookImage*>(*state);
  if (!image || !image->filter || !record || !replacement) {
    return kIsmHookFailed;
  }
  XLFilterBand& band = image->band;
  // Clears the output pointer of the previous call, so a null output after this call really means
  // that no block came.
  band = XLFilterBand();
  band.filter = image->filter;
  band.startRow = int32_t(record->startLine);
  band.rows = int32_t(record->lineCount);
  band.count = record->ulBlockByteLength;
  band.data = record->pucSourceImageData;
  // Fed rows give a block only where one is complete.
  if (image->fed ? XL_ImageFilter(&writer->g, kFilterFeed, &band) != 1
                 : XL_ImageFilter(&writer->g, kFilterBand, &band) != 1 || !band.output) {
    // A fed image fails only when the filter call fails; without feeding, a call that succeeds but
    // yields no output is a failure too.
    return kIsmHookFailed;
  }
  giveBlock(*image, replacement);
  return 1;
}

// Only for fed images: after the last rows the filter may still hold a block, and this call asks
// for it without passing new rows.
int finish(XlWriter* writer, uintptr_t* state, void** replacement) {
  auto image = reinterpret_cast<HookImage*>(*state);
  if (!image || !image->filter || !image->fed || !replacement) {
    return kIsmHookFailed;
  }
  XLFilterBand& band = image->band;
  band = XLFilterBand();
  band.filter = image->filter;
  if (XL_ImageFilter(&writer->g, kFilterFinish, &band) != 1) {
    return kIsmHookFailed;
  }
  if (band.output && band.output->parked) {
    // The block's coded data waits in a file: the block is written from
    // there, and the stage gets a block without rows.
    if (!XL_ReadImageOutput(writer->g, *band.output)) {
      return kIsmHookFailed;
    }
    // With the output cleared, giveBlock replies with a block without rows, so data already
    // written from the file is not sent a second time.
    band.output = nullptr;
  }
  giveBlock(*image, replacement);
  return 1;
}

}  // namespace

// The stage's single entry point. The state word carries the HookImage between calls: begin
// creates it, transfer and finish use it, end frees it. The row count pointer matters only at
// begin, and an unknown event is reported as failed.
int XL_ImageHook(void* user, uintptr_t* state, int32_t event, void* record, void** replacement, int32_t* rowsPerBlock) {
  auto writer = static_cast<XlWriter*>(user);
  if (!writer || !state) {
    return kIsmHookFailed;
  }
  switch (event) {
    case kIsmEventBegin:
      return begin(writer, state, static_cast<const IsmBeginImage*>(record), replacement, rowsPerBlock);
    case kIsmEventBeginDone:
      return 1;
    case kIsmEventTransfer:
      return transfer(writer, state, static_cast<const IsmTransferImage*>(record), replacement);
    case kIsmEventFinish:
      return finish(writer, state, replacement);
    // The stage is done with the block here, so the filter may take back the output that giveBlock
    // pointed into. Without an image there is nothing to release, and the event still succeeds.
    case kIsmEventTransferDone: {
      auto image = reinterpret_cast<HookImage*>(*state);
      if (image) {
        XL_ImageFilter(&writer->g, kFilterRelease, &image->band);
      }
      return 1;
    }
    case kIsmEventEnd:
      release(writer, state);
      return 1;
    default:
      return kIsmHookFailed;
  }
}

// Negative sizes are refused before the casts, as -1 would turn into 4294967295 rows or columns.
// The two unnamed parameters only fill out the callback's signature.
int XL_BeginImageStep(void* user, int32_t colourMapping, int32_t colourDepth, int32_t compression, uint8_t rowAlignment,
                      int32_t sourceWidth, int32_t sourceHeight, float x, float y, float width, float height, uint8_t,
                      IsmExtParam*) {
  auto writer = static_cast<XlWriter*>(user);
  if (!writer || sourceWidth < 0 || sourceHeight < 0) {
    return 0;
  }
  return XL_BeginImageCallback(writer->g, colourMapping, colourDepth, compression, rowAlignment, uint32_t(sourceWidth),
                               uint32_t(sourceHeight), x, y, width, height);
}

int XL_ReadImageStep(void* user, uint32_t startLine, uint32_t lineCount, uint32_t byteLength, uint8_t* rows) {
  auto writer = static_cast<XlWriter*>(user);
  return writer ? XL_ReadImageCallback(writer->g, startLine, lineCount, byteLength, rows) : 0;
}

int XL_EndImageStep(void* user) {
  auto writer = static_cast<XlWriter*>(user);
  return writer ? XL_EndImageCallback(writer->g) : 0;
}

// The range check comes before the narrowing casts: a quality of 256 would become 0 as a BYTE, and
// negative bits or components would become huge DWORDs. Rejected arguments give length 0.
uint32_t PixelJpegEncoder::encode(uint8_t* out, uint32_t capacity, const uint8_t* pixels, uint32_t width,
                                  uint32_t height, uint32_t alignment, int bits, int components, int quality) {
  if (quality < 1 || quality > 255 || bits < 0 || components < 0) {
    return 0;
  }
  return JpegEncoder::encode(out, capacity, pixels, width, height, alignment, DWORD(bits), 0, DWORD(components),
                             BYTE(quality));
}

// Created on the first call and kept until the program ends, so each writer can hold the pointer
// without owning it.
PixelJpegEncoder& PixelJpegEncoder::instance() {
  static PixelJpegEncoder encoder;
  return encoder;
}

namespace {

// Adapts JpegBandEncoder to the band interface. begin is not part of the overridden set:
// PixelJpegEncoder::begin calls it on the concrete type before handing the object out as an
// XLJpegBands.
class PixelJpegBands : public XLJpegBands {
 public:
  bool begin(uint32_t width, uint32_t alignment, int components, int quality) {
    return quality >= 1 && quality <= 255 && encoder_.begin(width, alignment, DWORD(components), BYTE(quality));
  }
  bool write(const uint8_t* rows, uint32_t count) override { return encoder_.write(rows, count); }
  bool finish(std::vector<uint8_t>& bytes) override {
    // The caller's vector is replaced only after the encoder has finished successfully; on failure
    // it is left as it was.
    if (!encoder_.finish()) {
      return false;
    }
    bytes = encoder_.take();
    return true;
  }
  bool takeCoded(std::vector<uint8_t>& part) override { return encoder_.takeCoded(part); }
  size_t headerLength() const override { return encoder_.headerLength(); }

 private:
  JpegBandEncoder encoder_;
};

}  // namespace

// Returns an encoder that has already begun, or null if the quality is out of range or the encoder
// refuses the format. The caller owns the result.
std::unique_ptr<XLJpegBands> PixelJpegEncoder::begin(uint32_t width, uint32_t alignment, int components, int quality) {
  auto bands = std::make_unique<PixelJpegBands>();
  if (!bands->begin(width, alignment, components, quality)) {
    return nullptr;
  }
  return bands;
}
