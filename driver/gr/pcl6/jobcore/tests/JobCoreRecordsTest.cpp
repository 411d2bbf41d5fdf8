// What the job core reads of the fixed records and the settings: the N-up
// parameters, the logical pages, and whether the pages are reversed.
#include <gtest/gtest.h>

#include "JobCore.h"
#include "JobCoreFixture.h"
#include "LogicalPage.h"
#include "PrintMode.h"
#include "PrintModeRecords.h"

namespace {

using jobcoretest::jobSettings;
using jobcoretest::Settings;
using jobcoretest::settingsText;

// EXPECT is used because ASSERT cannot return from a function with a result. If the settings are
// refused, the test is marked as failed but still goes on with the mode.
std::unique_ptr<PMS::PrintMode> modeOf(const Settings& settings) {
  auto mode = std::make_unique<PMS::PrintMode>();
  EXPECT_TRUE(mode->set(0, 1, settingsText(settings)));
  return mode;
}

TEST(JobCoreRecords, PagesAreReversedForReverseOrderCentreStapleAndOutsideFolds) {
  struct Case {
    Settings settings;
    bool reversed;
  };
  // The staple rows need both settings: the flag "1" reverses with "2atcenter" but not with
  // "1attopleft". In the same way an outside fold reverses the pages only while "multisheetfold"
  // is "on".
  const Case cases[] = {
      {{{"reverseorder", "on"}}, true},
      {{{"reverseorder", "off"}}, false},
      {{}, false},
      {{{"staple", "2atcenter"}, {"centerstaple_reverseorder", "1"}}, true},
      {{{"staple", "2atcenter"}, {"centerstaple_reverseorder", "0"}}, false},
      {{{"staple", "1attopleft"}, {"centerstaple_reverseorder", "1"}}, false},
      {{{"multisheetfold", "on"}, {"fold", "outsidehalffold"}}, true},
      {{{"multisheetfold", "on"}, {"fold", "rightortopoutsidespiralfold"}}, true},
      {{{"multisheetfold", "on"}, {"fold", "leftorbottomoutsidespiralfold"}}, true},
      {{{"multisheetfold", "on"}, {"fold", "insidehalffold"}}, false},
      {{{"multisheetfold", "off"}, {"fold", "outsidehalffold"}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PagesReversed(*modeOf(c.settings)), c.reversed) << settingsText(c.settings);
}

TEST(JobCoreRecords, NupParametersFromPosterAndPagesPerSheet) {
  struct Case {
    Settings changes;
    bool ok;
    NupParam expected;  // mode, rows, columns, order, column direction, row direction, overlap
  };
  // Order is 2 when a row is filled first and 1 when a column is; the column direction is 2 for
  // the orders that run to the left. A poster sets mode 2 and takes its grid from "posternum", so
  // 6 gives 3 by 2, and "postersticktab" becomes the overlap, 0 when absent. With the poster off
  // its number is ignored and the layout decides.
  const Case cases[] = {
      {{}, true, {1, 1, 1, 2, 1, 1, 0}},
      {{{"layout", "2pagespersheet"}}, true, {1, 1, 2, 2, 1, 1, 0}},
      {{{"layout", "4pagespersheet"}, {"pageorder", "downthenright"}}, true, {1, 2, 2, 1, 1, 1, 0}},
      {{{"layout", "4pagespersheet"}, {"pageorder", "downthenleft"}}, true, {1, 2, 2, 1, 2, 1, 0}},
      {{{"layout", "4pagespersheet"}, {"pageorder", "leftthendown"}}, true, {1, 2, 2, 2, 2, 1, 0}},
      {{{"layout", "6pagespersheet"}}, true, {1, 2, 3, 2, 1, 1, 0}},
      {{{"layout", "9pagespersheet"}}, true, {1, 3, 3, 2, 1, 1, 0}},
      {{{"layout", "16pagespersheet"}}, true, {1, 4, 4, 2, 1, 1, 0}},
      {{{"poster", "on"}, {"posternum", "6"}, {"postersticktab", "40"}}, true, {2, 3, 2, 2, 1, 1, 40}},
      {{{"poster", "on"}, {"posternum", "4"}}, true, {2, 2, 2, 2, 1, 1, 0}},
      {{{"poster", "off"}, {"posternum", "4"}, {"layout", "2pagespersheet"}}, true, {1, 1, 2, 2, 1, 1, 0}},
      // Without "booklet" no booklet is asked; without "layout", a page a sheet.
      {{{"booklet", ""}, {"layout", ""}}, true, {1, 1, 1, 2, 1, 1, 0}},
      {{{"booklet", "off"}, {"layout", ""}}, true, {1, 1, 1, 2, 1, 1, 0}},
      // A booklet the driver imposes: two pages a side.
      {{{"booklet", "booklet"}}, true, {1, 1, 2, 2, 1, 1, 0}},
      // One the printer imposes gets the pages as they are.
      {{{"booklet", "booklet"}, {"duplex", "opentoleft"}}, true, {1, 1, 1, 2, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    NupParam p;
    // The changes go on top of the plain A4 job, where an empty value removes the key.
    ASSERT_EQ(FormNupParam(*modeOf(jobSettings(c.changes)), p), c.ok) << settingsText(c.changes);
    if (!c.ok) continue;
    const NupParam& e = c.expected;
    // Comparing all seven fields as one list makes a failure print the complete grid and not just
    // the first field that differs.
    EXPECT_EQ((std::vector<int32_t>{p.mode, p.rows, p.columns, p.order, p.columnDirection, p.rowDirection, p.overlap}),
              (std::vector<int32_t>{e.mode, e.rows, e.columns, e.order, e.columnDirection, e.rowDirection, e.overlap}))
        << settingsText(c.changes);
  }
}

// The full height adds the top margins, the full width the left ones.
TEST(JobCoreRecords, LogicalPagesTakeTheirMarginsFromTheirOwnOffsets) {
  PaperInfoRecord r;
  r.paperName = u"a4";
  r.orientation = u"portrait";
  r.printableWidth = 4760;
  r.printableHeight = 6800;
  // The two offsets differ on purpose, so that a mix-up shows: swapped, they would give 4976 by
  // 7000.
  r.leftOffset = 100;
  r.topOffset = 108;
  r.tableWidth = 2100;
  r.tableHeight = 2970;
  CLogicalPage page;
  FillLogicalPage(r, 3, page);
  // Each offset counts on both sides: 4760 + 2 * 100 = 4960 across and 6800 + 2 * 108 = 7016 down.
  EXPECT_EQ(page.fullWidth, 4960);
  EXPECT_EQ(page.fullHeight, 7016);
  EXPECT_EQ(page.orientation, 1);
  EXPECT_EQ(page.pageNumber, 3);
  // Paper sizes are copied from the table fields unchanged; the margins do not enter into them.
  EXPECT_EQ(page.paperWidth, 2100);
  EXPECT_EQ(page.unitCode, 1);
  r.orientation = u"landscape";
  // The same page is filled again, so the orientation left from the first call must be
  // overwritten.
  FillLogicalPage(r, 0, page);
  EXPECT_EQ(page.orientation, 2);
}

}  // namespace
