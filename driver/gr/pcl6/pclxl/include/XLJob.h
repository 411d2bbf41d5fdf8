// Stream frame, page set-up and the device that drives a job: job commands
// around the stream, stream header, session and data source, page
// attributes, copies, neutral axis and halftone, and the job and page entry
// points the rendering pipeline calls.
#pragma once

#include <cstdint>
#include <string>

#include "XLRecords.h"
#include "XLServices.h"
#include "XLStream.h"

// Stream header and job commands.
int XLPQ_GetProtocolClass(const XLPrintMode* mode, PrintQuality* quality);
int XL_TransPJL(XLStreamRef s, const XLPrintMode* mode, XLJobTicket* ticket, const PrintJobRecord* job,
                uint32_t pageWidth, uint32_t pageHeight);
int XL_TransEndPJL(XLStreamRef s, const XLPrintMode* mode, XLJobTicket* ticket, const PrintJobRecord* job);
int XL_TransProtocol(XLStreamRef s, uint32_t classNumber, uint32_t revision);
// The header text for a class and revision (what XL_TransProtocol writes).
std::string XL_StreamHeader(uint32_t classNumber, uint32_t revision);
int XL_TransBeginJob(XLStreamRef s, const XLJobParams& params);
int XL_TransEndJobBody(XLStreamRef s, const XLPrintMode* mode, XLJobTicket* ticket, const PrintJobRecord* job);

// Page set-up and page attributes.
int XL_GetQualityParams(const XLPrintMode* mode, PrintQuality* quality);
int XL_TransBeginPage(XLStreamRef s, const XLPrintMode* mode, const PrintJobRecord* job, uint32_t pageWidth,
                      uint32_t pageHeight, const PagePaperRecord* paper);
int XL_TransEndPageBody(XLStreamRef s, const XLPrintMode* mode);
int XL_TransSetNueTralGrays(XLStreamRef s, const XLPrintMode* mode);
int XL_TransSetHalftoneMethod(XLStreamRef s, const XLPrintMode* mode);
int XL_TransPageOffset(XLStreamRef s, int32_t offsetX, int32_t offsetY);
// MediaSource of a tray setting value; 0 when the value is not listed.
uint8_t XL_MediaSource(const std::u16string& tray);

// Device and job control. Every entry point returns 1 or 0 and lets no
// error escape; the text of the last error caught on this thread is kept
// for diagnostics (it is neither logged nor shown).
int XL_CreateDevice(XLDevice** out, XLStreamRef stream, const XLPrintMode* mode);
int XL_DestroyDevice(XLDevice* device);
int XL_GetJobParams(const XLPrintMode* mode, XLJobParams* params);
int XL_InitJobParams(XLDevice* device);
int XL_StartJob(const PrintJobRecord* job, XLDevice* device, uint32_t pageWidth, uint32_t pageHeight, int32_t offsetX,
                int32_t offsetY, const PagePaperRecord* paper);
int XL_TransEndPage(XLDevice* device);
int XL_TransEndJob(XLDevice* device, const PrintJobRecord* job);
int XL_TransPassthrough(XLDevice* device, uint32_t length, const void* bytes);
const std::string& XL_LastJobError();
