// The image-processing interface: the records an image travels in (begin,
// blocks of rows, end), the handle callers keep, and the entry points that
// run an image through the filter chain chosen at creation into the
// creator's three output functions.
#pragma once

#include <cstddef>
#include <cstdint>

class ResourceSpool;

// Extension record of a BeginImage, filled by the drawing-command layer.
struct IsmExtParam {
  uint32_t size = 72;        // word 0: size of the record
  uint32_t code = 118;       // word 1: record code of the BeginImage record
  int32_t colourSpace = 0;   // 0 gray, 1 or 2 three components, 3 four
  int32_t paletteDepth = 0;  // depth code of the palette entries
  uint8_t* pucPaletteData = nullptr;
  uint32_t ulPaletteSize = 0;
  int32_t imageType = 0;  // 1 photographic, 0 other (set by the grouping filter)
  int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
  int32_t clipFlag = 0;
  uint8_t jpegQuality = 70;
  uint8_t reserved[3] = {};
  int32_t unit = 0;
  int32_t version = 1;  // word 15
  int32_t xResolution = 0;
  int32_t yResolution = 0;
};
static_assert(sizeof(void*) != 8 || sizeof(IsmExtParam) == 72, "extension record is 72 bytes");
static_assert(sizeof(void*) != 8 || offsetof(IsmExtParam, version) == 60, "word 15");

struct IsmBeginImage {
  int32_t colourMapping = 0;  // 0 direct, 1 indexed
  int32_t colourDepth = 0;    // 1..5 for 1, 2, 4, 8, 12 bits
  int32_t compression = 0;    // 0 none, 6 run-length, 7 JPEG, 10 delta row
  int32_t rowAlignment = 0;   // low byte used
  int32_t sourceWidth = 0;
  int32_t sourceHeight = 0;
  float x = 0, y = 0, width = 0, height = 0;
  int32_t flag = 0;  // low byte passed on
  IsmExtParam* hExtParam = nullptr;
};

struct IsmTransferImage {
  uint32_t startLine = 0;
  uint32_t lineCount = 0;
  uint32_t ulBlockByteLength = 0;
  uint8_t* pucSourceImageData = nullptr;
};

using IsmBeginImageOutput = int (*)(void* user, int32_t colourMapping, int32_t colourDepth, int32_t compression,
                                    uint8_t rowAlignment, int32_t sourceWidth, int32_t sourceHeight, float x, float y,
                                    float width, float height, uint8_t flag, IsmExtParam* ext);
using IsmTransferImageOutput = int (*)(void* user, uint32_t startLine, uint32_t lineCount, uint32_t byteLength,
                                       uint8_t* rows);
using IsmEndImageOutput = int (*)(void* user);
// Stage hook: record and replacement are IsmBeginImage (event 0) or
// IsmTransferImage (event 1); 255 means failure.
using IsmStageHook = int (*)(void* user, uintptr_t* state, int32_t event, void* record, void** replacement,
                             int32_t* rowsPerBlock);

struct IsmParam {
  int32_t mode = 0;  // 1 grouping and analysis, 3 blocks, other: output stage only
  void* user = nullptr;
  IsmBeginImageOutput beginImage = nullptr;
  IsmTransferImageOutput transferImage = nullptr;
  IsmEndImageOutput endImage = nullptr;
  IsmStageHook hook = nullptr;
  ResourceSpool* resourceSpool = nullptr;
};

// Hook events of the output stage. Finish (replacement: an IsmTransferImage)
// comes at the end of an image whose hook asked for kIsmRowsFedWhole: the
// hook then gives the image's one block, which the stage sends before the
// image ends.
enum : int32_t {
  kIsmEventBegin = 0,
  kIsmEventTransfer = 1,
  kIsmEventEnd = 2,
  kIsmEventFinish = 3,
  kIsmEventBeginDone = 10,
  kIsmEventTransferDone = 11,
};
// Rows per block a hook asks for at event 0: 0 the blocks as they come,
// n > 0 blocks of n rows, kIsmRowsWhole one block of every row, and
// kIsmRowsFedWhole the blocks as they come, taken in by the hook (its
// replacements hold no rows) until it gives one block of every row at the
// finish. kIsmRowsFedInBlocks + n: blocks of n rows that the hook takes in
// as the rows come. The rows reach it cut at the blocks' edges, none held
// back; its replacement holds a block once the block's last row has come
// (no rows before), and the finish gives the block the image ends in.
constexpr int32_t kIsmRowsWhole = -1;
constexpr int32_t kIsmRowsFedWhole = -2;
constexpr int32_t kIsmRowsFedInBlocks = 1 << 24;
// The n of kIsmRowsFedInBlocks + n (0 for any other code).
constexpr int32_t ISM_FedBlockRows(int32_t rowsPerBlock) {
  return rowsPerBlock > kIsmRowsFedInBlocks ? rowsPerBlock - kIsmRowsFedInBlocks : 0;
}
// Whether the hook takes the rows in and gives its last block at the finish.
constexpr bool ISM_RowsFed(int32_t rowsPerBlock) {
  return rowsPerBlock == kIsmRowsFedWhole || ISM_FedBlockRows(rowsPerBlock) > 0;
}
constexpr int kIsmHookFailed = 255;

class CISMInterface;
struct IsmHandleCell {
  CISMInterface* object = nullptr;
};
using IsmHandle = IsmHandleCell*;

// Every entry point returns 1 for success and 0 for failure. The text of
// the last failure caught on this thread is kept for diagnostics.
IsmHandle ISM_Ent_Create(const IsmParam* param);
int ISM_Ent_Destroy(IsmHandle handle);
int ISM_Ent_BeginImage(IsmHandle handle, int32_t colourMapping, int32_t colourDepth, int32_t compression,
                       int32_t rowAlignment, int32_t sourceWidth, int32_t sourceHeight, uint32_t x, uint32_t y,
                       uint32_t width, uint32_t height, int32_t flag, IsmExtParam* ext);
int ISM_Ent_TransferImage(IsmHandle handle, uint32_t startLine, uint32_t lineCount, uint32_t byteLength, uint8_t* rows);
int ISM_Ent_EndImage(IsmHandle handle);
int ISM_Ent_Flush(IsmHandle handle);
const char* ISM_LastError();

// The bit pattern of a float, as the BeginImage entry takes its coordinates.
uint32_t ISM_FloatBits(float value);
