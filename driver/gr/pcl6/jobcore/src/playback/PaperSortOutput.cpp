/*
 * Holds a job's pages back and sends them out last page first. Between StartPage and EndPage, page
 * settings and drawing records go to a page file, with font data kept apart in a font file, and
 * each finished page is remembered by its offset and size. EndJob replays the stored ranges
 * through the base class, which does the real output. The files, the page list and the font byte
 * count belong together, so clear() resets them as one.
 */
#include "PaperSortOutput.h"

#include "DrawingRecords.h"
#include "PrintMode.h"
#include "PrintModeRecords.h"
#include "../layout/LayoutError.h"

using layout::check;

PaperSortOutput::PaperSortOutput(const PrintJobRecord* job, PMS::PrintMode* printMode, PluginIF* folder,
                                 XLStreamRef stream)
    : CgmCommandTarget(job, printMode, folder, std::move(stream)) {}

PaperSortOutput::~PaperSortOutput() { clear(); }

void PaperSortOutput::clear() {
  pages_.clear();
  storing_ = false;
  fontBytes_ = 0;
  pageFile_.remove();
  fontFile_.remove();
}

bool PaperSortOutput::StartPage(const CLogicalPage& sheet) {
  try {
    check(openPageAndFontFiles(pageFile_, fontFile_), "InitializeFaceAttr failed");
    current_ = StoredPage();
    current_.sheet = sheet;
    // Pages share one file, so this page begins where the stored bytes end now; its size grows
    // from zero as records arrive.
    current_.offset = pageFile_.size();
    storing_ = true;
    return true;
  } catch (const std::exception&) {
    // A failed start drops the pages stored earlier too, leaving play() nothing to send.
    clear();
    return false;
  }
}

bool PaperSortOutput::EndPage() {
  if (!storing_) return false;
  pages_.push_back(current_);
  storing_ = false;
  return true;
}

bool PaperSortOutput::write(const std::vector<uint8_t>& record) {
  if (!storing_ || !pageFile_.append(record.data(), record.size())) return false;  // "UTL_WriteFile failed"
  current_.size += record.size();
  return true;
}

bool PaperSortOutput::ResetPage() { return write(records::InnerWriter(records::SetDefaultCTM).bytes()); }

bool PaperSortOutput::SetDefaultClipPath() { return write(records::InnerWriter(records::SetDefaultClipPath).bytes()); }

bool PaperSortOutput::SetPageOffset(float x, float y) {
  records::InnerWriter w(records::SetPageOrigin);
  w.f32(x).f32(y);
  return write(w.bytes());
}

bool PaperSortOutput::SetPageScale(float x, float y) {
  records::InnerWriter w(records::SetPageScale);
  w.f32(x).f32(y);
  return write(w.bytes());
}

bool PaperSortOutput::SetPageRotate(int32_t degrees) {
  records::InnerWriter w(records::SetPageRotate);
  w.u32(uint32_t(degrees));
  return write(w.bytes());
}

bool PaperSortOutput::SetCoordinateSystem(int32_t unit, int32_t xResolution, int32_t yResolution) {
  if (unit < 1 || unit > 3) return false;  // "Undefined Mesure Unit"
  records::InnerWriter w(records::DefineCoordinateSystem);
  // Units 1 to 3 are stored as 0 to 2, so unit 3 is written as 2.
  w.u32(uint32_t(unit - 1)).u32(0).u32(uint32_t(xResolution)).u32(uint32_t(yResolution));
  return write(w.bytes());
}

bool PaperSortOutput::notifyEndPage(int32_t kind, const CLogicalPage& page) {
  // A blank page gets no event of kind 0, and skipping it counts as success; kind 1 is still
  // recorded for it.
  if (kind == 0 && page.blank) return true;
  records::InnerWriter w(records::PluginPageEvent);
  w.u32(kind == 1 ? 1 : 0)
      .u32(uint32_t(page.pageNumber + 1))
      .u32(uint32_t(page.printableWidth))
      .u32(uint32_t(page.printableHeight))
      .u32(uint32_t(page.xResolution))
      .u32(uint32_t(page.yResolution));
  return write(w.bytes());
}

bool PaperSortOutput::DrawFunction(const uint8_t* records, uint32_t size) {
  if (!storing_) return false;
  return storeSplitRecords(records, size, pageFile_, current_.size, fontFile_, fontBytes_);
}

bool PaperSortOutput::playBytes(PageStoreFile& file, uint64_t offset, uint64_t size) {
  return file.play(offset, size, [this](const uint8_t* bytes, uint32_t n) {
    // The qualified call reaches the base class's output; this class's own DrawFunction would
    // store the bytes again.
    return CgmCommandTarget::DrawFunction(bytes, n);  // "Draw failed"
  });
}

bool PaperSortOutput::play() {
  bool ok = true;
  try {
    check(!pages_.empty(), "vecPhisicalPage empty");
    BookBindingRecord binding;
    check(printMode() && PrintModeRecords().getVariable(printMode(), nullptr, "BookBinding", binding),
          "getVariable failed");
    if (binding.duplex == u"ON" && pages_.size() % 2 == 1) {
      // Duplex needs an even count. With three pages the output is blank, 3, 2, 1; the blank
      // borrows the first page's sheet and gets no records.
      CLogicalPage blank = pages_.front().sheet;
      check(CgmCommandTarget::StartPage(blank), "OutBlankPage failed");
      check(CgmCommandTarget::EndPage(), "OutBlankPage failed");
    }
    for (size_t i = pages_.size(); i-- > 0;) {
      const StoredPage& page = pages_[i];
      check(CgmCommandTarget::StartPage(page.sheet), "OutPage failed");
      // Fonts gathered from all the pages go out once, inside the first page replayed, because
      // reversed order may use a font before the page that brought it. Zeroing the count keeps
      // later pages from sending them again.
      if (fontBytes_ > 0) {
        check(playBytes(fontFile_, 0, fontBytes_), "OutPage failed");
        fontBytes_ = 0;
      }
      check(playBytes(pageFile_, page.offset, page.size), "OutPage failed");
      check(CgmCommandTarget::EndPage(), "OutPage failed");
    }
  } catch (const std::exception&) {
    ok = false;
  }
  clear();
  return ok;
}

// A job with no finished page makes play() fail, so the answer is false even when the job itself
// ends well. Without a handle there is nothing left to end, which counts as ended.
bool PaperSortOutput::EndJob() {
  const bool played = play();  // "Flush failed"
  // The drawing job is ended even after a failed play, so the stream closes
  // its session instead of stopping in the middle of a page.
  const bool ended = !handle() || CgmCommandTarget::EndJob();  // "disableUtility failed"
  return played && ended;
}
