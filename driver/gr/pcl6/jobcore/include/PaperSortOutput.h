// The reverse-order page store: a drawing-command target that keeps every
// sheet's commands as drawing records in a temporary page file (font
// downloads in a font file of their own) and at the end of the job plays the
// sheets onto the drawing target it derives from, last sheet first, with all
// font records in front of the first sheet played. A duplex job with an odd
// sheet count gets a blank sheet first. Only one sheet's records are in
// memory at a time, and only a piece of them.
#pragma once

#include <cstdint>
#include <vector>

#include "CgmCommandTarget.h"
#include "LogicalPage.h"
#include "PageStoreFile.h"

class PaperSortOutput : public CgmCommandTarget {
 public:
  PaperSortOutput(const PrintJobRecord* job, PMS::PrintMode* printMode, PluginIF* folder, XLStreamRef stream);
  // Closes and removes both temporary files (also for a job that never ended).
  ~PaperSortOutput() override;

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
  // Stored as its record, as every drawing is.
  bool DrawText(const records::TextRun& run) override { return DrawCommand::DrawText(run); }
  bool DrawImageRows(const records::ImageRows& rows) override { return DrawCommand::DrawImageRows(rows); }
  bool notifyEndPage(int32_t kind, const CLogicalPage& page) override;

  const PageStoreFile& pageFile() const { return pageFile_; }
  const PageStoreFile& fontFile() const { return fontFile_; }
  size_t storedPages() const { return pages_.size(); }

 private:
  struct StoredPage {
    CLogicalPage sheet;
    uint64_t offset = 0;  // first byte in the page file
    uint64_t size = 0;
  };
  bool write(const std::vector<uint8_t>& record);
  bool play();
  bool playBytes(PageStoreFile& file, uint64_t offset, uint64_t size);
  void clear();

  std::vector<StoredPage> pages_;
  bool storing_ = false;
  StoredPage current_;
  PageStoreFile pageFile_{"sortpaper"};
  PageStoreFile fontFile_{"sortfontpaper"};
  uint64_t fontBytes_ = 0;  // font records not yet played
};
