// The receiver of placed pages and drawing records: plays them onto the
// drawing-command interface (CgmCommandTarget) or keeps them for a later
// order (PaperSortOutput). Every operation answers true on success; errors
// are caught inside and answered false.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DrawingRecords.h"

class CLogicalPage;
class PluginIF;
class XLStream;
using XLStreamRef = std::shared_ptr<XLStream>;

class DrawCommand {
 public:
  virtual ~DrawCommand() = default;
  // Ends the drawing job.
  virtual bool EndJob() = 0;
  // Begins a printed page for the sheet (starts the job on the first call).
  virtual bool StartPage(const CLogicalPage& sheet) = 0;
  virtual bool EndPage() = 0;
  // Back to the default transformation.
  virtual bool ResetPage() = 0;
  // Back to no clip.
  virtual bool SetDefaultClipPath() = 0;
  // Moves the origin, in the current units; (0, 0) draws nothing.
  virtual bool SetPageOffset(float x, float y) = 0;
  // Scales; (1, 1) draws nothing.
  virtual bool SetPageScale(float x, float y) = 0;
  // Rotates by whole degrees; 0 draws nothing.
  virtual bool SetPageRotate(int32_t degrees) = 0;
  // Unit code 1 inch, 2 millimetre, 3 centimetre; others fail.
  virtual bool SetCoordinateSystem(int32_t unit, int32_t xResolution, int32_t yResolution) = 0;
  // Plays a block of drawing records laid end to end.
  virtual bool DrawFunction(const uint8_t* records, uint32_t size) = 0;
  // Plays one text run; this one plays its Text record (a target that
  // stores records stores it).
  virtual bool DrawText(const records::TextRun& run) {
    const std::vector<uint8_t> record = records::textRecord(run);
    return DrawFunction(record.data(), static_cast<uint32_t>(record.size()));
  }
  // Plays rows of the image begun; this one plays their ImageData record.
  virtual bool DrawImageRows(const records::ImageRows& rows) {
    const std::vector<uint8_t> record = records::imageRowsRecord(rows);
    return DrawFunction(record.data(), static_cast<uint32_t>(record.size()));
  }
  // kind 0: the end of a logical page; kind 1: the end of a sheet.
  virtual bool notifyEndPage(int32_t kind, const CLogicalPage& page) = 0;
  // The output stream and the plug-in folder; an empty stream is ignored.
  virtual bool SetOutputStream(const XLStreamRef& stream, PluginIF* folder) = 0;
  // True when the setting "graphicsmode" is "raster".
  virtual bool IsRasterMode() = 0;
};
