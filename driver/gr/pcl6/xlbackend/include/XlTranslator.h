// The PCL XL translator context of one job: the PCL XL device, the writer
// every PCL XL step works on, the image-processing interface of the PCL XL
// level and the job's JPEG quality.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ImageProcessing.h"
#include "XLJob.h"
#include "XLRecords.h"

class ResourceSpool;

struct XlPageRestore {
  uint32_t xResolution = 0;
  uint32_t yResolution = 0;
  uint8_t pushed = 0;  // graphics states pushed since the page start
  uint8_t flag = 0;
  int (*restore)(XLGraphicsContext& g, const XlPageRestore& record) = nullptr;
};

struct XlWriter {
  // Stream, print-quality record, graphics state, resource spool, the
  // page's drawing objects, the image compression record and the job's font
  // download entry (g.resources, owned by the writer: its first value is the
  // per-page flag, its list holds 32 fonts when job settings are given).
  XLGraphicsContext g;
  XlPageRestore restore;
};

struct XlTranslator {
  const PrintJobRecord* job = nullptr;
  XLDevice* device = nullptr;
  XlWriter* writer = nullptr;
  IsmHandle image = nullptr;
  uint8_t jpegQuality = 70;
};

// 70, 85 or 90 from the image processing code of the settings' "ImageQuality"
// record (its fourth entry: 288, 289, 290); 70 when it cannot be read.
uint8_t XL_JpegQuality(const XLPrintMode* settings);

int XL_CreateTranslator(const PrintJobRecord* job, XLStreamRef stream, const XLPrintMode* settings,
                        ResourceSpool* spool, XlTranslator** out);
void XL_DestroyTranslator(XlTranslator* translator);
int XL_CreateWriter(XLStreamRef stream, ResourceSpool* spool, PrintQuality* quality, const XLPrintMode* settings,
                    XlWriter** out);
int XL_DestroyWriter(XlWriter* writer);
int XL_BeginPageWriter(XlWriter* writer, const XLElementStack* pageStack, uint32_t xResolution, uint32_t yResolution);
// The font download list at a page end (only when its per-page flag is 1)
// and at the job's end: every font the job downloaded is removed from the
// printer. Always 1.
int XL_EndPageFonts(XlWriter* writer);
int XL_EndJobFonts(XlWriter* writer);
int XL_SetOutputStream(XlTranslator* translator, XLStreamRef stream);
