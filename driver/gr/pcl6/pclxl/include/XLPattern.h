// Raster patterns of pattern pens and brushes: read from the resource
// spool, converted like a solid colour and defined under a pattern id.
#pragma once

#include <cstdint>
#include <memory>

#include "XLRecords.h"
#include "XLStream.h"

int XL_BeginRastPattern(XLStreamRef s, uint16_t id, int32_t colourMapping, int32_t bitDepth, uint32_t width,
                        uint32_t height, float destWidth, float destHeight);
int XL_ReadRastPattern(XLStreamRef s, uint8_t pad, uint32_t height, uint32_t count, const uint8_t* data);
int XL_ReadRastPatternConverted(XLStreamRef s, uint8_t pad, uint32_t width, uint32_t height, uint32_t count,
                                const uint8_t* data, int32_t colourType, int32_t mode);
int XL_EndRastPattern(XLStreamRef s);
int XL_SetPatternRecord(std::shared_ptr<XLPatternRecord>& holder, uint32_t count, int32_t colourMapping,
                        int32_t bitDepth, int32_t colourType, uint32_t width, uint32_t height, uint8_t pad);
// Downloads the paint's pattern; id receives the PatternDefineID used.
int XL_DownloadPattern(XLGraphicsContext& g, const XLPaint& paint, uint16_t& id);
