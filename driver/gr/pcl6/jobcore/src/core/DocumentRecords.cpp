// The fixed records a document and its pages are laid out from.
#include "JobCore.h"
#include "LogicalPage.h"
#include "PrintMode.h"
#include "PrintModeRecords.h"

// Turns print-mode records into the values a document is laid out with: page and sheet geometry,
// the grid of pages per sheet, and the kind of page output. StartDoc uses the grid and the output
// kind, StartPage the geometry. PageGeometryReader keeps the last geometry and reads the records
// again only when the print mode, its revision or the paper sizes have changed. Full page sizes
// are worked out here by adding the offset on both sides: a printable width of 4800 with a left
// offset of 100 gives 5000.
void FillLogicalPage(const PaperInfoRecord& r, DWORD pageNumber, CLogicalPage& page) {
  page.paperName = r.paperName;
  page.leftOffset = r.leftOffset;
  page.topOffset = r.topOffset;
  page.printableWidth = r.printableWidth;
  page.printableHeight = r.printableHeight;
  page.fullWidth = r.printableWidth + 2 * r.leftOffset;
  // The margins above and below the printable area are the top offset's.
  page.fullHeight = r.printableHeight + 2 * r.topOffset;
  page.paperWidth = r.tableWidth;
  page.paperHeight = r.tableHeight;
  page.orientation = r.orientation == u"portrait" ? 1 : 2;
  page.unitCode = 1;
  page.xResolution = r.xResolution;
  page.yResolution = r.yResolution;
  page.pageNumber = static_cast<int32_t>(pageNumber);
  page.blank = 0;
  page.wholeExtent = 0;
  page.zeroOffset = 0;
}

bool FormNupParam(const PMS::PrintMode& printMode, NupParam& out) {
  PrintModeRecords records;
  PosterRecord poster;
  bool posterOn = records.getVariable(&printMode, nullptr, "Poster", poster) && poster.enabled == 1;
  NupRecord nup;
  // Needed for a poster too: the order and directions below come from this record in both modes.
  if (!records.getVariable(&printMode, nullptr, "Nup", nup)) return false;
  NupParam param;
  NupGrid grid;
  if (posterOn) {
    param.mode = 2;
    grid = posterGrid(poster.tileCount);
    param.overlap = poster.stickingTab;
  } else {
    param.mode = 1;
    // Rows and columns count only when both are set; 2 rows and 0 columns fall back to the grid
    // for pagesPerSheet.
    grid = nup.rows && nup.columns ? NupGrid{nup.rows, nup.columns} : pagesPerSheetGrid(nup.pagesPerSheet);
    param.overlap = 0;
  }
  param.rows = grid.rows;
  param.columns = grid.columns;
  param.order = nup.order == 49 ? 1 : 2;
  param.columnDirection = nup.horizontal == 64 ? 1 : 2;
  param.rowDirection = nup.vertical == 80 ? 1 : 2;
  // Written only on success, so a caller's value survives a failed read.
  out = param;
  return true;
}

bool ReadPageGeometry(const PMS::PrintMode& printMode, const PaperSizes* sizes, DWORD pagesEnded, CLogicalPage& logical,
                      CLogicalPage& sheet) {
  PrintModeRecords records;
  PaperInfoRecord source;
  if (!records.getVariable(&printMode, sizes, "SrcPaperInfo", source)) return false;
  FillLogicalPage(source, pagesEnded, logical);
  ChapterRecord chapter;
  std::u16string chapterMode;
  // The chapter record is optional and its absence leaves the mode empty; both paper records are
  // required.
  if (records.getVariable(&printMode, nullptr, "Chapter", chapter)) chapterMode = chapter.printMode;
  logical.chapterMode = chapterMode;
  PaperInfoRecord destination;
  if (!records.getVariable(&printMode, sizes, "DestPaperInfo", destination)) return false;
  FillLogicalPage(destination, pagesEnded, sheet);
  sheet.chapterMode = chapterMode;
  return true;
}

bool PageGeometryReader::read(const PMS::PrintMode& printMode, const PaperSizes* sizes, uint64_t sizesGeneration,
                              DWORD pagesEnded, CLogicalPage& logical, CLogicalPage& sheet) {
  if (!kept_ || printMode_ != &printMode || revision_ != printMode.revision() || sizesGeneration_ != sizesGeneration) {
    // Cleared first, because a read that fails halfway may already have overwritten logical_; the
    // next call must then read again.
    kept_ = false;
    if (!ReadPageGeometry(printMode, sizes, pagesEnded, logical_, sheet_)) return false;
    kept_ = true;
    printMode_ = &printMode;
    revision_ = printMode.revision();
    sizesGeneration_ = sizesGeneration;
  }
  logical = logical_;
  sheet = sheet_;
  // The page number is not part of what is kept: geometry read at 0 ended pages serves the page
  // after 5 ended ones, with the number set to 5 here.
  logical.pageNumber = sheet.pageNumber = static_cast<int32_t>(pagesEnded);
  return true;
}

DocumentOutput ChooseDocumentOutput(const PMS::PrintMode& printMode) {
  PrintModeRecords records;
  DocumentOutput out;
  PosterRecord poster;
  // An enabled poster is decided first, so it wins over centre-stitched binding. With neither, the
  // default kind stays, for which PageOutputFactory makes a DirectPageOutput.
  if (records.getVariable(&printMode, nullptr, "Poster", poster) && poster.enabled == 1) {
    out.kind = DocumentOutput::Repeat;
    out.repeatCount = poster.tileCount;
    return out;
  }
  BookBindingRecord binding;
  if (records.getVariable(&printMode, nullptr, "BookBinding", binding) &&
      binding.kind == BookBindingRecord::kCentreStitched)
    out.kind = DocumentOutput::Booklet;
  return out;
}
