// tesnavuo as the GUI uses it: loaded from the driver folder, its three TOI_
// exports looked up by name, previews painted into a bitmap twice the
// control's size pre-filled with RGB(254, 254, 254). Each preview is left as
// a PNG under build/outputimage-previews/ for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "OutputImageTestSupport.h"
#include "tesnav/Gdi.h"
#include "tesnav/Paths.h"

using namespace outputimage::testing;

namespace {

// Probes compare exact colours, so values that look alike still differ: paper white is 255 per
// channel, while the untouched background is 254. That one step lets a test tell a painted sheet
// from bare bitmap.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kTopEdge = RGB(145, 145, 145);
const COLORREF kBottomEdge = RGB(110, 110, 110);
const COLORREF kGrid = RGB(0, 160, 160);
const COLORREF kMarkGrey = RGB(88, 88, 88);
const COLORREF kMarkBlue = RGB(64, 120, 248);
const COLORREF kStaple = RGB(240, 22, 22);
const COLORREF kHole = RGB(0, 110, 158);
const COLORREF kLineGrey = RGB(218, 218, 218);

// The library loaded the way the GUI loads it.
class Library {
 public:
  // Nothing is reported from here when the load or a lookup fails. The failure shows only through
  // loaded(), so a test has to check that before it calls through the three pointers.
  Library() {
    const std::string path = std::string(TESNAV_DRIVER_DIR) + "/tesnavuo.dll";
    module_ = LoadLibraryExW(tesnav::windowsPath(path).c_str(), nullptr, 0);
    auto find = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module_, name)); };
    create = reinterpret_cast<TOI_CreateObjectFn>(find("TOI_CreateObject"));
    paint = reinterpret_cast<TOI_PaintOutputImageFn>(find("TOI_PaintOutputImage"));
    release = reinterpret_cast<TOI_ReleaseObjectFn>(find("TOI_ReleaseObject"));
    // Only the presence of the export is recorded. loaded() leaves it out, and the export test
    // checks it separately.
    dllMain = find("DllMain") != nullptr;
  }
  // Unloading makes the three function pointers dangle, so each handle is released while its
  // Library object is still in scope.
  ~Library() {
    if (module_) FreeLibrary(module_);
  }
  bool loaded() const { return module_ && create && paint && release; }
  TOI_CreateObjectFn create = nullptr;
  TOI_PaintOutputImageFn paint = nullptr;
  TOI_ReleaseObjectFn release = nullptr;
  bool dllMain = false;

 private:
  HMODULE module_ = nullptr;
};

// Tenths of a millimetre, width before length: 2100 x 2970 is 210 x 297 mm.
const int32_t kA4[2] = {2100, 2970};
// A size the caller does not know. The painter falls back to a usable paper, so the previews that
// pass this still expect the A4 sheet.
const int32_t kUnknown[2] = {0, 0};

// The probes below are for A4 on the 400 x 400 bitmap of a 200 x 200
// control: the sheet is (102, 61, 298, 339) upright, (61, 102, 339, 298) turned.

struct Preview {
  // Used as the PNG's file name and, with other characters turned into underscores, as the test's
  // name. It must therefore stay unique in both forms.
  const char* name;
  Settings settings;
  // Runs only after a successful paint and after the picture is saved, and sees the finished
  // bitmap.
  std::function<void(const Target&)> check;
};

// gtest finds this by argument-dependent lookup when it prints a parameter. Without it, a failing
// case would be shown as a dump of the struct's bytes.
void PrintTo(const Preview& preview, std::ostream* out) { *out << preview.name; }

void savePreview(const Target& target, const std::string& name) {
  const std::string path = std::string(TESNAV_BINARY_DIR) + "/outputimage-previews/" + name + ".png";
  // A failed save is recorded but does not end the test, so the pixel checks still run.
  EXPECT_TRUE(tesnav::gdi::savePng(target.dc(), path));
}

// Straight edges and fills are probed with at(). Slanted, dotted, round or text shapes are counted
// inside a box against a lower limit, so that a pixel moved by rasterising does not fail the case.
const Preview kPreviews[] = {
    {"portrait",
     {{u"orientation", u"portrait"}},
     [](const Target& t) {
       EXPECT_EQ(t.at(150, 61), kTopEdge);
       EXPECT_EQ(t.at(102, 200), kTopEdge);
       // The sheet's right and bottom coordinates are themselves painted, because the rectangle is
       // drawn to (299, 340) and GDI leaves out the last column and row.
       EXPECT_EQ(t.at(298, 200), kBottomEdge);
       EXPECT_EQ(t.at(298, 339), kBottomEdge) << "the right edge reaches the bottom row";
       EXPECT_EQ(t.at(299, 339), RGB(168, 176, 210)) << "the bottom edge ends at B.right";
       EXPECT_EQ(t.at(200, 339), kBottomEdge);
       // The two shadows are nested rectangles ending at 300 and 301, both exclusive. Beside the
       // sheet that leaves column 299 to the inner one, 300 to the outer one and 301 to the
       // background.
       EXPECT_EQ(t.at(299, 200), RGB(168, 176, 210)) << "inner shadow";
       EXPECT_EQ(t.at(300, 200), RGB(203, 209, 233)) << "outer shadow";
       EXPECT_EQ(t.at(301, 200), kBackground);
       EXPECT_EQ(t.at(200, 80), kWhite);
       // The page content starts at (121, 91), so row 91 is the first row of the title line and
       // row 92 already belongs to the second, darker pass.
       EXPECT_EQ(t.at(130, 91), kLineGrey) << "title line";
       EXPECT_EQ(t.at(130, 92), RGB(163, 163, 163)) << "second pass";
       EXPECT_EQ(t.at(121, 95), RGB(231, 231, 231)) << "first colour strip in grey";
       // Counts cannot be negative, so a sum of 0 proves that marks, staples and holes are each
       // absent when no setting asks for them.
       EXPECT_EQ(t.count(kMarkGrey) + t.count(kStaple) + t.count(kHole), 0);
     }},
    {"landscape",
     {{u"orientation", u"landscape"}},
     [](const Target& t) {
       EXPECT_EQ(t.at(200, 102), kTopEdge);
       EXPECT_EQ(t.at(339, 200), kBottomEdge);
       // This pixel is white on the upright sheet, which starts at y = 61. The turned sheet starts
       // at y = 102, so here it must stay background.
       EXPECT_EQ(t.at(200, 80), kBackground);
     }},
    {"duplex-left",
     {{u"duplex", u"opentoleft"}},
     [](const Target& t) {
       // The front ends at x = 243, so x = 280 is where the cut-away part of the full sheet would
       // have been.
       EXPECT_EQ(t.at(280, 200), kBackground) << "the sheet shows only its front";
       EXPECT_EQ(t.at(150, 340), RGB(168, 176, 210)) << "shadow under the front";
       EXPECT_EQ(t.at(150, 341), RGB(203, 209, 233));
       EXPECT_GT(t.count(RGB(184, 184, 184), RECT{226, 34, 261, 339}), 100) << "darkest shading column";
       // The turn box starts at y = 34 and the sheet at y = 61. White in the rows between can only
       // come from the turning page.
       EXPECT_GT(t.count(kWhite, RECT{226, 34, 261, 61}), 50) << "turning page above the sheet";
     }},
    {"duplex-top",
     {{u"duplex", u"opentotop"}},
     [](const Target& t) {
       // The front is 278 * 720 / 1000 = 200 rows high and ends at y = 261, well above this probe.
       EXPECT_EQ(t.at(200, 320), kBackground);
       EXPECT_GT(t.count(RGB(186, 186, 186), RECT{83, 236, 299, 287}), 100) << "second shading row";
     }},
    {"booklet-portrait",
     {{u"booklet", u"on"}, {u"orientation", u"portrait"}},
     [](const Target& t) {
       // Portrait pages lie side by side on a booklet sheet, so the sheet itself is turned and its
       // top edge is at y = 102.
       EXPECT_EQ(t.at(200, 102), kTopEdge) << "landscape sheet";
       EXPECT_GT(t.count(kGrid), 20) << "fold";
       EXPECT_GT(t.count(kMarkGrey), 20) << "reading direction";
       // Near the lower right corner of the turned sheet (61, 102, 339, 298). A duplex binding
       // would cut this part away, a booklet must not.
       EXPECT_EQ(t.at(330, 290), kWhite) << "a booklet shows the whole sheet";
     }},
    {"booklet-landscape",
     {{u"booklet", u"on"}, {u"orientation", u"landscape"}},
     [](const Target& t) {
       EXPECT_EQ(t.at(150, 61), kTopEdge) << "portrait sheet";
       EXPECT_GT(t.count(kGrid), 20);
       EXPECT_GT(t.count(kMarkGrey), 20);
     }},
    {"staple-topleft",
     {{u"staple", u"topleft"}},
     [](const Target& t) {
       // The box surrounds the sheet's corner at (102, 61) and reaches a little above the paper.
       EXPECT_GT(t.count(kStaple, RECT{102, 55, 130, 95}), 3);
     }},
    {"staple-2atleft",
     {{u"staple", u"2atleft"}},
     [](const Target& t) {
       // The bar is two pixels wide and starts three pixels inside the sheet's left edge at x =
       // 102.
       EXPECT_EQ(t.at(105, 150), kStaple);
       EXPECT_EQ(t.at(106, 150), kStaple);
       // 278 is the sheet's height, 339 - 61. The second probe lies 278 - 174 = 104 rows below the
       // first, at y = 254.
       EXPECT_EQ(t.at(105, 150 + 278 - 2 * 87), kStaple) << "second bar";
     }},
    {"staple-topright-duplex-left",
     {{u"staple", u"topright"}, {u"duplex", u"opentoleft"}},
     [](const Target& t) {
       // With the right part of the sheet cut away, its top right corner is on the turning page,
       // and the staple has to move there with it.
       EXPECT_GT(t.count(kStaple, RECT{226, 30, 260, 70}), 3) << "on the turning page";
       // The box around the flat sheet's corner must stay empty, or the staple would float over
       // the background.
       EXPECT_EQ(t.count(kStaple, RECT{280, 55, 300, 95}), 0);
     }},
    {"staple-toprightslant",
     {{u"staple", u"toprightslant"}},
     [](const Target& t) {
       EXPECT_GT(t.count(kStaple, RECT{286, 62, 298, 73}), 5);
     }},
    {"staple-2atcenter",
     {{u"staple", u"2atcenter"}},
     [](const Target& t) {
       // Ten rows around the sheet's middle, (61 + 339) / 2 = 200, over its full width, so both
       // staples are counted together.
       EXPECT_GT(t.count(kStaple, RECT{102, 195, 298, 205}), 20);
     }},
    {"punch-2atleft",
     {{u"punch", u"2atleft"}},
     [](const Target& t) {
       // The box reaches four pixels to each side of the hole's centre (110, 152). The ring is
       // counted here and the centre is probed next.
       EXPECT_GT(t.count(kHole, RECT{106, 148, 114, 156}), 8);
       EXPECT_EQ(t.at(110, 152), kWhite) << "the hole is white inside";
     }},
    {"punch-4attop",
     {{u"punch", u"4attop"}},
     [](const Target& t) {
       EXPECT_GT(t.count(kHole, RECT{102, 64, 298, 74}), 30);
     }},
    {"punch-3atright-booklet",
     {{u"punch", u"3atright"}, {u"booklet", u"on"}, {u"orientation", u"portrait"}},
     [](const Target& t) { EXPECT_GT(t.count(kHole), 24); }},
    {"layout-2up",
     {{u"layout", u"2pagespersheet"}},
     [](const Target& t) {
       // The box is a single column at x = 200, the middle of the sheet. The line is dotted, so
       // only part of its pixels can have the grid colour.
       EXPECT_GT(t.count(kGrid, RECT{200, 100, 201, 300}), 30) << "one vertical dotted line";
       EXPECT_GT(t.count(kMarkGrey), 30) << "numbers and arrow";
     }},
    {"layout-2up-landscape",
     {{u"layout", u"2pagespersheet"}, {u"orientation", u"landscape"}},
     [](const Target& t) { EXPECT_GT(t.count(kGrid), 30); }},
    {"layout-4up",
     {{u"layout", u"4pagespersheet"}},
     [](const Target& t) {
       EXPECT_GT(t.count(kGrid), 60);
       EXPECT_GT(t.count(kMarkGrey), 60);
     }},
    {"layout-6up",
     {{u"layout", u"6pagespersheet"}, {u"pageorder", u"rightthendown"}},
     [](const Target& t) { EXPECT_GT(t.count(kGrid), 60); }},
    {"layout-9up",
     {{u"layout", u"9pagespersheet"}, {u"pageorder", u"downthenright"}},
     [](const Target& t) { EXPECT_GT(t.count(kGrid), 60); }},
    {"layout-16up-downthenleft",
     {{u"layout", u"16pagespersheet"}, {u"pageorder", u"downthenleft"}},
     [](const Target& t) { EXPECT_GT(t.count(kGrid), 100); }},
    {"layout-4up-frames-color",
     {{u"layout", u"4pagespersheet"}, {u"drawframeborder", u"on"}, {u"colorbw", u"color"}},
     [](const Target& t) {
       // Frames share the colour of the dotted grid. The limit is far above the 60 of the plain
       // 4-up case, so that the dotted lines alone should not reach it.
       EXPECT_GT(t.count(kGrid), 300) << "frames";
       // The marks change colour with colorbw: blue here, grey in the cases that leave it out.
       EXPECT_GT(t.count(kMarkBlue), 60);
     }},
    {"zoom-150",
     {{u"reduceenlarge", u"zoom"}, {u"zoomvalue", u"150"}},
     [](const Target& t) { EXPECT_EQ(t.at(190, 91), kLineGrey) << "the title line grows"; }},
    {"zoom-50",
     {{u"reduceenlarge", u"zoom"}, {u"zoomvalue", u"50"}},
     [](const Target& t) {
       // The probe asks only for something other than white, because shrinking decides which
       // source row lands here.
       EXPECT_NE(t.at(135, 91), kWhite) << "the shrunk title line";
       EXPECT_EQ(t.at(150, 91), kWhite);
       // At 50 percent the 159 x 226 content shrinks towards its top left corner (121, 91) and
       // ends near (200, 204). The box starts beyond that.
       EXPECT_EQ(t.count(kLineGrey, RECT{210, 210, 280, 317}), 0) << "the lower right stays blank";
     }},
    {"rotated",
     {{u"rotated", u"on"}},
     [](const Target& t) {
       EXPECT_EQ(t.at(269, 308), kLineGrey) << "the title line turned to the bottom right";
       // The upright page has its title line at this pixel, so white proves that the page was
       // turned and not drawn twice.
       EXPECT_EQ(t.at(130, 91), kWhite);
     }},
    {"color",
     {{u"colorbw", u"color"}},
     [](const Target& t) {
       // The same two pixels as in the portrait case, which expects greys there.
       EXPECT_EQ(t.at(121, 95), RGB(255, 255, 50));
       EXPECT_EQ(t.at(130, 91), RGB(200, 224, 240));
     }},
};

// Holds no state. It exists only to carry the Preview parameter into TEST_P.
class OutputImagePreview : public ::testing::TestWithParam<Preview> {};

}  // namespace

TEST(OutputImageModule, ExportsAndArgumentChecks) {
  Library lib;
  ASSERT_TRUE(lib.loaded());
  EXPECT_TRUE(lib.dllMain);
  void* handle = lib.create();
  ASSERT_NE(handle, nullptr);
  Target target(400, 400);
  SettingList list(Settings{{u"orientation", u"portrait"}});
  // Each of these five calls leaves out exactly one pointer and keeps the others valid, so a
  // result of 0 can be traced to that argument.
  EXPECT_EQ(lib.paint(nullptr, list.head(), kA4, kA4, target.dc()), 0);
  EXPECT_EQ(lib.paint(handle, nullptr, kA4, kA4, target.dc()), 0);
  EXPECT_EQ(lib.paint(handle, list.head(), nullptr, kA4, target.dc()), 0);
  EXPECT_EQ(lib.paint(handle, list.head(), kA4, nullptr, target.dc()), 0);
  EXPECT_EQ(lib.paint(handle, list.head(), kA4, kA4, nullptr), 0);
  // No node with both key and value: nothing drawn.
  SettingList empty({{u"orientation", u"portrait"}, {u"duplex", u"off"}});
  // One node loses its key and the other its value. The list is still there, but no node is
  // complete, and that must be refused like a missing list.
  empty.node(0)->key = nullptr;
  empty.node(1)->value = nullptr;
  EXPECT_EQ(lib.paint(handle, empty.head(), kA4, kA4, target.dc()), 0);
  // All the refused calls share this bitmap, so one count shows that none of them painted before
  // returning 0.
  EXPECT_EQ(target.count(kBackground), 400 * 400);
  lib.release(handle);
  // Releasing a null handle has to be harmless.
  lib.release(nullptr);
}

TEST(OutputImageModule, FirstKeyWinsAndValuesPersistPerHandle) {
  Library lib;
  ASSERT_TRUE(lib.loaded());
  void* handle = lib.create();
  {
    Target target(400, 400);
    // Orientation appears twice with opposite values. If the later node won, the sheet would be
    // turned and its top edge would lie at y = 102 instead of 61.
    SettingList list({{u"orientation", u"portrait"}, {u"orientation", u"landscape"}, {u"duplex", u"opentoleft"}});
    ASSERT_EQ(lib.paint(handle, list.head(), kA4, kUnknown, target.dc()), 1);
    EXPECT_EQ(target.at(150, 61), kTopEdge) << "portrait: the first node counts";
    EXPECT_EQ(target.at(280, 200), kBackground) << "duplex";
  }
  {
    // duplex is kept by this handle; a fresh handle starts from the defaults.
    Target target(400, 400);
    // Names only the staple, so anything seen of duplex in the next paint must come from what the
    // handle stored earlier.
    SettingList list(Settings{{u"staple", u"off"}});
    ASSERT_EQ(lib.paint(handle, list.head(), kUnknown, kUnknown, target.dc()), 1);
    EXPECT_EQ(target.at(280, 200), kBackground);
    void* fresh = lib.create();
    Target other(400, 400);
    ASSERT_EQ(lib.paint(fresh, list.head(), kUnknown, kUnknown, other.dc()), 1);
    // Column 280 is the first one past the page content, so on the uncut sheet of a fresh handle
    // it is plain paper.
    EXPECT_EQ(other.at(280, 200), kWhite);
    lib.release(fresh);
  }
  lib.release(handle);
  // Read after the release, so that objects freed with the handle are covered too.
  auto report = tesnav::gdi::objectReport();
  EXPECT_TRUE(report.deletedWhileSelected.empty() && report.dcsDeletedWithSelections.empty()) << report.text();
}

TEST(OutputImageModule, CallLogOfASheet) {
  Library lib;
  ASSERT_TRUE(lib.loaded());
  void* handle = lib.create();
  Target target(400, 400);
  // Switched on after the bitmap was set up and off right after the paint, so that the test's own
  // GDI calls stay out of the log.
  tesnav::gdi::setCallLog(true);
  SettingList list(Settings{{u"orientation", u"portrait"}});
  ASSERT_EQ(lib.paint(handle, list.head(), kA4, kA4, target.dc()), 1);
  tesnav::gdi::setCallLog(false);
  auto calls = tesnav::gdi::callTexts(target.dc());
  // Gives the position of the first equal call, or -1 when there is none.
  auto indexOf = [&](const std::string& text) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == text) return static_cast<int>(i);
    return -1;
  };
  // Shadow, then the white sheet cut to its front, then the edges.
  int shadow = indexOf("Rectangle(106, 65, 301, 342)");
  int inner = indexOf("Rectangle(107, 66, 300, 341)");
  // Later calls paint over earlier ones. Outer shadow, inner shadow, sheet is the only order that
  // leaves narrow shadow strips at the right and bottom.
  int sheet = indexOf("Rectangle(102, 61, 299, 340)");
  // This has to stop the test: with a missing shadow at -1, the greater-than checks below would
  // pass for any call found.
  ASSERT_GE(shadow, 0);
  EXPECT_GT(inner, shadow);
  EXPECT_GT(sheet, inner);
  // LineTo does not paint its end point, so a line to y = 340 is what fills row 339.
  EXPECT_GT(indexOf("LineTo(298, 340)"), sheet);
  // Mode 3 is COLORONCOLOR, which drops rows and columns when shrinking instead of blending them.
  EXPECT_GE(indexOf("SetStretchBltMode(3)"), 0);
  // The page is copied at its own size from the top-left of the content.
  int stretch = -1;
  // Only the start of the call is compared, because the rest holds the source arguments. 121 + 159
  // = 280 and 91 + 226 = 317 are the content's right and bottom.
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].rfind("StretchBlt(121, 91, 159, 226, ", 0) == 0) stretch = static_cast<int>(i);
  // The mode affects only the copies made after it is set. A missing copy leaves -1 and fails here
  // too.
  EXPECT_GT(stretch, indexOf("SetStretchBltMode(3)"));
  lib.release(handle);
}

TEST_P(OutputImagePreview, Paints) {
  const Preview& p = GetParam();
  Library lib;
  ASSERT_TRUE(lib.loaded());
  void* handle = lib.create();
  ASSERT_NE(handle, nullptr);
  Target target(400, 400);
  SettingList list(p.settings);
  ASSERT_EQ(lib.paint(handle, list.head(), kA4, kUnknown, target.dc()), 1);
  // Saved before the checks, so that a failing case also leaves a picture to look at.
  savePreview(target, p.name);
  p.check(target);
  lib.release(handle);
  auto report = tesnav::gdi::objectReport();
  EXPECT_TRUE(report.deletedWhileSelected.empty() && report.dcsDeletedWithSelections.empty()) << report.text();
}

INSTANTIATE_TEST_SUITE_P(Settings, OutputImagePreview, ::testing::ValuesIn(kPreviews),
                         [](const ::testing::TestParamInfo<Preview>& info) {
                           std::string name = info.param.name;
                           // gtest accepts only letters, digits and underscores here:
                           // "duplex-left" becomes "duplex_left". The cast is needed because
                           // isalnum is undefined for negative char values.
                           for (auto& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A GDI object that cannot be made: only a failing sheet fails the paint;
// a failing element leaves itself and the ones after it undrawn; nothing leaks.
TEST(OutputImageModule, GdiFailuresAndWhatTheyLeaveUndrawn) {
  Library lib;
  ASSERT_TRUE(lib.loaded());
  void* handle = lib.create();
  // Four pages and a staple put the sheet, the grid, the numbers, the arrows and the staple into
  // one picture, so each failure shows how far the drawing got.
  SettingList fourUp(Settings{{u"layout", u"4pagespersheet"}, {u"staple", u"topleft"}});
  // Counted with the handle alive but no bitmap yet, which is why the loop expects exactly two
  // more.
  int before = tesnav::gdi::liveObjects();
  struct Case {
    const char* failing;
    int result;
    bool sheet, grid, marks;
  } cases[] = {
      {"CreateSolidBrush", 0, false, false, false},  // the sheet's shadow
      {"CreateFontW", 1, true, true, true},          // numbers only: arrows and staples stay
      {"CreateRectRgn", 0, false, false, false},     // the sheet's own clip
      {"CreateCompatibleDC", 1, true, true, true},   // no off-screen page in a 4-up sheet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // Must be made before the failure is switched on, as it needs a DC and a bitmap of its own.
    Target target(400, 400);
    std::string failing = c.failing;
    tesnav::gdi::setCreationFailure([&](const std::string& call) { return call == failing; });
    EXPECT_EQ(lib.paint(handle, fourUp.head(), kA4, kA4, target.dc()), c.result);
    // The hook refers to a local string, so it is removed before that string goes out of scope.
    tesnav::gdi::setCreationFailure(nullptr);
    EXPECT_EQ(target.at(200, 80) == kWhite, c.sheet);
    EXPECT_EQ(target.count(kGrid) > 0, c.grid);
    EXPECT_EQ(target.count(kMarkGrey) > 0, c.marks);
    EXPECT_EQ(tesnav::gdi::liveObjects(), before + 2)
        << tesnav::gdi::objectReport().text();  // the target's DC and bitmap
  }
  {
    // The page image's clip fails: the page turn, the page order and the staples are not drawn.
    Target target(400, 400);
    int regions = 0;
    // Lets the first region through, which is the sheet's own clip, and fails only the second.
    tesnav::gdi::setCreationFailure([&](const std::string& call) { return call == "CreateRectRgn" && ++regions == 2; });
    // The paint still reports success, because the sheet itself was drawn.
    EXPECT_EQ(lib.paint(handle, fourUp.head(), kA4, kA4, target.dc()), 1);
    tesnav::gdi::setCreationFailure(nullptr);
    EXPECT_EQ(target.at(200, 80), kWhite);
    EXPECT_EQ(target.count(kGrid), 0);
    EXPECT_EQ(target.count(kMarkGrey), 0);
    EXPECT_EQ(target.count(kStaple), 0);
  }
  lib.release(handle);
  auto report = tesnav::gdi::objectReport();
  EXPECT_TRUE(report.deletedWhileSelected.empty() && report.dcsDeletedWithSelections.empty()) << report.text();
}

// "16" of a 16-up sheet in the order down, then left: its last digit sits
// where a single digit would, centred on the lower-left cell's centre.
TEST(OutputImageModule, LastNumberIsAlignedOnItsLastDigit) {
  Library lib;
  ASSERT_TRUE(lib.loaded());
  void* handle = lib.create();
  Target target(400, 400);
  // The font the page order uses, measured on the same DC.
  HFONT font =
      CreateFontW(-MulDiv(24, GetDeviceCaps(target.dc(), LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, 0x11, u"Tahoma");
  // The font is put in only for measuring. The old one goes back before DeleteObject, since a font
  // must not be deleted while a DC has it selected.
  HGDIOBJ old = SelectObject(target.dc(), font);
  TEXTMETRICW tm{};
  GetTextMetricsW(target.dc(), &tm);
  SIZE extent{};
  GetTextExtentPoint32W(target.dc(), u"16", 2, &extent);
  SelectObject(target.dc(), old);
  DeleteObject(font);
  // Sheet (102, 61, 298, 339): the lower-left cell centre is (200 - 72, 200 + 102).
  const int x = 128 - tm.tmAveCharWidth / 2 - (extent.cx / 2) * 1;
  // The y passed to TextOutW is the top of the text, so half the text height is taken off the cell
  // centre at 302.
  const int y = 302 - tm.tmHeight / 2;
  const std::string expected = "TextOutW(" + std::to_string(x) + ", " + std::to_string(y) + ", \"16\")";
  // This order starts at the top right, so "1" belongs to the cell centred on (200 + 72, 200 -
  // 102) = (272, 98). With a single digit there is no extra shift to the left.
  const std::string first = "TextOutW(" + std::to_string(272 - tm.tmAveCharWidth / 2) + ", " +
                            std::to_string(98 - tm.tmHeight / 2) + ", \"1\")";
  tesnav::gdi::setCallLog(true);
  SettingList list(Settings{{u"layout", u"16pagespersheet"}, {u"pageorder", u"downthenleft"}});
  ASSERT_EQ(lib.paint(handle, list.head(), kA4, kA4, target.dc()), 1);
  tesnav::gdi::setCallLog(false);
  auto calls = tesnav::gdi::callTexts(target.dc());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), expected), 2) << "white bold, then the mark colour";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), first), 2);
  lib.release(handle);
}

// Tiny bitmaps: booklet pages without width, turn boxes without shading;
// nothing divides by zero and every paint succeeds.
TEST(OutputImageModule, TinyBitmapsPaint) {
  Library lib;
  ASSERT_TRUE(lib.loaded());
  void* handle = lib.create();
  SettingList list(Settings{
      {u"booklet", u"on"}, {u"orientation", u"portrait"}, {u"punch", u"3atright"}, {u"staple", u"toprightslant"}});
  // One handle serves every size, so each paint must work out its geometry afresh and keep nothing
  // from the bitmap before.
  for (int size = 1; size <= 80; ++size) {
    Target target(size, size);
    EXPECT_EQ(lib.paint(handle, list.head(), kA4, kA4, target.dc()), 1) << size;
  }
  Target none(0, 0);  // a DC whose bitmap is the 1 x 1 default
  EXPECT_EQ(lib.paint(handle, list.head(), kA4, kA4, none.dc()), 1);
  lib.release(handle);
}

// The shading of a left turn: one-pixel columns (E.right - i - 1, E.top, E.right - i, C.bottom),
// darkest at the page's right edge.
TEST(OutputImageModule, CallLogOfTheTurnShading) {
  Library lib;
  ASSERT_TRUE(lib.loaded());
  void* handle = lib.create();
  Target target(400, 400);
  tesnav::gdi::setCallLog(true);
  SettingList list(Settings{{u"duplex", u"opentoleft"}});
  ASSERT_EQ(lib.paint(handle, list.head(), kA4, kA4, target.dc()), 1);
  tesnav::gdi::setCallLog(false);
  // Read without naming a DC, because CreatePen takes none and would not belong to the target's
  // calls.
  auto calls = tesnav::gdi::callTexts();
  auto has = [&](const std::string& text) { return std::count(calls.begin(), calls.end(), text); };
  // turnRect (226, 34, 260, 339), front bottom 339: n = 17 columns, s = 75 / 17 = 4.
  EXPECT_EQ(has("Rectangle(259, 34, 260, 339)"), 1);
  // The last column, i = 16: 260 - 16 - 1 = 243. Column 242 would be i = 17 and must not be drawn.
  EXPECT_EQ(has("Rectangle(243, 34, 244, 339)"), 1);
  EXPECT_EQ(has("Rectangle(242, 34, 243, 339)"), 0);
  EXPECT_EQ(has("CreatePen(0, 1, RGB(184,184,184))"), 1);
  // The lightest column: 16 steps of 4 above the darkest, 184 + 64 = 248.
  EXPECT_EQ(has("CreatePen(0, 1, RGB(248,248,248))"), 1);
  EXPECT_EQ(has("PathToRegion()"), 1);
  EXPECT_EQ(target.at(259, 200), RGB(184, 184, 184));
  lib.release(handle);
}

namespace {
// The call log of one paint of the settings on a 400 x 400 bitmap.
std::vector<std::string> paintCalls(const Settings& settings) {
  Library lib;
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is only
  // recorded here.
  EXPECT_TRUE(lib.loaded());
  void* handle = lib.create();
  Target target(400, 400);
  // The log outlives a single paint and the callers paint several times, so leftovers would be
  // added to the next count.
  tesnav::gdi::clearCallLog();
  tesnav::gdi::setCallLog(true);
  SettingList list(settings);
  EXPECT_EQ(lib.paint(handle, list.head(), kA4, kA4, target.dc()), 1);
  tesnav::gdi::setCallLog(false);
  lib.release(handle);
  return tesnav::gdi::callTexts();
}

size_t countOf(const std::vector<std::string>& calls, const std::string& text) {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), text));
}
size_t countStarting(const std::vector<std::string>& calls, const std::string& prefix) {
  // rfind with position 0 tries a match only at the start of the text, which makes it a prefix
  // test.
  return static_cast<size_t>(
      std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}
}  // namespace

// Which turns a picture draws: every turn fills its page shape through one
// region; the left turn shades one-pixel columns, the top turn one-pixel rows.
TEST(OutputImageModule, TheTurnsADuplexOrBookletPictureDraws) {
  struct Case {
    const char* what;
    Settings settings;
    size_t turns;
  } cases[] = {
      {"left binding, any orientation", {{u"duplex", u"opentoleft"}, {u"orientation", u"landscape"}}, 1},
      {"top binding", {{u"duplex", u"opentotop"}}, 1},
      {"booklet portrait", {{u"booklet", u"on"}, {u"orientation", u"portrait"}}, 1},
      {"booklet landscape", {{u"booklet", u"on"}, {u"orientation", u"landscape"}}, 1},
      {"left binding, booklet, landscape: both",
       {{u"duplex", u"opentoleft"}, {u"booklet", u"on"}, {u"orientation", u"landscape"}},
       2},
      {"booklet in another orientation: none", {{u"booklet", u"on"}, {u"orientation", u"sideways"}}, 0},
      {"neither", {{u"duplex", u"off"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each turn makes one region from its path, so counting that call counts the turns.
    EXPECT_EQ(countOf(paintCalls(c.settings), "PathToRegion()"), c.turns);
  }
}

// The slanted text lines of a left turn: inside the right two thirds of the
// turn box, curves from its right edge every 4 pixels from E.top + 8, the
// second pass one pixel lower; only for one page per sheet at 100 percent.
TEST(OutputImageModule, TheTurningPageCarriesTextLinesAtOneHundredPercent) {
  struct Case {
    Settings settings;
    bool lines;
  } cases[] = {
      {{{u"duplex", u"opentoleft"}}, true},
      {{{u"duplex", u"opentoleft"}, {u"reduceenlarge", u"zoom"}, {u"zoomvalue", u"100"}}, true},
      {{{u"duplex", u"opentoleft"}, {u"reduceenlarge", u"zoom"}, {u"zoomvalue", u"120"}}, false},
      {{{u"duplex", u"opentoleft"}, {u"layout", u"2pagespersheet"}}, false},
  };
  for (const Case& c : cases) {
    auto calls = paintCalls(c.settings);
    // turnRect (226, 34, 260, 339): the clip starts a third in, at 237.
    EXPECT_EQ(countOf(calls, "CreateRectRgn(237, 34, 260, 339)"), c.lines ? 1u : 0u);
    // First pass y = 42 .. 326 (y + 1 < 331), second pass y = 43 .. 327
    // (y < 331), both every 4: 72 curves each.
    EXPECT_EQ(countOf(calls, "MoveToEx(260, 42)"), c.lines ? 1u : 0u);
    EXPECT_EQ(countOf(calls, "MoveToEx(260, 326)"), c.lines ? 1u : 0u);
    EXPECT_EQ(countOf(calls, "MoveToEx(260, 43)"), c.lines ? 1u : 0u);
    EXPECT_EQ(countOf(calls, "MoveToEx(260, 327)"), c.lines ? 1u : 0u);
    // 330 is the next step after 326, but 330 + 1 is not below 331, so the first pass ends before
    // it.
    EXPECT_EQ(countOf(calls, "MoveToEx(260, 330)"), 0u);
    // (326 - 42) / 4 + 1 = 72 curves a pass. Counting by prefix also catches starts at a wrong
    // height.
    EXPECT_EQ(countStarting(calls, "MoveToEx(260, "), c.lines ? 72u + 72u : 0u);
  }
}
