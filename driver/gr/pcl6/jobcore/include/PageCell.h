// Placement of one logical page in one cell of a sheet, and the order in
// which a centre-stitched booklet lays its pages onto sheets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLogicalPage;

class PageCell {
 public:
  const CLogicalPage* page = nullptr;       // not owned
  const CLogicalPage* reference = nullptr;  // the page the cell size was computed for; not owned
  int32_t cellX = 0;
  int32_t cellY = 0;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t offsetX = 0;  // where the placed page starts inside the cell
  int32_t offsetY = 0;
  int32_t placedWidth = 0;
  int32_t placedHeight = 0;
  int32_t orientation = 1;  // 1 portrait, 2 landscape
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  int32_t rotation = 0;  // 0, 90 or 270
  float zoomX = 1.0f;
  float zoomY = 1.0f;
  int32_t alignX = 1;  // 1 centre, 3 far edge, other near edge
  int32_t alignY = 1;
  uint8_t freeAspect = 0;  // 0: one scale (the smaller) for both axes
  uint8_t fit = 1;         // 1: scales from the cell

  // Places the page in the cell. turnCode: 1 always 90, 2 90 in a portrait
  // cell and 270 in a landscape one, 3 the reverse, 4 always 270; others as 2.
  void place(const CLogicalPage& page, int32_t turnCode);
};

// The imposition strategy of a booklet: the order of logical page indices
// (from 0) over whole sheets; indices at or beyond the page count are blanks.
class BookletOrder {
 public:
  virtual ~BookletOrder() = default;
  virtual void generate(int32_t pageCount) = 0;
  // Whether `count` collected pages form whole sheets to print now.
  virtual bool isFullSheet(int32_t count) const;

  std::vector<int32_t> order;
  int32_t blockSize = 1;  // consecutive pages placed together
  int32_t sheetSize = 4;  // pages per sheet
};

// "BookletCenter": each sheet takes the last and first remaining blocks on its
// front and the next first and next last on its back.
class BookletCenterOrder : public BookletOrder {
 public:
  void generate(int32_t pageCount) override;
};

// The strategy named by an imposition ("BookletCenter"); null for other names.
std::unique_ptr<BookletOrder> makeBookletOrder(const std::string& name);
