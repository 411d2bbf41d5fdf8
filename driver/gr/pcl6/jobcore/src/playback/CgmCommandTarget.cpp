/*
 * Plays drawing records into a CGM drawing context for one print job. DrawFunction walks a buffer
 * of records, finds a routine by record code, and play runs it on a Fields reader that checks each
 * read against the record's end; DrawText and DrawImageRows reach the same drawing calls without a
 * record. The first StartPage opens the job, creating the context and the plug-in host, and EndJob
 * closes both. Drawing results generally pass through result, which notices when a call has
 * destroyed the context. The vectors for points, codes, positions and unpacked rows are reused
 * between records, so their contents serve one call at a time.
 */
#include "CgmCommandTarget.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "DrawingRecords.h"
#include "LogicalPage.h"
#include "RowPacking.h"
#include "PrintMode.h"
#include "../layout/LayoutError.h"

using layout::check;
using layout::fail;

// The fields of one record after its header, read in order; reads beyond the
// record fail the record.
struct CgmCommandTarget::Fields {
  // Points into the caller's buffer and owns nothing. p and left move together, so left is the
  // number of bytes that may still be read at p.
  const uint8_t* p;
  uint32_t left;
  // Once false it stays false and later reads fail too. A routine can therefore read its fields in
  // a row and test ok once before it draws.
  bool ok = true;

  // Takes all n bytes or none. On failure the output is zeroed, so the readers built on it return
  // 0 instead of uninitialized bytes.
  bool take(void* out, uint32_t n) {
    if (!ok || n > left) {
      ok = false;
      std::memset(out, 0, n);
      return false;
    }
    std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  uint8_t u8() {
    uint8_t v = 0;
    take(&v, 1);
    return v;
  }
  uint16_t u16() {
    uint8_t b[2];
    take(b, 2);
    // Put together byte by byte, low byte first, so neither alignment nor the host's byte order
    // matters: 34 12 gives 0x1234.
    return uint16_t(b[0] | (b[1] << 8));
  }
  uint32_t u32() {
    uint8_t b[4];
    take(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  }
  int32_t i32() { return int32_t(u32()); }
  float f32() {
    uint32_t v = u32();
    float f;
    // Copies the bits rather than converting the number: the bytes 00 00 80 3F form 0x3F800000,
    // which is 1.0.
    std::memcpy(&f, &v, 4);
    return f;
  }
  void skip(uint32_t n) {
    if (!ok || n > left) {
      ok = false;
      return;
    }
    p += n;
    left -= n;
  }
  // n bytes in place (null when they are not all there).
  const uint8_t* bytes(uint32_t n) {
    // The pointer leads into the record and is good only as long as the caller's buffer. With n =
    // 0 it succeeds and does not advance.
    if (!ok || n > left) {
      ok = false;
      return nullptr;
    }
    const uint8_t* at = p;
    p += n;
    left -= n;
    return at;
  }
  // UTF-16 text up to its two-byte terminator (or the record's end).
  std::u16string wide() {
    std::u16string s;
    // A missing terminator is not a failure. A single odd byte at the end stays unread.
    while (ok && left >= 2) {
      char16_t c = char16_t(p[0] | (p[1] << 8));
      p += 2;
      left -= 2;
      if (c == 0) return s;
      s.push_back(c);
    }
    return s;
  }
  // The one-byte counterpart of wide, with the same handling of a missing terminator.
  std::string narrow() {
    std::string s;
    while (ok && left >= 1) {
      char c = char(*p++);
      --left;
      if (c == 0) return s;
      s.push_back(c);
    }
    return s;
  }
};

namespace {

// Equal within one double epsilon of the smaller magnitude (exactly, for 0).
bool near(double a, double b) {
  // For the float arguments used here this amounts to equality: the float next to 1 is about 6e-8
  // away, while the tolerance at 1 is about 2.2e-16.
  return std::fabs(a - b) <= std::min(std::fabs(a), std::fabs(b)) * std::numeric_limits<double>::epsilon();
}

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

// Opens nothing yet: the job starts with the first StartPage. job, printMode and folder are kept
// as plain pointers and are not freed here, so they must stay valid while the target uses them.
CgmCommandTarget::CgmCommandTarget(const PrintJobRecord* job, PMS::PrintMode* printMode, PluginIF* folder,
                                   XLStreamRef stream)
    : job_(job), printMode_(printMode), folder_(folder), stream_(std::move(stream)) {
  // Called by startJob, so a host exists only while a job is being opened or is open.
  hostFactory_ = [] { return std::unique_ptr<PluginHostBase>(new PluginHost()); };
  // A new record type needs its code and routine here; without an entry DrawFunction refuses the
  // record and stops.
  table_ = {
      {records::SetFont, &CgmCommandTarget::playSetFont},
      {records::BeginText, &CgmCommandTarget::playBeginText},
      {records::EndText, &CgmCommandTarget::playEndText},
      {records::BeginFontHeader, &CgmCommandTarget::playBeginFontHeader},
      {records::EndFontHeader, &CgmCommandTarget::playEndFontHeader},
      {records::ReadFontHeader, &CgmCommandTarget::playReadFontHeader},
      {records::BeginChar, &CgmCommandTarget::playBeginChar},
      {records::ReadChar, &CgmCommandTarget::playReadChar},
      {records::EndChar, &CgmCommandTarget::playEndChar},
      {records::SetPageOrigin, &CgmCommandTarget::playSetPageOrigin},
      {records::SetPageRotate, &CgmCommandTarget::playSetPageRotate},
      {records::SetPageScale, &CgmCommandTarget::playSetPageScale},
      {records::SetDefaultCTM, &CgmCommandTarget::playSetDefaultCTM},
      {records::DefineCoordinateSystem, &CgmCommandTarget::playDefineCoordinateSystem},
      {records::SetROP, &CgmCommandTarget::playSetROP},
      {records::SetFillMode, &CgmCommandTarget::playSetFillMode},
      {records::SetLineCap, &CgmCommandTarget::playSetLineCap},
      {records::SetLineJoin, &CgmCommandTarget::playSetLineJoin},
      {records::SetMiterLimit, &CgmCommandTarget::playSetMiterLimit},
      {records::SetLineWidth, &CgmCommandTarget::playSetLineWidth},
      {records::SetClipMode, &CgmCommandTarget::playSetClipMode},
      {records::SetClipPath, &CgmCommandTarget::playSetClipPath},
      {records::SetDefaultClipPath, &CgmCommandTarget::playSetDefaultClipPath},
      {records::SetPalette, &CgmCommandTarget::playSetPalette},
      {records::SetTextMatrix, &CgmCommandTarget::playSetTextMatrix},
      {records::SetCharShear, &CgmCommandTarget::playSetCharShear},
      {records::SetCharBold, &CgmCommandTarget::playSetCharBold},
      {records::SetVerticalText, &CgmCommandTarget::playSetVerticalText},
      {records::SetNullBrush, &CgmCommandTarget::playSetNullBrush},
      {records::SetBrushColor, &CgmCommandTarget::playSetBrushColor},
      {records::SetPatternBrush, &CgmCommandTarget::playSetPatternBrush},
      {records::SetNullPen, &CgmCommandTarget::playSetNullPen},
      {records::SetPenColor, &CgmCommandTarget::playSetPenColor},
      {records::NewPath, &CgmCommandTarget::playNewPath},
      {records::CloseSubpath, &CgmCommandTarget::playCloseSubpath},
      {records::PaintPath, &CgmCommandTarget::playPaintPath},
      {records::RectanglePath, &CgmCommandTarget::playRectanglePath},
      {records::LinePath, &CgmCommandTarget::playLinePath},
      {records::BezierPath, &CgmCommandTarget::playBezierPath},
      {records::BeginImage, &CgmCommandTarget::playBeginImage},
      {records::ImageData, &CgmCommandTarget::playImageData},
      {records::EndImage, &CgmCommandTarget::playEndImage},
      {records::BeginPattern, &CgmCommandTarget::playBeginPattern},
      {records::PatternData, &CgmCommandTarget::playPatternData},
      {records::EndPattern, &CgmCommandTarget::playEndPattern},
      {records::Text, &CgmCommandTarget::playText},
      {records::PluginPageEvent, &CgmCommandTarget::playPluginPageEvent},
  };
  // Copies the table into an array indexed by record code, which saves a search per record. The
  // bounds test keeps a code too large for the array from being written past its end.
  for (const auto& [code, routine] : table_)
    if (code < byCode_.size()) byCode_[code] = routine;
}

CgmCommandTarget::~CgmCommandTarget() {
  // A job that was never ended still frees its drawing context and host.
  if (host_) host_->endJob(folder_);
  // The host goes first because it was begun with this context. After EndJob both members are
  // empty, so nothing is ended twice.
  if (handle_) CGM_EndJob(handle_);
}

// A drawing call can destroy the context while handle_ still refers to it. The handle is dropped
// here so that later calls do not use it, and a job that had fully started is marked broken. The
// return value reflects the status alone; routines whose calls report success as 0 pass 1 just to
// have the context checked.
bool CgmCommandTarget::result(int32_t status) {
  if (!CGM_Context(handle_)) {
    handle_.reset();
    if (started_) broken_ = true;
  }
  return status != 0;
}

// Does nothing when a job is already open, so StartPage can call it for each page.
bool CgmCommandTarget::startJob() {
  if (handle_) return true;
  // A job whose drawing context a failure destroyed starts no second one:
  // its session would begin in the middle of the stream already written.
  if (broken_) return false;
  try {
    // A failed check throws, and the handler below undoes whatever had been opened by then.
    check(CGM_BeginJob(handle_, job_, stream_, printMode_) == 1 && handle_, "CGM_BeginJob failed");
    host_ = hostFactory_ ? hostFactory_() : nullptr;
    check(host_ != nullptr, "Bad Allocation : PluginHost.");
    check(host_->beginJob(handle_, printMode_, stream_, folder_), "PluginHost::beginJob failed");
    // Set last, when context and host both exist. A failure before this point leaves broken_
    // false, so a later StartPage may try again.
    started_ = true;
    return true;
  } catch (const std::exception&) {
    // The host is released before the context it was given.
    host_.reset();
    if (handle_) CGM_EndJob(handle_);
    handle_.reset();
    return false;
  }
}

// The order is fixed: the job must be open before the page begins, and the page before its
// graphics are initialized. A failure at any step returns false, but a job that did open stays
// open until EndJob.
bool CgmCommandTarget::StartPage(const CLogicalPage& sheet) {
  if (trace_) trace_->push_back("StartPage");
  try {
    check(startJob(), "StartJob failed");
    PagePaperRecord paper;
    paper.paperName = sheet.paperName;
    // Any orientation other than 1 is passed on as 2.
    paper.orientation = sheet.orientation == 1 ? 1 : 2;
    // Limits the size to 16 bits before the cast, which would otherwise wrap: 70000 becomes 65535,
    // not 4464, and a negative width becomes 0.
    paper.customWidth = uint16_t(std::clamp(sheet.paperWidth, 0, 0xFFFF));
    paper.customLength = uint16_t(std::clamp(sheet.paperHeight, 0, 0xFFFF));
    CgmPageDefinition page;
    // Extent and offset are chosen separately: a sheet may use its full size and still keep its
    // margins as offset, or the reverse.
    page.width = sheet.wholeExtent ? sheet.fullWidth : sheet.printableWidth;
    page.height = sheet.wholeExtent ? sheet.fullHeight : sheet.printableHeight;
    page.xOffset = sheet.zeroOffset ? 0 : sheet.leftOffset;
    page.yOffset = sheet.zeroOffset ? 0 : sheet.topOffset;
    page.unit = 0;
    page.origin = 0;
    page.xResolution = sheet.xResolution;
    page.yResolution = sheet.yResolution;
    check(result(CGM_BeginPage(handle_, &page, &paper)), "CGM_BeginPage failed");
    check(result(CGM_InitGraphics(handle_)), "CGM_InitGraphics failed");
    // result can report a good status and still have dropped the handle, so the handle is tested
    // on its own before the page counts as started.
    check(handle_ != nullptr, "CGM_SetResolution failed");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Ends the page but not the job; the next StartPage goes on with the same context and stream.
bool CgmCommandTarget::EndPage() {
  if (trace_) trace_->push_back("EndPage");
  return result(CGM_EndPage(handle_));
}
bool CgmCommandTarget::ResetPage() { return result(CGM_SetDefaultCTM(handle_)); }
bool CgmCommandTarget::SetDefaultClipPath() { return result(CGM_SetDefaultClipPath(handle_)); }

bool CgmCommandTarget::SetPageOffset(float x, float y) {
  // A zero offset needs no call. If either value differs, both are passed.
  if (near(x, 0) && near(y, 0)) return true;
  return result(CGM_SetPageOrigin(handle_, x, y));
}

bool CgmCommandTarget::SetPageScale(float x, float y) {
  // The neutral scale is 1, not 0: (1, 1) makes no call, while (1, 0.5) passes both factors.
  if (near(x, 1) && near(y, 1)) return true;
  return result(CGM_SetPageScale(handle_, x, y));
}

bool CgmCommandTarget::SetPageRotate(int32_t degrees) {
  if (degrees == 0) return true;
  return result(CGM_SetPageRotate(handle_, degrees));
}

bool CgmCommandTarget::SetCoordinateSystem(int32_t unit, int32_t xResolution, int32_t yResolution) {
  // The layout counts units from 1 to 3 and the CGM call from 0 to 2, so unit 1 is passed as 0.
  // Anything outside that range is refused before the subtraction.
  if (unit < 1 || unit > 3) return false;  // "Undefined Mesure Unit"
  CgmCoordinateSystem system;
  system.unit = unit - 1;
  system.origin = 0;
  system.xUnits = xResolution;
  system.yUnits = yResolution;
  return result(CGM_DefineCoordinateSystem(handle_, system));
}

// Returns false when no context is left, as after a broken job or when no page was started. It
// clears the state in either case, including broken_, so the target can begin a new job.
bool CgmCommandTarget::EndJob() {
  bool ok = true;
  if (host_) host_->endJob(folder_);
  if (!handle_ || CGM_EndJob(handle_) != 1) ok = false;  // "CGM_EndJob failed"
  handle_.reset();
  host_.reset();
  started_ = broken_ = false;
  return ok;
}

// Tells the plug-ins that a page is done: kind 1 sends event 3, any other kind event 5. Without an
// open job there is no one to tell, which counts as success.
bool CgmCommandTarget::notifyEndPage(int32_t kind, const CLogicalPage& page) {
  if (kind == 0 && page.blank) return true;  // a blank booklet page gets no watermark
  if (!handle_ || !host_) return true;
  if (kind == 1)
    return host_->sendPageEvent3(page.pageNumber + 1, page.printableHeight, page.printableWidth, page.xResolution,
                                 page.yResolution, folder_);
  return host_->sendPageEvent5(page.pageNumber + 1, page.printableHeight, page.printableWidth, page.xResolution,
                               page.yResolution, folder_);
}

bool CgmCommandTarget::SetOutputStream(const XLStreamRef& stream, PluginIF* folder) {
  // A null stream means no change: the current stream and folder both stay.
  if (!stream) return true;
  stream_ = stream;
  folder_ = folder;
  // An open job must be switched in both places, because host and context were each given the
  // stream at the start.
  if (host_) host_->setOutputStream(stream);
  if (handle_) return result(CGM_SetOutputStream(handle_, stream));
  return true;  // kept for the job start
}

// Asks the print mode at each call instead of keeping the answer. Without a print mode the answer
// is no.
bool CgmCommandTarget::IsRasterMode() {
  std::u16string mode;
  return printMode_ && printMode_->getVariable(u"graphicsmode", mode) && mode == u"raster";
}

// Plays records in order until the end or the first failure; those before a failing record have
// already been drawn. Each has an 8-byte header with the code in bytes 0 and 1 and the total
// length in bytes 4 to 7, so a length of 20 means 12 bytes of fields.
bool CgmCommandTarget::DrawFunction(const uint8_t* records, uint32_t size) {
  if (!records && size) return false;
  for (uint32_t pos = 0; pos < size;) {
    const uint8_t* record = records + pos;
    const uint32_t left = size - pos;
    const uint32_t length = left >= 8 ? le32(record + 4) : 0;
    // The length includes the header, so less than 8 is invalid; a length of 0 would also keep the
    // loop on the same record forever. The second test keeps a record from reaching beyond the
    // buffer.
    if (length < 8 || length > left) return false;  // "Unknown Draw Command"
    const uint16_t code = uint16_t(record[0] | (record[1] << 8));
    const Routine routine = code < byCode_.size() ? byCode_[code] : nullptr;
    if (!routine) return false;
    if (trace_) traceRecord(code, record, length);
    if (!play(routine, record, length)) return false;  // "DrawFunction failed"
    // Counts records that were played successfully; DrawText and DrawImageRows add to the same
    // count.
    ++played_;
    pos += length;
  }
  return true;
}

void CgmCommandTarget::traceRecord(uint16_t code, const uint8_t* record, uint32_t length) {
  trace_->push_back("record " + std::to_string(code) +
                    (length >= 12 ? ":" + std::to_string(le32(record + 8)) : std::string()));
}

bool CgmCommandTarget::play(Routine routine, const uint8_t* record, uint32_t length) {
  // DrawFunction has made sure that length is at least 8, so the subtraction cannot wrap.
  Fields fields{record + 8, length - 8};
  try {
    return (this->*routine)(fields);
  } catch (const std::exception&) {
    // Turns exceptions, such as a failed allocation for a text or point list, into an ordinary
    // failure of the record.
    return false;
  }
}

// ---------------------------------------------------------------------------
// The command table's routines.

bool CgmCommandTarget::playSetFont(Fields& f) {
  // Variables declared in one statement are initialized from left to right, so the fields are read
  // in record order. Reading them inside the call's argument list would leave that order open.
  float a = f.f32(), b = f.f32();
  int32_t flag = f.i32();
  std::u16string face = f.wide();
  // ok is tested first, so a record that is too short makes no drawing call. The other routines
  // follow the same pattern.
  return f.ok && result(CGM_SetFont(handle_, face.c_str(), a, b, flag));
}
bool CgmCommandTarget::playBeginText(Fields&) { return result(CGM_BeginText(handle_)); }
bool CgmCommandTarget::playEndText(Fields&) { return result(CGM_EndText(handle_)); }

bool CgmCommandTarget::playBeginFontHeader(Fields& f) {
  f.skip(4);
  std::u16string name = f.wide();
  // The font and character download calls report success as 0, unlike the calls whose status goes
  // straight to result.
  return f.ok && CGM_BeginFontHeader(handle_, name.c_str()) == 0 && result(1);
}
bool CgmCommandTarget::playEndFontHeader(Fields&) {
  // The call's outcome is not part of the answer here, so a missing context has to be caught
  // beforehand.
  if (!handle_) return false;
  CGM_EndFontHeader(handle_);
  result(1);
  return true;
}
bool CgmCommandTarget::playReadFontHeader(Fields& f) {
  uint32_t n = f.u32();
  // The font data is passed from where it lies in the record; bytes has checked n against what is
  // left.
  const uint8_t* bytes = f.bytes(n);
  return f.ok && CGM_ReadFontHeader(handle_, bytes, n) == 0 && result(1);
}
bool CgmCommandTarget::playBeginChar(Fields& f) {
  std::u16string name = f.wide();
  return f.ok && CGM_BeginChar(handle_, name.c_str()) == 0 && result(1);
}
bool CgmCommandTarget::playReadChar(Fields& f) {
  uint16_t ch = f.u16();
  f.skip(2);
  uint32_t n = f.u32();
  const uint8_t* bytes = f.bytes(n);
  if (!f.ok) return false;
  // The status is kept while result(1) checks the context, so the check also runs when the call
  // has failed.
  int32_t status = CGM_ReadChar(handle_, ch, bytes, n);
  result(1);
  return status == 0;
}
bool CgmCommandTarget::playEndChar(Fields&) {
  if (!handle_) return false;
  CGM_EndChar(handle_);
  result(1);
  return true;
}

bool CgmCommandTarget::playSetPageOrigin(Fields& f) {
  float x = f.f32(), y = f.f32();
  // Passes on even a zero offset. The shortcut for neutral values belongs to SetPageOffset, not to
  // recorded commands.
  return f.ok && result(CGM_SetPageOrigin(handle_, x, y));
}
bool CgmCommandTarget::playSetPageRotate(Fields& f) {
  int32_t angle = f.i32();
  return f.ok && result(CGM_SetPageRotate(handle_, angle));
}
bool CgmCommandTarget::playSetPageScale(Fields& f) {
  float x = f.f32(), y = f.f32();
  return f.ok && result(CGM_SetPageScale(handle_, x, y));
}
bool CgmCommandTarget::playSetDefaultCTM(Fields&) { return result(CGM_SetDefaultCTM(handle_)); }
bool CgmCommandTarget::playDefineCoordinateSystem(Fields& f) {
  CgmCoordinateSystem s;
  s.unit = f.i32();
  s.origin = f.i32();
  // The unit goes through as recorded, without the shift from 1-based units that
  // SetCoordinateSystem makes.
  s.xUnits = f.i32();
  s.yUnits = f.i32();
  return f.ok && result(CGM_DefineCoordinateSystem(handle_, s));
}

bool CgmCommandTarget::playSetROP(Fields& f) {
  int32_t v = f.i32();
  return f.ok && result(CGM_SetRop(handle_, v));
}
bool CgmCommandTarget::playSetFillMode(Fields& f) {
  int32_t v = f.i32();
  return f.ok && result(CGM_SetFillMode(handle_, v));
}
bool CgmCommandTarget::playSetLineCap(Fields& f) {
  int32_t v = f.i32();
  return f.ok && result(CGM_SetLineCap(handle_, v));
}
bool CgmCommandTarget::playSetLineJoin(Fields& f) {
  int32_t v = f.i32();
  return f.ok && result(CGM_SetLineJoin(handle_, v));
}
bool CgmCommandTarget::playSetMiterLimit(Fields& f) {
  float v = f.f32();
  return f.ok && result(CGM_SetMiterLimit(handle_, v));
}
bool CgmCommandTarget::playSetLineWidth(Fields& f) {
  float v = f.f32();
  return f.ok && result(CGM_SetPenWidth(handle_, v));
}
bool CgmCommandTarget::playSetClipMode(Fields& f) {
  int32_t v = f.i32();
  return f.ok && result(CGM_SetClipMode(handle_, v));
}
bool CgmCommandTarget::playSetClipPath(Fields&) { return result(CGM_SetClipPath(handle_)); }
bool CgmCommandTarget::playSetDefaultClipPath(Fields&) { return result(CGM_SetDefaultClipPath(handle_)); }

bool CgmCommandTarget::playSetPalette(Fields& f) {
  int32_t mapping = f.i32();
  int32_t depth = f.i32();
  if (!f.ok) return false;
  // The record has no palette length: whatever follows the two numbers is the palette. With depth
  // 0 such bytes are ignored.
  uint32_t n = depth == 0 ? 0 : f.left;
  const uint8_t* palette = n ? f.bytes(n) : nullptr;
  // A record without palette bytes (the 8-bit gray picture of black and
  // white) sets its colour space without a palette.
  if (n == 0) depth = 0;
  return result(CGM_SetColorSpace(handle_, mapping, depth, palette, n));
}

bool CgmCommandTarget::playSetTextMatrix(Fields& f) {
  float m[6];
  // A record that ends early fills the rest with zeros, but the ok test keeps such a matrix from
  // being set.
  for (float& v : m) v = f.f32();
  return f.ok && result(CGM_SetTextMatrix(handle_, m));
}
bool CgmCommandTarget::playSetCharShear(Fields& f) {
  float x = f.f32(), y = f.f32();
  return f.ok && result(CGM_SetCharShear(handle_, x, y));
}
bool CgmCommandTarget::playSetCharBold(Fields& f) {
  float v = f.f32();
  return f.ok && result(CGM_SetCharBold(handle_, v));
}
bool CgmCommandTarget::playSetVerticalText(Fields& f) {
  int32_t v = f.i32();
  return f.ok && result(CGM_SetVerticalText(handle_, v));
}

bool CgmCommandTarget::playSetNullBrush(Fields&) { return result(CGM_SetNullBrush(handle_)); }
bool CgmCommandTarget::playSetBrushColor(Fields& f) {
  // A braced list is evaluated from left to right, so the three bytes keep their order in the
  // record.
  uint8_t c[3] = {f.u8(), f.u8(), f.u8()};
  return f.ok && result(CGM_SetBrushRGB(handle_, c));
}
bool CgmCommandTarget::playSetPatternBrush(Fields& f) {
  int32_t v0 = f.i32(), v1 = f.i32();
  float w = f.f32(), h = f.f32();
  // The name comes last because its length varies; the fields before it have fixed places.
  std::string name = f.narrow();
  return f.ok && result(CGM_SetBrushPattern(handle_, name.c_str(), v0, v1, w, h));
}
bool CgmCommandTarget::playSetNullPen(Fields&) { return result(CGM_SetNullPen(handle_)); }
bool CgmCommandTarget::playSetPenColor(Fields& f) {
  uint8_t c[3] = {f.u8(), f.u8(), f.u8()};
  return f.ok && result(CGM_SetPenRGB(handle_, c));
}

bool CgmCommandTarget::playNewPath(Fields&) { return result(CGM_NewPath(handle_)); }
bool CgmCommandTarget::playCloseSubpath(Fields&) { return result(CGM_CloseSubpath(handle_)); }
bool CgmCommandTarget::playPaintPath(Fields&) { return result(CGM_PaintPath(handle_)); }
bool CgmCommandTarget::playRectanglePath(Fields& f) {
  CgmRect r;
  r.x0 = f.f32();
  r.y0 = f.f32();
  r.x1 = f.f32();
  r.y1 = f.f32();
  int32_t winding = f.i32();
  return f.ok && result(CGM_SetRectanglePath(handle_, r, winding));
}

// Shared by line and Bezier records, which differ only in the final call. points_ may hold more
// points than this record has, so n, not the vector's size, gives the count.
bool CgmCommandTarget::playPoints(Fields& f, bool bezier) {
  int32_t flag = f.u8();
  f.skip(3);
  uint32_t n = f.u32();
  // Dividing what is left avoids an overflow in 8 * n: n = 0x20000001 would wrap to 8 in 32 bits
  // and pass a test made by multiplying.
  if (!f.ok || n > f.left / 8) return false;
  // The room only grows: the points are written over, not cleared first.
  if (points_.size() < n) points_.resize(n);
  // x then y of each point, 32-bit floats as the record carries them.
  static_assert(sizeof(CgmPointF) == 8, "a point is two 32-bit floats");
  // Copies the floats as they stand instead of through f32, which gives the same values on a
  // little-endian host.
  if (n && !f.take(points_.data(), 8 * n)) return false;
  return result(bezier ? CGM_SetBezierPath(handle_, flag, n, points_.data())
                       : CGM_SetLinePath(handle_, flag, n, points_.data()));
}
bool CgmCommandTarget::playLinePath(Fields& f) { return playPoints(f, false); }
bool CgmCommandTarget::playBezierPath(Fields& f) { return playPoints(f, true); }

bool CgmCommandTarget::playBeginImage(Fields& f) {
  int32_t mapping = f.i32();
  int32_t depth = f.i32();
  int32_t compression = f.i32();
  int32_t alignment = f.u8();
  f.skip(3);
  uint32_t width = f.u32();
  uint32_t height = f.u32();
  float x = f.f32(), y = f.f32(), w = f.f32(), h = f.f32();
  int32_t flag = f.u8();
  if (!f.ok) return false;
  // Kept for the rows that follow: playImageRows needs the width to work out how much they can
  // hold.
  imageWidth_ = width;
  IsmExtParam ext;
  ext.size = 72;
  ext.code = 118;
  ext.jpegQuality = 0;
  ext.version = 1;
  return result(CGM_BeginImage(handle_, mapping, depth, compression, alignment, int32_t(width), int32_t(height), x, y,
                               w, h, flag, &ext));
}

bool CgmCommandTarget::playImageData(Fields& f) {
  uint32_t first = f.u32();
  uint32_t rows = f.u32();
  uint32_t n = f.u32();
  const uint8_t* bytes = f.bytes(n);
  // first and rows count image rows, while n is the number of bytes, packed or not.
  return f.ok && playImageRows(first, rows, n, bytes, true);
}

// Unpacks rows when they may be packed and the print mode is raster, and hands them over unchanged
// otherwise. Recorded rows and DrawImageRows both end here.
bool CgmCommandTarget::playImageRows(uint32_t first, uint32_t rows, uint32_t n, const uint8_t* bytes,
                                     bool mayBePacked) {
  bool unpacked = false;
  if (mayBePacked && IsRasterMode() && n >= 4) {
    // The packed length is checked against what the rows can hold (at most
    // four bytes a pixel and a row's alignment) before anything is unpacked.
    const uint64_t limit = uint64_t(rows) * (uint64_t(imageWidth_) * 4 + 4);
    unpacked = records::unpackRows(bytes, n, limit, scratch_);
  }
  // Rows that need no unpacking are handed on where the record holds them
  // (the image chain only reads them).
  if (!unpacked) return result(CGM_TransferImage(handle_, first, rows, n, const_cast<uint8_t*>(bytes)));
  // The size passed is that of the unpacked rows in scratch_, not n, which counted the packed
  // bytes.
  return result(CGM_TransferImage(handle_, first, rows, uint32_t(scratch_.size()), scratch_.data()));
}

bool CgmCommandTarget::playEndImage(Fields&) { return result(CGM_EndImage(handle_)); }

bool CgmCommandTarget::playBeginPattern(Fields& f) {
  int32_t lifetime = f.i32();
  uint32_t width = f.u32();
  uint32_t height = f.u32();
  int32_t indexed = f.i32();
  int32_t depth = f.i32();
  uint8_t flag = f.u8();
  f.skip(3);
  // The name runs to its terminator and so has to come after the fixed fields and the three
  // skipped bytes.
  std::string name = f.narrow();
  return f.ok && result(CGM_BeginResource(handle_, name.c_str(), lifetime, width, height, indexed, depth, flag));
}

bool CgmCommandTarget::playPatternData(Fields& f) {
  int32_t first = f.i32();
  int32_t rows = f.i32();
  uint32_t n = f.u32();
  const uint8_t* bytes = f.bytes(n);
  // Empty pattern data fails the record, whereas playImageData has no such test.
  if (!f.ok || rows == 0 || n == 0) return false;
  return result(CGM_AddResourceData(handle_, first, rows, n, bytes));
}

bool CgmCommandTarget::playEndPattern(Fields&) { return result(CGM_EndResource(handle_)); }

bool CgmCommandTarget::playText(Fields& f) {
  uint32_t count = f.u32();
  uint32_t glyphs = f.u32();
  int32_t kind = f.i32();
  // Each code takes 2 bytes, so the count is checked against the record before the vector is
  // resized; a wrong count cannot cause a huge allocation.
  if (!f.ok || count > f.left / 2) return false;
  codes_.resize(count);
  for (auto& c : codes_) c = f.u16();
  // Tested after the codes have been read, since left has shrunk by then. With 20 bytes left and 4
  // codes, 12 remain, enough for one position of 8 bytes.
  if (glyphs > f.left / 8) return false;
  positions_.resize(glyphs);
  for (auto& p : positions_) {
    // Rounds to the nearest whole unit with halves away from zero: 2.5 becomes 3 and -2.5 becomes
    // -3.
    p.x = int32_t(std::lround(f.f32()));
    p.y = int32_t(std::lround(f.f32()));
  }
  return f.ok && playRun(glyphs, kind);
}

// Draws a text run directly, without a record. It fills the same vectors as playText and adds a
// trace line of the same form, so a trace reads alike for both ways.
bool CgmCommandTarget::DrawText(const records::TextRun& run) {
  if (trace_) trace_->push_back("record " + std::to_string(records::Text) + ":" + std::to_string(run.count));
  // A null pointer is allowed only with a count of zero.
  if ((run.count && !run.codes) || (run.glyphs && !run.positions)) return false;
  bool ok = false;
  try {
    codes_.assign(run.codes, run.codes + run.count);
    positions_.resize(run.glyphs);
    for (DWORD i = 0; i < run.glyphs; ++i)
      positions_[i] = {records::textCoordinate(run.positions[i].ptl.x),
                       records::textCoordinate(run.positions[i].ptl.y)};
    ok = playRun(run.glyphs, int32_t(run.kind));
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) ++played_;
  return ok;
}

// Direct counterpart of an image data record; it relies on the width kept by the last
// playBeginImage when rows have to be unpacked.
bool CgmCommandTarget::DrawImageRows(const records::ImageRows& rows) {
  if (trace_) trace_->push_back("record " + std::to_string(records::ImageData) + ":" + std::to_string(rows.first));
  if (rows.count && !rows.bits) return false;
  bool ok = false;
  try {
    // Rows flagged packWhenRecorded are taken as plain here, so no unpacking is tried on them.
    ok = playImageRows(rows.first, rows.rows, rows.count, rows.bits, !rows.packWhenRecorded);
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) ++played_;
  return ok;
}

// Expects codes_ and positions_ to be filled by the caller. Without glyph positions it passes null
// instead of a pointer to an empty vector.
bool CgmCommandTarget::playRun(uint32_t glyphs, int32_t kind) {
  XLTextOptions options;  // {8, 124}: text of the drawing records, not of a plug-in
  return result(CGM_Text(handle_, codes_.data(), uint32_t(codes_.size()), glyphs ? positions_.data() : nullptr, glyphs,
                         kind, &options));
}

bool CgmCommandTarget::playPluginPageEvent(Fields& f) {
  uint32_t flag = f.u32();
  // The number is passed on as recorded, without the 1 that notifyEndPage adds.
  int32_t page = f.i32();
  int32_t width = f.i32();
  int32_t height = f.i32();
  int32_t xRes = f.i32();
  int32_t yRes = f.i32();
  if (!f.ok) return false;
  // Without an open job the event is dropped and playback goes on.
  if (!handle_ || !host_) return true;
  // The record holds width before height, but the host takes height first.
  if (flag == 1) return host_->sendPageEvent3(page, height, width, xRes, yRes, folder_);
  return host_->sendPageEvent5(page, height, width, xRes, yRes, folder_);
}
