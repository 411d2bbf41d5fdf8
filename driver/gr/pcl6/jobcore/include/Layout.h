// The layout of one sheet: the grid of cells the logical pages are placed in
// (N-up), or the tiles of a poster, and the page set-up each placement asks
// of the drawing-command target. Every operation answers false on failure.
#pragma once

#include <cstdint>
#include <vector>

#include "LayoutSettings.h"
#include "LogicalPage.h"
#include "PageCell.h"

class DrawCommand;
namespace records {
struct TextRun;
struct ImageRows;
}

class CLayout {
 public:
  explicit CLayout(LayoutSettingsRef settings);
  virtual ~CLayout() = default;
  CLayout(const CLayout&) = delete;
  CLayout& operator=(const CLayout&) = delete;

  // Builds the cells of the current sheet.
  virtual bool InitializeFaceAttr();
  // Zoom and fit of one page per sheet, from "reduceenlarge" and "zoomvalue".
  virtual bool GetZoom(float& zoomX, float& zoomY, bool& fit);
  virtual bool CheckStartPhisicalPage();
  virtual bool CheckEndPhisicalPage();

  // Reads the "Nup" record: fit type, single-page and sheet whole-extent flags.
  bool Initialize();
  void SetDrawCommand(DrawCommand* target) { target_ = target; }
  void SetNupParam(const NupParam& param) { nup_ = param; }
  const NupParam& nupParam() const { return nup_; }

  // Opens a sheet (only when none is open).
  bool SetPhisicalPage(const CLogicalPage& sheet);
  // Places the logical page in the next cell and sets the page up; the page
  // must live until EndLogicalPage.
  bool SetLogicalPage(CLogicalPage& page);
  bool EndLogicalPage(const CLogicalPage& page);
  // Ends the open sheet; the layout is ready for the next sheet in any case.
  bool EndPhisicalPage();
  bool IsNewSheetNeeded(const CLogicalPage& page) const;
  bool Draw(const uint8_t* records, uint32_t size);
  bool DrawText(const records::TextRun& run);
  bool DrawImageRows(const records::ImageRows& rows);

  bool hasSheet() const { return hasSheet_; }
  const CLogicalPage& sheet() const { return sheet_; }
  const std::vector<PageCell>& cells() const { return cells_; }
  size_t nextCell() const { return nextCell_; }
  int32_t physicalPages() const { return physicalPages_; }
  int32_t fitType() const { return fitType_; }

 protected:
  // Size of the sheet the cells divide: full size with its whole-extent flag.
  void sheetSize(int32_t& width, int32_t& height) const;
  int32_t cellOrientation() const;
  // The (row, column) of every cell in placement order.
  std::vector<std::pair<int32_t, int32_t>> placementOrder() const;
  // Leaves the current cell empty after its page was started and could not
  // be set up; ends the sheet or tile when that cell completes it.
  void dropCell();

  LayoutSettingsRef settings_;
  DrawCommand* target_ = nullptr;
  std::vector<PageCell> cells_;
  CLogicalPage sheet_;
  bool hasSheet_ = false;
  int32_t physicalPages_ = 0;
  size_t nextCell_ = 0;
  bool cellUsed_ = false;  // the current logical page was placed
  NupParam nup_;
  int32_t fitType_ = 2;
  uint8_t singlePage_ = 0;
  uint8_t sheetWholeExtent_ = 0;
  int32_t nupZoomX_ = 0;  // the "Nup" record's zooms, hundredths of a percent
  int32_t nupZoomY_ = 0;
};

// Poster tiles: every cell is the whole poster, shifted to show its tile,
// and every tile is a printed page of its own.
class CPosterLayout : public CLayout {
 public:
  using CLayout::CLayout;
  bool InitializeFaceAttr() override;
  bool CheckStartPhisicalPage() override;
  bool CheckEndPhisicalPage() override;
};
