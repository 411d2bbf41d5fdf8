// The one path from the rendering components and the document to the print
// job core: every job, document, page and drawing event becomes one block of
// drawing records handed to the job core at once. Every operation answers
// true when every record it wrote was accepted, and never throws.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "JobCoreIF.h"
#include "winddi.h"

namespace records {
class InnerWriter;
}

class DeviceSettingIF;
class Printer;
class PluginIF;
class CriticalSection;

// The states a path's paint sets before its path, each only where asked,
// in this order: the default clip, the raster operation, the fill mode, the
// palette of a surface (as for a drawing on it), the pen, the brush and the
// line attributes.
struct PaintStates {
  enum Paint : BYTE { Unset, Empty, Solid };  // Empty: the null pen or brush
  bool defaultClip = false;
  bool setRop = false;
  DWORD rop = 0;
  bool setFillMode = false;
  FLONG fillMode = 0;
  SURFOBJ* paletteOf = nullptr;
  Paint pen = Unset;
  DWORD penColor = 0;
  Paint brush = Unset;
  DWORD brushColor = 0;
  bool setLine = false;
  XFORMOBJ* xform = nullptr;
  const LINEATTRS* line = nullptr;
};

class GraphicsCoreConnector {
 public:
  virtual ~GraphicsCoreConnector() = default;
  virtual bool beginJob() = 0;
  virtual bool beginDocument() = 0;
  virtual bool beginPage(DWORD page) = 0;
  virtual bool endPage() = 0;
  virtual bool endDocument() = 0;
  virtual bool endJob() = 0;
  virtual bool rebindDevice(DeviceSettingIF* setting) = 0;
  virtual bool releaseJob() = 0;
  virtual bool setDefaultClip() = 0;
  virtual bool setClipPath() = 0;
  virtual bool setPalette(SURFOBJ* surface, XLATEOBJ* xlate, bool gray) = 0;
  virtual bool setPaletteBytes(ULONG format, DWORD count, const BYTE* bytes) = 0;
  virtual bool beginImage(SURFOBJ* surface, const RECTL& destination, bool gray) = 0;
  virtual bool writeImageData(SURFOBJ* surface, const RECTL& destination) = 0;
  virtual bool endImage() = 0;
  virtual bool beginPattern(SIZEL size, ULONG format, const std::string& name) = 0;
  virtual bool writePatternData(DWORD rows, DWORD count, const BYTE* bytes) = 0;
  virtual bool endPattern() = 0;
  virtual bool selectPattern(SIZEL size, const std::string& name, bool hatch) = 0;
  virtual bool setROP(DWORD rop) = 0;
  virtual bool addRectanglePath(const RECTL& rect) = 0;
  virtual bool setLineAndBezierPath(SURFOBJ* surface, PATHOBJ* path, const POINTL* offset, bool* drawn) = 0;
  virtual bool paintPath() = 0;
  virtual bool setPenColor(DWORD color) = 0;
  virtual bool setNullPen() = 0;
  virtual bool setBrushColor(DWORD color) = 0;
  virtual bool setNullBrush() = 0;
  virtual bool setLineWidth(XFORMOBJ* xform, const LINEATTRS* attributes) = 0;
  virtual bool setLineJoin(const LINEATTRS* attributes) = 0;
  virtual bool setMiterLimit(const LINEATTRS* attributes) = 0;
  virtual bool setLineCap(const LINEATTRS* attributes) = 0;
  // The line's width, cap, miter limit and join, in that order, as the four
  // calls give them; true when all four were taken.
  virtual bool setLineAttributes(XFORMOBJ* xform, const LINEATTRS* attributes) {
    bool ok = setLineWidth(xform, attributes);
    ok = setLineCap(attributes) && ok;
    ok = setMiterLimit(attributes) && ok;
    return setLineJoin(attributes) && ok;
  }
  virtual bool setFillMode(FLONG mode) = 0;
  virtual bool setClipMode(FLONG mode) = 0;
  // The states asked, as their calls set them one by one (a solid colour of
  // 0xFFFFFFFF is refused as setPenColor and setBrushColor refuse it); true
  // when all were taken.
  virtual bool setPaintStates(const PaintStates& states);
  virtual bool beginText() = 0;
  virtual bool drawText(const WCHAR* text, DWORD length, const GLYPHPOS* positions, DWORD glyphs, bool flag) = 0;
  virtual bool endText() = 0;
  virtual bool setFont(const std::u16string& face, float size, bool flag) = 0;
  virtual bool setTextMatrix(const float matrix[6], LONG x, LONG y) = 0;
  virtual bool setVerticalText(bool vertical) = 0;
  virtual bool setCharShear(float x, float y) = 0;
  virtual bool setCharBold(float bold) = 0;
  virtual bool beginFontHeader(const std::u16string& name) = 0;
  virtual bool readFontHeader(std::vector<BYTE> bytes) = 0;
  virtual bool endFontHeader() = 0;
  virtual bool beginChar(const std::u16string& name) = 0;
  virtual bool readChar(WORD code, std::vector<BYTE> bytes) = 0;
  virtual bool endChar() = 0;
};

namespace GRDDI {

class SerializedConnector : public GraphicsCoreConnector {
 public:
  SerializedConnector(HMODULE module, CriticalSection* lock, std::shared_ptr<Printer> printer, DeviceSettingIF* setting,
                      JobCoreFactory factory);
  // Releases a job core still held (a document deleted without EndDoc).
  ~SerializedConnector() override;

  bool beginJob() override;
  bool beginDocument() override;
  bool beginPage(DWORD page) override;
  bool endPage() override;
  bool endDocument() override;
  bool endJob() override;
  bool rebindDevice(DeviceSettingIF* setting) override;
  bool releaseJob() override;
  bool setDefaultClip() override;
  bool setClipPath() override;
  bool setPalette(SURFOBJ* surface, XLATEOBJ* xlate, bool gray) override;
  bool setPaletteBytes(ULONG format, DWORD count, const BYTE* bytes) override;
  bool beginImage(SURFOBJ* surface, const RECTL& destination, bool gray) override;
  bool writeImageData(SURFOBJ* surface, const RECTL& destination) override;
  bool endImage() override;
  bool beginPattern(SIZEL size, ULONG format, const std::string& name) override;
  bool writePatternData(DWORD rows, DWORD count, const BYTE* bytes) override;
  bool endPattern() override;
  bool selectPattern(SIZEL size, const std::string& name, bool hatch) override;
  bool setROP(DWORD rop) override;
  bool addRectanglePath(const RECTL& rect) override;
  bool setLineAndBezierPath(SURFOBJ* surface, PATHOBJ* path, const POINTL* offset, bool* drawn) override;
  bool paintPath() override;
  bool setPenColor(DWORD color) override;
  bool setNullPen() override;
  bool setBrushColor(DWORD color) override;
  bool setNullBrush() override;
  bool setLineWidth(XFORMOBJ* xform, const LINEATTRS* attributes) override;
  bool setLineJoin(const LINEATTRS* attributes) override;
  bool setMiterLimit(const LINEATTRS* attributes) override;
  bool setLineCap(const LINEATTRS* attributes) override;
  // The four records go to the job core together (JobCoreIF::receiveRecords).
  bool setLineAttributes(XFORMOBJ* xform, const LINEATTRS* attributes) override;
  // The records go to the job core together, as the line attributes do.
  bool setPaintStates(const PaintStates& states) override;
  bool setFillMode(FLONG mode) override;
  bool setClipMode(FLONG mode) override;
  bool beginText() override;
  bool drawText(const WCHAR* text, DWORD length, const GLYPHPOS* positions, DWORD glyphs, bool flag) override;
  bool endText() override;
  bool setFont(const std::u16string& face, float size, bool flag) override;
  bool setTextMatrix(const float matrix[6], LONG x, LONG y) override;
  bool setVerticalText(bool vertical) override;
  bool setCharShear(float x, float y) override;
  bool setCharBold(float bold) override;
  bool beginFontHeader(const std::u16string& name) override;
  bool readFontHeader(std::vector<BYTE> bytes) override;
  bool endFontHeader() override;
  bool beginChar(const std::u16string& name) override;
  bool readChar(WORD code, std::vector<BYTE> bytes) override;
  bool endChar() override;

  JobCoreIF* jobCore() const { return core_.get(); }

 private:
  bool deliver(const std::vector<BYTE>& block);
  bool outer(BYTE code, const std::string& text);
  bool inner(const std::vector<BYTE>& record);
  // A drawing-records block begun in the connector's own buffer: the outer
  // header, then the inner record the writer builds.
  records::InnerWriter record(WORD code);
  // Completes the block's length and hands it to the job core.
  bool send(records::InnerWriter& writer);
  // A block of one record of `values` (at most two) 32-bit values, made on
  // the stack.
  bool small(WORD code, DWORD values, DWORD first = 0, DWORD second = 0);
  bool simple(WORD code);
  bool u32Record(WORD code, DWORD value);
  bool f32Record(WORD code, float value);
  // One image-data record: rows from first on, packed when raster asks and
  // the record is written.
  bool imageRows(DWORD first, DWORD rows, const BYTE* bits, DWORD count, bool pack);

  HMODULE module_;
  CriticalSection* lock_;
  std::shared_ptr<Printer> printer_;
  DeviceSettingIF* setting_;
  PluginIF* plugins_ = nullptr;
  std::unique_ptr<JobCoreIF> core_;
  JobCoreFactory factory_;
  // The block every record is built in, kept between calls so that its
  // room is made once.
  std::vector<BYTE> block_;
  // A path's block, written into room that is kept and only grows (so no
  // byte is cleared before it is written); every byte is written.
  struct PathBlock {
    std::vector<BYTE> bytes;
    size_t used = 0;
    // The next n bytes.
    BYTE* take(size_t n);
    // A record's header, written, then room for its fields.
    BYTE* record(WORD code, size_t fields);
  };
  PathBlock path_;
};

}  // namespace GRDDI

// Empty when the connector cannot be made. Without a factory no job
// starts.
std::shared_ptr<GraphicsCoreConnector> createGraphicsCoreConnector(HMODULE module, CriticalSection* lock,
                                                                   std::shared_ptr<Printer> printer,
                                                                   DeviceSettingIF* setting,
                                                                   JobCoreFactory factory = {});
