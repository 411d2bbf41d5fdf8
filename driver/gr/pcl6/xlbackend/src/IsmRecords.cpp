// Deep copies of the image records.
#include <cstring>
#include <new>
#include <stdexcept>

#include "IsmFilterChain.h"

// An unknown colour space gives 0, which the callers take as an error: a palette of size 0 is
// refused, and so is an analysis with 0 components.
uint32_t ISM_Components(int32_t colourSpace) {
  switch (colourSpace) {
    case 0:
      return 1;
    case 1:
    case 2:
      return 3;
    case 3:
      return 4;
    default:
      return 0;
  }
}

// The code is an index, not a bit count: code 4 means 8 bits per component. Codes outside 1 to 5
// give 0.
uint32_t ISM_Bits(int32_t depthCode) {
  static const uint32_t kBits[] = {0, 1, 2, 4, 8, 12};
  return depthCode >= 1 && depthCode <= 5 ? kBits[depthCode] : 0;
}

// One byte per component for each colour the depth can address: colour space 1 with depth code 4
// gives 3 << 8 = 768 bytes. An unknown code on either side gives 0.
uint32_t ISM_PaletteSize(const IsmExtParam& ext) {
  const uint32_t bits = ISM_Bits(ext.paletteDepth);
  return bits == 0 ? 0 : ISM_Components(ext.colourSpace) << bits;
}

// The copy owns its extension record and palette, and its pointers lead to its own members, so the
// source may go away afterwards.
IsmBeginImagePtr ISM_CopyBeginImage(const IsmBeginImage& source) {
  IsmBeginImagePtr copy(new (std::nothrow) IsmBeginImageCopy);
  if (!copy) {
    throw std::bad_alloc();  // "lpBeginImageDst is NULL."
  }
  copy->record = source;
  copy->record.hExtParam = nullptr;
  if (source.hExtParam) {
    copy->ext = *source.hExtParam;
    copy->ext.pucPaletteData = nullptr;
    copy->ext.ulPaletteSize = 0;
    if (source.hExtParam->pucPaletteData) {
      // The size is worked out from the colour space and depth; the source's own ulPaletteSize is
      // not consulted.
      const uint32_t size = ISM_PaletteSize(*source.hExtParam);
      if (size == 0) {
        throw std::domain_error("ulPaletteSize is zero.");
      }
      copy->palette.assign(source.hExtParam->pucPaletteData, source.hExtParam->pucPaletteData + size);
      copy->ext.pucPaletteData = copy->palette.data();
      copy->ext.ulPaletteSize = size;
    }
    copy->record.hExtParam = &copy->ext;
  }
  return copy;
}

// The rows start as zeros and belong to the block. A length of 0 is an error here, so a block
// without rows has to be made another way.
IsmTransferImagePtr ISM_NewTransferImage(uint32_t startLine, uint32_t lineCount, uint32_t byteLength) {
  IsmTransferImagePtr block(new (std::nothrow) IsmTransferImageCopy);
  if (!block) {
    throw std::bad_alloc();  // "lpTransferImageDst is NULL."
  }
  if (byteLength == 0) {
    throw std::domain_error("lpTransferImageDst->ulBlockByteLength is zero.");
  }
  block->rows.assign(byteLength, 0);
  block->record.startLine = startLine;
  block->record.lineCount = lineCount;
  block->record.ulBlockByteLength = byteLength;
  block->record.pucSourceImageData = block->rows.data();
  return block;
}

// Takes over the spare block's storage to save an allocation. The old bytes are not cleared, so
// the caller has to overwrite the full length. The row pointer is set again because resizing may
// move the storage.
IsmTransferImagePtr ISM_ReuseTransferImage(IsmTransferImagePtr spare, uint32_t startLine, uint32_t lineCount,
                                           uint32_t byteLength) {
  if (!spare || byteLength == 0) {
    return ISM_NewTransferImage(startLine, lineCount, byteLength);
  }
  spare->rows.resize(byteLength);
  spare->record.startLine = startLine;
  spare->record.lineCount = lineCount;
  spare->record.ulBlockByteLength = byteLength;
  spare->record.pucSourceImageData = spare->rows.data();
  return spare;
}

IsmTransferImagePtr ISM_CopyTransferImage(const IsmTransferImage& source) {
  // A record without rows is a valid source: it keeps its line numbers and length, with a null
  // pointer.
  if (!source.pucSourceImageData) {
    IsmTransferImagePtr copy(new IsmTransferImageCopy);
    copy->record = source;
    copy->record.pucSourceImageData = nullptr;
    return copy;
  }
  IsmTransferImagePtr copy = ISM_NewTransferImage(source.startLine, source.lineCount, source.ulBlockByteLength);
  std::memcpy(copy->rows.data(), source.pucSourceImageData, source.ulBlockByteLength);
  return copy;
}
