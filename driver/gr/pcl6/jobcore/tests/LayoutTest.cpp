// Page cell placement, booklet order, the N-up grid and the direct page output.
#include <gtest/gtest.h>

#include "Layout.h"
#include "PageCell.h"
#include "PageOutput.h"
#include "PlaybackTestSupport.h"

using namespace playtest;

namespace {

// Entries are zero-based page numbers in print order, with the count rounded up to a multiple of
// four: 5 pages get the order for 8, whose entries 5, 6 and 7 then have no page. Each pair is one
// sheet side and adds up to the last index, for 8 pages 7+0, 1+6, 5+2 and 3+4.
TEST(LayoutBookletOrder, CentreStitchForOneToNinePages) {
  const std::vector<int32_t> four{3, 0, 1, 2};
  const std::vector<int32_t> eight{7, 0, 1, 6, 5, 2, 3, 4};
  const std::vector<int32_t> twelve{11, 0, 1, 10, 9, 2, 3, 8, 7, 4, 5, 6};
  struct Row {
    int32_t pages;
    const std::vector<int32_t>* order;
  } rows[] = {{1, &four},  {2, &four},  {3, &four},  {4, &four},  {5, &eight},
              {6, &eight}, {7, &eight}, {8, &eight}, {9, &twelve}};
  auto strategy = makeBookletOrder("BookletCenter");
  ASSERT_TRUE(strategy);
  for (const Row& row : rows) {
    // One strategy object serves every row, so generate() has to replace the previous order, not
    // append to it.
    strategy->generate(row.pages);
    EXPECT_EQ(strategy->order, *row.order) << row.pages << " pages";
  }
  // No pages must give no order at all, not one sheet of four blanks, and nothing of the twelve
  // entries left by the nine-page row.
  strategy->generate(0);
  EXPECT_TRUE(strategy->order.empty());
  EXPECT_FALSE(strategy->isFullSheet(8));
  // The lookup is case sensitive, and a name it does not know gives a null strategy that the
  // caller has to check for.
  EXPECT_FALSE(makeBookletOrder("bookletcenter"));
}

TEST(LayoutPageCell, TurnScaleAndAlignment) {
  // A landscape page in a portrait cell: turned by the turn code, scaled with
  // width and height swapped.
  CLogicalPage landscape = a4(false);
  struct Row {
    int32_t turnCode;
    int32_t cellOrientation;
    int32_t rotation;
  } rows[] = {{1, 1, 90}, {2, 1, 90}, {3, 1, 270}, {4, 1, 270}, {9, 1, 90}};
  // Turned, the 6816 x 4760 page measures 4760 x 6816, so both axes scale by 0.5 into 2380 x 3408.
  // Unturned, the width alone would force about 0.35. Codes 1 and 2 turn this page by 90, 3 and 4
  // by 270, and the unlisted code 9 falls back to 90.
  for (const Row& row : rows) {
    PageCell cell;
    cell.cellWidth = 2380;
    cell.cellHeight = 3408;
    cell.orientation = row.cellOrientation;
    cell.place(landscape, row.turnCode);
    EXPECT_EQ(cell.rotation, row.rotation) << row.turnCode;
    EXPECT_FLOAT_EQ(cell.scaleX, 0.5f);
    EXPECT_EQ(cell.placedWidth, 2380);
    EXPECT_EQ(cell.placedHeight, 3408);
  }
  // A portrait page in a landscape cell with code 2 turns by 270.
  PageCell wide;
  // The same code 2 that turned the landscape page by 90 gives 270 here, so the angle depends on
  // the page's orientation as well as on the code.
  wide.cellWidth = 6816;
  wide.cellHeight = 4760;
  wide.orientation = 2;
  wide.place(a4(), 2);
  EXPECT_EQ(wide.rotation, 270);

  // A square page is never turned.
  CLogicalPage square = a4();
  // With equal sides a turn gains nothing, although the cell's orientation differs from the
  // page's. The scale is 1000/4760, the page is placed at 1000 x 1000, and the free height is
  // halved: (2000 - 1000) / 2 = 500.
  square.printableHeight = square.printableWidth;
  PageCell cell;
  cell.cellWidth = 1000;
  cell.cellHeight = 2000;
  cell.orientation = 2;
  cell.place(square, 1);
  EXPECT_EQ(cell.rotation, 0);
  // Centred vertically: the page keeps its aspect ratio.
  EXPECT_EQ(cell.placedWidth, 1000);
  EXPECT_EQ(cell.offsetY, 500);

  // Alignment 3 puts a narrower page at the far edge; other values at the near one.
  PageCell far;
  // The width limits the scale to 4000/4760, so the page is about 5727 high in a cell of 6816. The
  // unlisted alignY 7 must leave all the free height below the page; centring would give an offset
  // of about 544.
  far.cellWidth = 4000;
  far.cellHeight = 6816;
  far.alignX = 3;
  far.alignY = 7;
  far.place(a4(), 1);
  EXPECT_EQ(far.offsetX, 4000 - far.placedWidth);
  EXPECT_EQ(far.offsetY, 0);

  // Without fit and with a zoom: the zoom is the scale.
  PageCell zoom;
  // With fit off the cell does not limit the size: 4760 * 1.5 = 7140 is wider than the cell, and
  // the placed width is not cut back to it.
  zoom.fit = 0;
  zoom.zoomX = zoom.zoomY = 1.5f;
  zoom.cellWidth = 4760;
  zoom.cellHeight = 6816;
  zoom.place(a4(), 2);
  EXPECT_FLOAT_EQ(zoom.scaleX, 1.5f);
  EXPECT_EQ(zoom.placedWidth, 7140);
}

TEST(LayoutPageCell, CellFollowsThePageResolution) {
  CLogicalPage sheet = a4();
  CLogicalPage page = a4();
  // Only the dot measures follow the resolution: 4760 at 600 dpi becomes 2380 at 300.
  page.changeResolution(1, 300, 300);
  EXPECT_EQ(page.printableWidth, 2380);
  EXPECT_EQ(page.paperWidth, 2100);  // the table's unit is kept
  PageCell cell;
  // The reference gives the resolution the cell was measured in. place() rewrites the cell itself
  // in the page's dots, 4760 * 300 / 600 = 2380, before it works out the scale. Left at 4760, the
  // cell would enlarge the page by 2.
  cell.reference = &sheet;
  cell.cellWidth = 4760;
  cell.cellHeight = 6816;
  cell.place(page, 2);
  EXPECT_EQ(cell.cellWidth, 2380);
  EXPECT_FLOAT_EQ(cell.scaleX, 1.0f);
}

// The cells of one sheet as (row, column), from the positions the layout gave.
std::vector<std::pair<int, int>> cellGrid(const NupParam& nup, const CLogicalPage& sheet) {
  auto settings = std::make_shared<TableSettings>();
  CLayout layout(settings);
  layout.Initialize();
  // The grid has to be set before the sheet, because the cells read below are cut from the sheet
  // by these rows and columns.
  layout.SetNupParam(nup);
  EXPECT_TRUE(layout.SetPhisicalPage(sheet));
  std::vector<std::pair<int, int>> out;
  for (const PageCell& c : layout.cells()) {
    // The division drops the remainder: three columns of a 4760 wide sheet are 1586 each, and 2
    // dots stay unused.
    EXPECT_EQ(c.cellWidth, int32_t(uint32_t(sheet.printableWidth) / nup.columns));
    // The cells have equal sizes and lie edge to edge, so dividing a position by the cell size
    // gives back its row or column index.
    out.emplace_back(c.cellY / c.cellHeight, c.cellX / c.cellWidth);
  }
  return out;
}

TEST(LayoutGrid, PlacementOrderForEachPageOrderAndDirection) {
  using G = std::vector<std::pair<int, int>>;
  CLogicalPage portrait = a4();
  CLogicalPage landscape = a4(false);
  struct Row {
    const char* name;
    // Order 2 fills a row before going down, order 1 a column before going across. Column
    // direction 2 starts at the right and row direction 2 at the bottom. Order 1 with column
    // direction 2 on 2 x 2 therefore gives (0,1), (1,1), (0,0), (1,0).
    int32_t rows, columns, order, columnDirection, rowDirection;
    bool portraitSheet;
    G grid;
  } rows[] = {
      {"2 rightthendown", 1, 2, 2, 1, 1, false, {{0, 0}, {0, 1}}},
      {"2 righttoleft", 1, 2, 2, 2, 1, false, {{0, 1}, {0, 0}}},
      {"2 landscape pages", 2, 1, 2, 1, 1, true, {{0, 0}, {1, 0}}},
      {"4 rightthendown", 2, 2, 2, 1, 1, true, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"4 downthenright", 2, 2, 1, 1, 1, true, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"4 downthenleft", 2, 2, 1, 2, 1, true, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},
      {"4 righttoleft", 2, 2, 2, 2, 1, true, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
      {"4 bottom up", 2, 2, 2, 1, 2, true, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
      {"6 rightthendown", 2, 3, 2, 1, 1, false, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
      {"6 downthenleft", 2, 3, 1, 2, 1, false, {{0, 2}, {1, 2}, {0, 1}, {1, 1}, {0, 0}, {1, 0}}},
      {"9 rightthendown",
       3,
       3,
       2,
       1,
       1,
       true,
       {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
      {"16 downthenleft",
       4,
       4,
       1,
       2,
       1,
       true,
       {{0, 3},
        {1, 3},
        {2, 3},
        {3, 3},
        {0, 2},
        {1, 2},
        {2, 2},
        {3, 2},
        {0, 1},
        {1, 1},
        {2, 1},
        {3, 1},
        {0, 0},
        {1, 0},
        {2, 0},
        {3, 0}}},
  };
  for (const Row& row : rows) {
    NupParam nup;
    nup.rows = row.rows;
    nup.columns = row.columns;
    nup.order = row.order;
    nup.columnDirection = row.columnDirection;
    nup.rowDirection = row.rowDirection;
    EXPECT_EQ(cellGrid(nup, row.portraitSheet ? portrait : landscape), row.grid) << row.name;
  }
}

// The output is declared after the target and so is destroyed before it. That order matters:
// destroying the output ends a sheet that is still open, which calls the target.
struct Doc {
  std::shared_ptr<TableSettings> settings = std::make_shared<TableSettings>();
  RecordingTarget target;
  std::unique_ptr<DocInfo> output;

  void direct(const NupParam& nup) {
    output = std::make_unique<DirectPageOutput>(settings);
    // A failed ASSERT in a helper leaves only the helper; the calling test runs on.
    ASSERT_TRUE(output->SetNupParam(nup));
    ASSERT_TRUE(output->SetDrawCommand(&target));
  }
  // Returns false at the first step that fails. When Draw() fails the page is left begun, without
  // its EndLogicalPage(). The mark shows up in the target's log as "ROP n", which tells the pages
  // apart.
  bool page(const CLogicalPage& logical, const CLogicalPage& sheet, uint32_t mark) {
    if (!output->StartLogicalPage(logical, sheet)) return false;
    auto bytes = rop(mark);
    if (!output->Draw(bytes.data(), uint32_t(bytes.size()))) return false;
    return output->EndLogicalPage();
  }
};

NupParam grid(int32_t rows, int32_t columns, int32_t mode = 1) {
  NupParam nup;
  nup.mode = mode;
  nup.rows = rows;
  nup.columns = columns;
  nup.order = 2;
  return nup;
}

TEST(LayoutDirectOutput, TwoUpTurnsTheSheetForTheFirstPagesOrientation) {
  {
    Doc doc;
    doc.direct(grid(1, 2));
    ASSERT_TRUE(doc.page(a4(), a4(), 1));
    ASSERT_TRUE(doc.page(a4(), a4(), 2));
    ASSERT_EQ(doc.target.sheets.size(), 1u);
    // The portrait sheet of 4760 x 6816 is turned to landscape, so two columns give cells of 3408
    // x 4760 and the portrait pages stand in them unrotated.
    EXPECT_EQ(doc.target.sheets[0].orientation, 2);
    EXPECT_EQ(doc.target.sheets[0].printableWidth, 6816);
    CLayout* layout = static_cast<DirectPageOutput*>(doc.output.get())->layout();
    EXPECT_FALSE(layout->hasSheet());  // both cells used: the sheet ended
    EXPECT_EQ(doc.target.count("Rotate 90"), 0u);
    EXPECT_EQ(doc.target.count("EndPage"), 1u);
  }
  {
    // Landscape pages on a landscape sheet: one above the other on a portrait sheet.
    Doc doc;
    doc.direct(grid(1, 2));
    ASSERT_TRUE(doc.output->StartLogicalPage(a4(false), a4(false)));
    CLayout* layout = static_cast<DirectPageOutput*>(doc.output.get())->layout();
    // The layout swaps the rows and columns in its own parameters, so nupParam() gives the grid in
    // use and not the 1 x 2 that was passed in.
    EXPECT_EQ(layout->nupParam().rows, 2);
    EXPECT_EQ(layout->nupParam().columns, 1);
    EXPECT_EQ(layout->sheet().orientation, 1);
    EXPECT_EQ(layout->cells()[0].rotation, 0);
    EXPECT_TRUE(doc.output->EndLogicalPage());
  }
}

TEST(LayoutDirectOutput, PageSetUpSequenceOfACell) {
  Doc doc;
  doc.direct(grid(2, 2));
  ASSERT_TRUE(doc.page(a4(), a4(), 1));
  ASSERT_TRUE(doc.page(a4(), a4(), 2));
  // The second cell: top right. Cell 2380 x 3408 of the printable sheet, the
  // page's full size (margins included) fitted into it.
  const float scale = std::min(2380.0f / 4960.0f, 3408.0f / 7016.0f);
  std::vector<std::string> expected{"Reset",
                                    "Offset 2380,0",
                                    "Coord 1 600 600",
                                    "Offset 0," + num(float((3408 - int32_t(7016 * double(scale))) / 2)),
                                    "Rotate 0",
                                    "Scale " + num(scale) + "," + num(scale),
                                    "Offset 100,100",
                                    "ROP 2",
                                    "Clip",
                                    "Notify 0"};
  // The first "Notify 0" closes page 1, so what follows belongs to page 2 alone. No StartPage is
  // among it, as the sheet is already open.
  auto it = std::find(doc.target.calls.begin(), doc.target.calls.end(), "Notify 0");
  ASSERT_NE(it, doc.target.calls.end());
  std::vector<std::string> second(it + 1, it + 1 + expected.size());
  EXPECT_EQ(second, expected);
  EXPECT_EQ(doc.target.count("StartPage"), 1u);
}

TEST(LayoutDirectOutput, RotatedCellOriginAddsThePlacedSize) {
  // A landscape page on a 1-up portrait sheet turned by 90: the origin moves
  // down by the placed height.
  Doc doc;
  doc.settings->nupRecord.layoutKind = 113;  // fit type 2, single-page flag clear
  doc.direct(grid(1, 1));
  ASSERT_TRUE(doc.output->StartLogicalPage(a4(false), a4()));
  CLayout* layout = static_cast<DirectPageOutput*>(doc.output.get())->layout();
  // This refers into the layout's own cells, so it is read while the page is open: ending the only
  // page of a 1 x 1 grid also ends the sheet.
  const PageCell& cell = layout->cells()[0];
  EXPECT_EQ(cell.rotation, 90);
  EXPECT_EQ(doc.target.count("Offset " + num(float(cell.offsetX)) + "," + num(float(cell.offsetY + cell.placedHeight))),
            1u);
  EXPECT_EQ(doc.target.count("Offset 0,0"), 2u);  // the cell's place and the page's zero offset
  EXPECT_TRUE(doc.output->EndLogicalPage());
}

TEST(LayoutDirectOutput, ZoomFromTheSettings) {
  struct Row {
    std::u16string mode, value;
    // Tells a missing zoomvalue entry from one that is present; both the missing and the malformed
    // value give 100 percent. "1x0" must be rejected as a whole, since its leading 1 alone would
    // mean a scale of 0.01.
    bool haveValue;
    float scale;
  } rows[] = {
      {u"zoom", u"150", true, 1.5f},
      {u"zoom", u"", false, 1.0f},
      {u"zoom", u"1x0", true, 1.0f},  // malformed: 100 percent
      {u"fittoprintsize", u"", false, 1.0f},
  };
  for (const Row& row : rows) {
    Doc doc;
    doc.settings->values[u"reduceenlarge"] = row.mode;
    if (row.haveValue) doc.settings->values[u"zoomvalue"] = row.value;
    doc.direct(grid(1, 1));
    ASSERT_TRUE(doc.page(a4(), a4(), 1));
    EXPECT_EQ(doc.target.count("Scale " + num(row.scale) + "," + num(row.scale)), 1u)
        << std::string(row.value.begin(), row.value.end());
  }
}

TEST(LayoutDirectOutput, PartlyFilledSheetEndsWithTheDocument) {
  Doc doc;
  doc.direct(grid(2, 2));
  for (uint32_t i = 1; i <= 3; ++i) ASSERT_TRUE(doc.page(a4(), a4(), i));
  // Three of four cells are used, so the sheet still waits for a page. Only destroying the output
  // ends it, with a single "Notify 1".
  EXPECT_EQ(doc.target.count("EndPage"), 0u);
  doc.output.reset();
  EXPECT_EQ(doc.target.count("StartPage"), 1u);
  EXPECT_EQ(doc.target.count("Notify 1"), 1u);
  EXPECT_EQ(doc.target.count("EndPage"), 1u);
}

TEST(LayoutDirectOutput, ChapterPageStartsANewSheet) {
  Doc doc;
  doc.direct(grid(2, 2));
  ASSERT_TRUE(doc.page(a4(), a4(), 1));
  CLogicalPage chapter = a4();
  chapter.chapterMode = u"chapterpage";
  ASSERT_TRUE(doc.page(chapter, a4(), 2));
  CLogicalPage off = a4();
  off.chapterMode = u"off";
  // The mode "off" must not break the sheet: page 3 takes the second cell of the chapter's sheet.
  // A further break would show as "StartPage 2".
  ASSERT_TRUE(doc.page(off, a4(), 3));
  doc.output.reset();
  EXPECT_EQ(doc.target.only("StartPage"), (std::vector<std::string>{"StartPage 0", "StartPage 1"}));
}

TEST(LayoutDirectOutput, SecondStartWithoutEndFailsAndSameAsOriginalSize) {
  Doc doc;
  doc.direct(grid(1, 1));
  CLogicalPage logical = a4();
  // At 300 dpi the logical page is 2380 wide. The 4760 expected below shows that the sheet takes
  // the page's paper but keeps its own 600 dpi.
  logical.changeResolution(1, 300, 300);
  CLogicalPage sheet = a4();
  sheet.paperName = u"sameasoriginalsize";
  ASSERT_TRUE(doc.output->StartLogicalPage(logical, sheet));
  // The refused second start leaves the first page intact, so the end that follows still succeeds.
  EXPECT_FALSE(doc.output->StartLogicalPage(logical, sheet));
  EXPECT_TRUE(doc.output->EndLogicalPage());
  ASSERT_EQ(doc.target.sheets.size(), 1u);
  EXPECT_EQ(doc.target.sheets[0].paperName, u"a4");
  EXPECT_EQ(doc.target.sheets[0].printableWidth, 4760);
  EXPECT_EQ(doc.target.sheets[0].xResolution, 600);
}

// A page whose set-up fails after its sheet's page was started is dropped
// by both the layout and the page output: its cell stays empty, a sheet it
// completes is ended, and the next pages print.
TEST(LayoutDirectOutput, APageWhoseSetUpFailsIsDroppedAndTheNextPagesPrint) {
  // One-up, the failed page uses up its sheet and pages 2 and 3 take one each: three sheets.
  // Two-up, it uses up the first cell, page 2 completes that sheet, and page 3 opens a second one
  // that ends with the document.
  struct Row {
    const char* name;
    NupParam nup;
    size_t sheets;  // StartPage calls for the three pages
    size_t ended;   // EndPage calls once the document ended
  } rows[] = {
      {"one-up", grid(1, 1), 3, 3},
      {"2-up: the first cell stays empty", grid(1, 2), 2, 2},
  };
  for (const Row& row : rows) {
    Doc doc;
    doc.direct(row.nup);
    // Reset comes after StartPage in a page's set-up, so the failure strikes when the sheet is
    // already open. It hits one call only, which lets the later pages succeed.
    doc.target.failNextReset = true;
    EXPECT_FALSE(doc.output->StartLogicalPage(a4(), a4())) << row.name;
    EXPECT_FALSE(doc.output->EndLogicalPage()) << row.name;  // no page to end
    EXPECT_TRUE(doc.page(a4(), a4(), 2)) << row.name;
    EXPECT_TRUE(doc.page(a4(), a4(), 3)) << row.name;
    doc.output.reset();
    EXPECT_EQ(doc.target.count("StartPage"), row.sheets) << row.name;
    EXPECT_EQ(doc.target.count("EndPage"), row.ended) << row.name;
    EXPECT_EQ(doc.target.count("ROP 2"), 1u) << row.name;
    EXPECT_EQ(doc.target.count("ROP 3"), 1u) << row.name;
  }
}

TEST(LayoutDirectOutput, FailingStartPageLeavesNoSheetOpen) {
  Doc doc;
  doc.direct(grid(1, 1));
  // Unlike a failed set-up, a refused StartPage opens no sheet, so there is nothing to end and no
  // cell is used up. This flag stays in force until it is cleared below.
  doc.target.failStartPage = true;
  EXPECT_FALSE(doc.output->StartLogicalPage(a4(), a4()));
  EXPECT_FALSE(doc.output->EndLogicalPage());
  doc.target.failStartPage = false;
  ASSERT_TRUE(doc.page(a4(), a4(), 1));
  EXPECT_EQ(doc.target.count("ROP 1"), 1u);
  // No BookBinding record: the page cannot be started.
  Doc broken;
  // The parameters and the target are still accepted without the record; the failure comes only
  // when the first page starts.
  broken.settings->bindingOk = false;
  broken.direct(grid(1, 1));
  EXPECT_FALSE(broken.output->StartLogicalPage(a4(), a4()));
}

}  // namespace
