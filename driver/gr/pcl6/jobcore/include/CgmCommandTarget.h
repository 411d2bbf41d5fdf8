// The drawing-command target that draws at once: it starts the drawing job
// at the first page, plays blocks of drawing records onto the CGM_ calls
// through its command table, sets pages up for the layout, and tells the
// plug-in host about every finished logical page and sheet.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CgmApi.h"
#include "DrawCommand.h"
#include "PluginHost.h"

namespace PMS {
class PrintMode;
}

class CgmCommandTarget : public DrawCommand {
 public:
  using HostFactory = std::function<std::unique_ptr<PluginHostBase>()>;

  // job: the job record handed to CGM_BeginJob; printMode: the job's
  // settings; folder: the plug-in folder; stream: the output stream. None is
  // owned but the stream, which is shared.
  CgmCommandTarget(const PrintJobRecord* job, PMS::PrintMode* printMode, PluginIF* folder, XLStreamRef stream);
  ~CgmCommandTarget() override;
  CgmCommandTarget(const CgmCommandTarget&) = delete;
  CgmCommandTarget& operator=(const CgmCommandTarget&) = delete;

  bool EndJob() override;
  bool StartPage(const CLogicalPage& sheet) override;
  bool EndPage() override;
  bool ResetPage() override;
  bool SetDefaultClipPath() override;
  bool SetPageOffset(float x, float y) override;
  bool SetPageScale(float x, float y) override;
  bool SetPageRotate(int32_t degrees) override;
  bool SetCoordinateSystem(int32_t unit, int32_t xResolution, int32_t yResolution) override;
  bool DrawFunction(const uint8_t* records, uint32_t size) override;
  // Played as its Text record would be, without the record.
  bool DrawText(const records::TextRun& run) override;
  // Plays the rows where the caller holds them.
  bool DrawImageRows(const records::ImageRows& rows) override;
  bool notifyEndPage(int32_t kind, const CLogicalPage& page) override;
  bool SetOutputStream(const XLStreamRef& stream, PluginIF* folder) override;
  bool IsRasterMode() override;

  // The plug-in host made at job start (PluginHost unless replaced).
  void setHostFactory(HostFactory factory) { hostFactory_ = std::move(factory); }
  const CgmHandle& handle() const { return handle_; }
  PluginHostBase* host() const { return host_.get(); }
  // Records played by DrawFunction (and text runs by DrawText) since the
  // target was made.
  uint64_t recordsPlayed() const { return played_; }
  // For tests: writes "StartPage", "EndPage" and the code of every record
  // played, with its first 32-bit field when it has one ("record 48:7").
  void setTrace(std::vector<std::string>* trace) { trace_ = trace; }

 protected:
  PMS::PrintMode* printMode() const { return printMode_; }

 private:
  struct Fields;
  using Routine = bool (CgmCommandTarget::*)(Fields& fields);

  bool startJob();
  // One record (its header, then its fields) through its routine.
  bool play(Routine routine, const uint8_t* record, uint32_t length);
  void traceRecord(uint16_t code, const uint8_t* record, uint32_t length);
  // Empties the handle when the last call destroyed the drawing context.
  bool result(int32_t status);

  bool playSetFont(Fields& f);
  bool playBeginText(Fields& f);
  bool playEndText(Fields& f);
  bool playBeginFontHeader(Fields& f);
  bool playEndFontHeader(Fields& f);
  bool playReadFontHeader(Fields& f);
  bool playBeginChar(Fields& f);
  bool playReadChar(Fields& f);
  bool playEndChar(Fields& f);
  bool playSetPageOrigin(Fields& f);
  bool playSetPageRotate(Fields& f);
  bool playSetPageScale(Fields& f);
  bool playSetDefaultCTM(Fields& f);
  bool playDefineCoordinateSystem(Fields& f);
  bool playSetROP(Fields& f);
  bool playSetFillMode(Fields& f);
  bool playSetLineCap(Fields& f);
  bool playSetLineJoin(Fields& f);
  bool playSetMiterLimit(Fields& f);
  bool playSetLineWidth(Fields& f);
  bool playSetClipMode(Fields& f);
  bool playSetClipPath(Fields& f);
  bool playSetDefaultClipPath(Fields& f);
  bool playSetPalette(Fields& f);
  bool playSetTextMatrix(Fields& f);
  bool playSetCharShear(Fields& f);
  bool playSetCharBold(Fields& f);
  bool playSetVerticalText(Fields& f);
  bool playSetNullBrush(Fields& f);
  bool playSetBrushColor(Fields& f);
  bool playSetPatternBrush(Fields& f);
  bool playSetNullPen(Fields& f);
  bool playSetPenColor(Fields& f);
  bool playNewPath(Fields& f);
  bool playCloseSubpath(Fields& f);
  bool playPaintPath(Fields& f);
  bool playRectanglePath(Fields& f);
  bool playLinePath(Fields& f);
  bool playBezierPath(Fields& f);
  bool playPoints(Fields& f, bool bezier);
  bool playBeginImage(Fields& f);
  bool playImageData(Fields& f);
  // Rows that may be packed are unpacked first where they are (raster mode).
  bool playImageRows(uint32_t first, uint32_t rows, uint32_t n, const uint8_t* bytes, bool mayBePacked);
  bool playEndImage(Fields& f);
  bool playBeginPattern(Fields& f);
  bool playPatternData(Fields& f);
  bool playEndPattern(Fields& f);
  bool playText(Fields& f);
  // Draws the run in codes_ and positions_ (the first `glyphs` of them).
  bool playRun(uint32_t glyphs, int32_t kind);
  bool playPluginPageEvent(Fields& f);

  const PrintJobRecord* job_;
  PMS::PrintMode* printMode_;
  PluginIF* folder_;
  XLStreamRef stream_;
  CgmHandle handle_;
  std::unique_ptr<PluginHostBase> host_;
  HostFactory hostFactory_;
  std::map<uint16_t, Routine> table_;
  // The same routines indexed by code (every code is below 256), so that a
  // record finds its routine in one step.
  std::array<Routine, 256> byCode_{};
  // The points of the last line or curve record, kept for their room.
  std::vector<CgmPointF> points_;
  uint64_t played_ = 0;
  bool started_ = false;  // the drawing job runs
  bool broken_ = false;   // a failure destroyed its drawing context
  std::vector<std::string>* trace_ = nullptr;
  // The size limits of the image started last, for unpacking its rows.
  uint32_t imageWidth_ = 0;
  std::vector<uint8_t> scratch_;
  std::vector<uint16_t> codes_;  // of the text run being played
  std::vector<XLTextPosition> positions_;
};
