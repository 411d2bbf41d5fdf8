// The graphics engine stand-in: surfaces and pixel transfers, palettes and
// translations, path and clip enumeration, brush realisation through the
// driver's hook, and fonts and strings from real TrueType files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tesnav/Ddi.h"
#include "winddi.h"

using namespace tesnav::ddi;

namespace {

// Owns one surface for the length of a scope. The handle is declared before the locked pointer
// because members are initialised in that order and the lock needs the handle.
struct Bitmap {
  HSURF handle;
  SURFOBJ* so;
  // A null bits pointer leaves the engine to allocate the pixels. Rows run from the top down
  // unless the caller passes 0 for fl, which makes a bottom-up bitmap with a negative stride.
  Bitmap(LONG cx, LONG cy, ULONG format, FLONG fl = BMF_TOPDOWN)
      : handle(reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, fl, nullptr))),
        so(EngLockSurface(handle)) {}
  // Released in the reverse order of construction: the lock is given back before the surface it
  // refers to is deleted.
  ~Bitmap() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
};

// Walks a path from its start and returns one entry for each record, with the points copied into
// the parallel list. The list is appended to and not cleared, so a caller that passes the same one
// twice finds the later path's points after the earlier ones; such callers look only at the size
// of the result.
std::vector<PATHDATA> records(PATHOBJ* path, std::vector<std::vector<POINTFIX>>& points) {
  std::vector<PATHDATA> out;
  PATHOBJ_vEnumStart(path);
  PATHDATA pd;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &pd);
    // An empty path yields a record of no points, which must not be counted as a figure. The test
    // comes after the fetch because the last real record arrives together with a FALSE result.
    if (pd.count == 0) break;
    out.push_back(pd);
    points.emplace_back(pd.pptfx, pd.pptfx + pd.count);
  } while (more);
  return out;
}

}  // namespace

TEST(DdiSurfaceTest, BitmapsHaveTheirStrideOrderAndErase) {
  Bitmap top(5, 3, BMF_24BPP);
  ASSERT_NE(top.so, nullptr);
  EXPECT_EQ(top.so->lDelta, 16);  // 15 bytes rounded up to a DWORD
  // Three rows of 16 bytes, padding included.
  EXPECT_EQ(top.so->cjBits, 48u);
  EXPECT_EQ(top.so->pvScan0, top.so->pvBits);
  EXPECT_EQ(top.so->iType, STYPE_BITMAP);
  Bitmap bottom(5, 3, BMF_8BPP, 0);
  // Five one-byte pixels round up to 8, and the sign tells that the next row down lies lower in
  // memory.
  EXPECT_EQ(bottom.so->lDelta, -8);
  // The first scan line of a bottom-up bitmap is the last in memory: two rows of 8 bytes past the
  // start of the bits.
  EXPECT_EQ(static_cast<BYTE*>(bottom.so->pvScan0), static_cast<BYTE*>(bottom.so->pvBits) + 16);

  // Right and bottom edges are left out, so this covers just the pixels at x 1 and 2 of row 1.
  RECTL r{1, 1, 3, 2};
  // The colour has more bits than the format holds; a 24-bit pixel keeps the low 24, so it reads
  // back as 0xFFFFFF.
  ASSERT_TRUE(EngEraseSurface(top.so, &r, 0xFFFFFFFF));
  EXPECT_EQ(pixel(top.so, 1, 1), 0xFFFFFFu);
  EXPECT_EQ(pixel(top.so, 2, 1), 0xFFFFFFu);
  // The first pixel past the right edge still holds the zero a new bitmap starts with.
  EXPECT_EQ(pixel(top.so, 3, 1), 0u);
  EXPECT_EQ(pixel(top.so, 1, 0), 0u);
  // Outside the surface the answer is all 32 bits set, a value that no 24-bit pixel can give, so
  // it cannot be mistaken for white.
  EXPECT_EQ(pixel(top.so, 9, 9), 0xFFFFFFFFu);

  // Sizes that cannot be allocated fail instead of wrapping.
  EXPECT_EQ(EngCreateBitmap(SIZEL{0x7FFFFFFF, 0x7FFFFFFF}, 0, BMF_24BPP, 0, nullptr), nullptr);
  // A bitmap with no width is refused as well, not made empty.
  EXPECT_EQ(EngCreateBitmap(SIZEL{0, 1}, 0, BMF_24BPP, 0, nullptr), nullptr);
}

TEST(DdiSurfaceTest, DeviceSurfacesAreAssociatedAndMarked) {
  HSURF s = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(0x10), SIZEL{100, 200}, BMF_24BPP);
  ASSERT_NE(s, nullptr);
  // One table entry with a null function is enough here, since nothing in this test makes the
  // engine call the driver.
  DRVFN fns[] = {{INDEX_DrvEnablePDEV, nullptr}};
  DRVENABLEDATA ded{0x30000, 1, fns};
  HDEV dev = createDevice(ded, reinterpret_cast<DHPDEV>(0x20));
  // Without a device there is nothing to associate with, so the call fails and leaves the surface
  // free for the real association below.
  EXPECT_FALSE(EngAssociateSurface(s, nullptr, HOOK_BITBLT));
  ASSERT_TRUE(EngAssociateSurface(s, dev, 0x24EB));
  ASSERT_TRUE(EngMarkBandingSurface(s));
  SurfaceInfo info = surfaceInfo(s);
  EXPECT_TRUE(info.known && info.banding);
  // The hook flags come back just as they were passed.
  EXPECT_EQ(info.hooks, 0x24EBu);
  EXPECT_EQ(info.type, STYPE_DEVICE);
  SURFOBJ* so = EngLockSurface(s);
  // The locked surface carries the device's own handle, which it can only have got through the
  // association.
  EXPECT_EQ(so->dhpdev, reinterpret_cast<DHPDEV>(0x20));
  EXPECT_EQ(so->sizlBitmap.cx, 100);
  // A device surface has no bits the engine could touch.
  EXPECT_FALSE(EngEraseSurface(so, nullptr, 0));
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(s));
  // Deleting again reports failure, and a query on the stale handle says it is unknown; neither
  // may touch the freed object.
  EXPECT_FALSE(EngDeleteSurface(s));
  EXPECT_FALSE(surfaceInfo(s).known);
  // The device goes last, after the surface associated with it.
  deleteDevice(dev);
}

TEST(DdiSurfaceTest, CopyBitsTranslatesAnIndexedSourceThroughItsPalette) {
  // Position is the pixel value: index 1 is red, 2 green and 3 blue, written as 0xRRGGBB.
  ULONG entries[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  HPALETTE src = EngCreatePalette(PAL_INDEXED, 4, entries, 0, 0, 0);
  HPALETTE dst = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  ASSERT_TRUE(src && dst);
  // From an indexed palette to a direct colour one the translation is a table with one entry for
  // each source index, hence the table flag and the count of 4.
  XLATEOBJ* xlate = createXlate(src, dst);
  EXPECT_EQ(xlate->flXlate & XO_TABLE, static_cast<FLONG>(XO_TABLE));
  EXPECT_EQ(xlate->cEntries, 4u);
  ULONG pal[4] = {};
  EXPECT_EQ(XLATEOBJ_cGetPalette(xlate, XO_SRCPALETTE, 4, pal), 4u);
  EXPECT_EQ(pal[1], 0xFF0000u);

  Bitmap source(4, 1, BMF_8BPP);
  // Each pixel holds its own x as its index, so the copied colours tell which source pixel and
  // which palette entry they came from.
  for (LONG x = 0; x < 4; ++x) setPixel(source.so, x, 0, static_cast<ULONG>(x));
  Bitmap dest(4, 2, BMF_24BPP);
  // Just the second row is written; the first must stay zero, which shows that the source origin
  // is paired with the rectangle's corner and not with the surface's.
  RECTL r{0, 1, 4, 2};
  POINTL origin{0, 0};
  ASSERT_TRUE(EngCopyBits(dest.so, source.so, nullptr, xlate, &r, &origin));
  EXPECT_EQ(pixel(dest.so, 1, 1), 0xFF0000u);
  EXPECT_EQ(pixel(dest.so, 3, 1), 0x0000FFu);
  EXPECT_EQ(pixel(dest.so, 1, 0), 0u);
  // The 24-bit bytes are blue, green, red.
  EXPECT_EQ(static_cast<BYTE*>(dest.so->pvScan0)[dest.so->lDelta + 3 + 2], 0xFF);
  // RGB palette colours go the other way round; indexed targets take the nearest entry.
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  // With red in the low byte, 0x0000FF is pure red and comes out as 0xFF0000.
  EXPECT_EQ(paletteColor(rgb, 0x0000FF), 0xFF0000u);
  // No entry equals this colour. Entry 2, 0x00FF00, is off by 16, 15 and 16 in the three channels,
  // far closer than the others.
  EXPECT_EQ(paletteIndex(src, 0x10F010), 2u);
  deleteXlate(xlate);
  EngDeletePalette(src);
  EngDeletePalette(dst);
  EngDeletePalette(rgb);
}

TEST(DdiSurfaceTest, BitBltAppliesRopBrushAndComplexClip) {
  Bitmap dest(10, 10, BMF_24BPP);
  ASSERT_TRUE(EngEraseSurface(dest.so, nullptr, 0xFFFFFF));
  // Two columns with a gap from x 3 to 5. Together with the rectangle below, which spans x 2 to 7
  // and rows 2 and 3, they let through x 2, 6 and 7.
  CLIPOBJ* clip = createClip({RECTL{0, 0, 3, 10}, RECTL{6, 0, 10, 10}}, RECTL{0, 0, 10, 10});
  EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
  BRUSHOBJ* brush = createSolidBrush(0x123456);
  RECTL r{2, 2, 8, 4};
  // 0xF0F0 copies the brush, so no source surface is needed. Both bytes of the code are the same
  // operation because there is no mask to choose between them.
  ASSERT_TRUE(EngBitBlt(dest.so, nullptr, nullptr, clip, nullptr, &r, nullptr, nullptr, brush, nullptr, 0xF0F0));
  EXPECT_EQ(pixel(dest.so, 2, 2), 0x123456u);
  EXPECT_EQ(pixel(dest.so, 4, 2), 0xFFFFFFu);  // clipped away
  EXPECT_EQ(pixel(dest.so, 7, 3), 0x123456u);
  // Row 4 is the rectangle's bottom edge, which is left out.
  EXPECT_EQ(pixel(dest.so, 7, 4), 0xFFFFFFu);
  // DSTINVERT needs neither source nor brush.
  RECTL all{0, 0, 10, 10};
  ASSERT_TRUE(EngBitBlt(dest.so, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, nullptr, nullptr, 0x5555));
  // White inverts to 0, and the brush's 0x123456 to 0xEDCBA9, each byte taken from 0xFF.
  EXPECT_EQ(pixel(dest.so, 4, 2), 0u);
  EXPECT_EQ(pixel(dest.so, 2, 2), 0xEDCBA9u);
  // A source ROP without a source fails.
  EXPECT_FALSE(
      EngBitBlt(dest.so, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, nullptr, nullptr, 0xCCCC));
  deleteBrush(brush);
  deleteClip(clip);
}

TEST(DdiSurfaceTest, StretchHalftonesReductionsAndMirrors) {
  // Columns alternate black and white and the two rows are alike, so an average and a picked pixel
  // cannot be confused.
  Bitmap source(4, 2, BMF_24BPP);
  for (LONG x = 0; x < 4; ++x)
    for (LONG y = 0; y < 2; ++y) setPixel(source.so, x, y, (x % 2) ? 0xFFFFFF : 0x000000);
  Bitmap dest(2, 1, BMF_24BPP);
  RECTL d{0, 0, 2, 1}, s{0, 0, 4, 2};
  ASSERT_TRUE(
      EngStretchBlt(dest.so, source.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, HALFTONE));
  // Each target pixel covers two columns by two rows: two black and two white pixels sum to 510 in
  // each channel, and 510 / 4 = 127.5 rounds up to 128, or 0x80.
  EXPECT_EQ(pixel(dest.so, 0, 0), 0x808080u);
  ASSERT_TRUE(
      EngStretchBlt(dest.so, source.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, COLORONCOLOR));
  // Without averaging one source pixel is taken: target x 0 maps to source x 0 * 4 / 2 = 0, which
  // is black.
  EXPECT_EQ(pixel(dest.so, 0, 0), 0u);
  // Enlarge and mirror horizontally.
  Bitmap wide(8, 1, BMF_24BPP);
  // A left edge greater than the right one asks for mirroring. Eight pixels over four give source
  // x = 3 - x * 4 / 8, so x 2 reads 3 - 1 = 2.
  RECTL mirrored{8, 0, 0, 1}, src{0, 0, 4, 1};
  ASSERT_TRUE(EngStretchBlt(wide.so, source.so, nullptr, nullptr, nullptr, nullptr, nullptr, &mirrored, &src, nullptr,
                            COLORONCOLOR));
  EXPECT_EQ(pixel(wide.so, 0, 0), 0xFFFFFFu);  // source x = 3
  EXPECT_EQ(pixel(wide.so, 2, 0), 0u);         // source x = 2
  EXPECT_EQ(pixel(wide.so, 7, 0), 0u);         // source x = 0
}

TEST(DdiPathTest, FiguresEnumerateAsRecords) {
  PATHOBJ* path = createPath();
  pathRectangle(path, RECTL{1, 2, 5, 6});
  pathEllipse(path, RECTL{0, 0, 10, 10});
  pathMoveTo(path, fix(20, 20));
  pathLineTo(path, fix(30, 20));
  pathBezierTo(path, fix(31, 21), fix(32, 22), fix(33, 23));
  std::vector<std::vector<POINTFIX>> pts;
  auto recs = records(path, pts);
  // One record for the rectangle, two for the ellipse and two for the open figure: a change
  // between straight lines and curves starts a new record.
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(recs[0].flags, static_cast<FLONG>(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE));
  ASSERT_EQ(pts[0].size(), 4u);
  // Path coordinates are fixed point with four fraction bits, so a whole pixel is 16 units. The
  // third corner is the one opposite the start.
  EXPECT_EQ(pts[0][2].x, 5 * 16);
  EXPECT_EQ(pts[0][2].y, 6 * 16);
  // The ellipse's start point stands alone in a record of its own, because the curves that follow
  // need a record with the Bezier flag. Four curves of three points each make the 12 below.
  EXPECT_EQ(recs[1].flags, static_cast<FLONG>(PD_BEGINSUBPATH));
  EXPECT_EQ(pts[1].size(), 1u);
  EXPECT_EQ(recs[2].flags, static_cast<FLONG>(PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE));
  EXPECT_EQ(pts[2].size(), 12u);
  // Here the start point shares its record with the line's end. The curve record then ends the
  // figure without the close flag, since the path was never closed.
  EXPECT_EQ(recs[3].flags, static_cast<FLONG>(PD_BEGINSUBPATH));
  EXPECT_EQ(pts[3].size(), 2u);
  EXPECT_EQ(recs[4].flags, static_cast<FLONG>(PD_BEZIERS | PD_ENDSUBPATH));
  EXPECT_TRUE(path->fl & PO_BEZIERS);
  RECTFX bounds;
  PATHOBJ_vGetBounds(path, &bounds);
  // Bounds span all the figures: the right edge is the end of the last curve and the top is that
  // of the ellipse.
  EXPECT_EQ(bounds.xRight, 33 * 16);
  EXPECT_EQ(bounds.yTop, 0);
  EngDeletePath(path);
}

TEST(DdiPathTest, PointListsAddWhatTheirPointsOneByOneAdd) {
  const POINTFIX pts[] = {fix(1, 1), fix(2, 2), fix(3, 3), fix(4, 4), fix(5, 5), fix(6, 6), fix(7, 7), fix(8, 8)};
  PATHOBJ* byOne = createPath();
  PATHOBJ* byList = createPath();
  // Both paths need a current point before lines or curves can be added, and the same one so that
  // their records can be compared.
  for (PATHOBJ* p : {byOne, byList}) pathMoveTo(p, fix(0, 0));
  for (size_t i = 0; i < 3; ++i) pathLineTo(byOne, pts[i]);
  pathBezierTo(byOne, pts[3], pts[4], pts[5]);
  pathLinesTo(byList, pts, 3);
  // The last two points make no curve and are left out.
  pathBeziersTo(byList, pts + 3, 5);
  // A list of no points, and one too short for a single curve, must leave the path as it was: no
  // record, no count, no flag.
  pathLinesTo(byList, pts, 0);
  pathBeziersTo(byList, pts, 2);
  std::vector<std::vector<POINTFIX>> onePoints, listPoints;
  auto one = records(byOne, onePoints);
  auto list = records(byList, listPoints);
  // Records must also be split in the same places, so the lists may not start a new one where
  // single calls would go on with the last.
  ASSERT_EQ(list.size(), one.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(list[i].flags, one[i].flags);
    ASSERT_EQ(listPoints[i].size(), onePoints[i].size());
    for (size_t k = 0; k < onePoints[i].size(); ++k) {
      EXPECT_EQ(listPoints[i][k].x, onePoints[i][k].x);
      EXPECT_EQ(listPoints[i][k].y, onePoints[i][k].y);
    }
  }
  // The running curve count and the flags are kept apart from the points, so they are compared on
  // their own.
  EXPECT_EQ(byList->cCurves, byOne->cCurves);
  EXPECT_EQ(byList->fl, byOne->fl);
  EngDeletePath(byOne);
  EngDeletePath(byList);
}

// The engine knows every path it made and has not deleted, through many
// made and deleted in turn, and a path deleted twice is deleted once.
TEST(DdiPathTest, EveryLivePathIsKnownThroughManyMadeAndDeleted) {
  // The two lists run in parallel: marks[i] is the x coordinate given to alive[i], and so the
  // path's identity when it is read back.
  std::vector<PATHOBJ*> alive;
  std::vector<LONG> marks;
  LONG mark = 0;
  // Survivors pile up from round to round: 1500 paths shrink to 750, then 2250 to 1125, so the
  // engine's table grows while entries are also being taken out of it.
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 1500; ++i) {
      PATHOBJ* p = createPath();
      pathMoveTo(p, fix(mark, 0));
      pathLineTo(p, fix(mark, 1));
      alive.push_back(p);
      marks.push_back(mark++);
    }
    // Every other one goes, some twice.
    std::vector<PATHOBJ*> kept;
    std::vector<LONG> keptMarks;
    for (size_t i = 0; i < alive.size(); ++i) {
      // Adding the round flips which half survives: even positions go in round 0 and odd ones in
      // round 1.
      if ((i + size_t(round)) % 2) {
        kept.push_back(alive[i]);
        keptMarks.push_back(marks[i]);
        continue;
      }
      EngDeletePath(alive[i]);
      // No path is made between the two deletions, so the address cannot yet belong to a newer
      // path and the second call must simply do nothing.
      if (i % 3 == 0) EngDeletePath(alive[i]);
    }
    alive.swap(kept);
    marks.swap(keptMarks);
    // All survivors are read after the deletions. One lost from the table, or mixed up with
    // another, would give no records or a foreign mark.
    for (size_t i = 0; i < alive.size(); ++i) {
      std::vector<std::vector<POINTFIX>> pts;
      const auto recs = records(alive[i], pts);
      ASSERT_EQ(recs.size(), 1u) << round << " " << i;
      ASSERT_EQ(pts[0].size(), 2u);
      EXPECT_EQ(pts[0][0].x, marks[i] * 16);
    }
  }
  for (PATHOBJ* p : alive) EngDeletePath(p);
}

// The engine keeps deleted objects for the next ones made: whatever the
// last ones held (points, an enumeration part way, an outline, a realised
// brush), the next ones answer only for themselves.
TEST(DdiObjectTest, ObjectsMadeAfterOthersWentHoldNothingOfThem) {
  // Shared by the pattern brushes of all rounds, so it is deleted only after the last of them.
  HSURF pattern = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  // A plain bitmap with no device associated, so no driver hook can realise a brush made for it.
  Bitmap target(16, 16, BMF_24BPP);
  for (int round = 0; round < 3; ++round) {
    std::vector<PATHOBJ*> paths;
    std::vector<CLIPOBJ*> clips;
    std::vector<BRUSHOBJ*> brushes;
    for (int i = 0; i < 4; ++i) {
      PATHOBJ* ellipse = createPath();
      pathEllipse(ellipse, RECTL{0, 0, 40, 30});
      // A second ellipse gives the path further records, so that the single fetch below leaves its
      // enumeration in the middle.
      pathEllipse(ellipse, RECTL{100, 100, 140, 130});
      PATHDATA pd;
      PATHOBJ_vEnumStart(ellipse);
      PATHOBJ_bEnum(ellipse, &pd);  // left part way
      clips.push_back(createPathClip(ellipse, RECTL{0, 0, 200, 200}));
      paths.push_back(ellipse);
      BRUSHOBJ* realised = createPatternBrush(pattern, nullptr, target.so);
      // Puts realisation memory on the brush directly, without a driver, so that the brush carries
      // something a later one could wrongly inherit.
      ASSERT_NE(BRUSHOBJ_pvAllocRbrush(realised, 16), nullptr);
      brushes.push_back(realised);
    }
    // The paths go before the clips made from them, so a clip must not need its path any more by
    // then.
    for (PATHOBJ* p : paths) EngDeletePath(p);
    for (CLIPOBJ* c : clips) deleteClip(c);
    for (BRUSHOBJ* b : brushes) deleteBrush(b);

    // As many objects of each kind are made one after another as were just deleted, giving the
    // kept ones a chance to come back into use.
    for (int i = 0; i < 4; ++i) {
      PATHOBJ* line = createPath();
      EXPECT_EQ(line->cCurves, 0u);
      EXPECT_EQ(line->fl, 0u);
      PATHDATA pd;
      PATHOBJ_vEnumStart(line);
      // The old enumeration stood at a second record; a new path has none, so the fetch returns
      // FALSE and sets the count to 0.
      EXPECT_FALSE(PATHOBJ_bEnum(line, &pd));
      EXPECT_EQ(pd.count, 0u);
      pathMoveTo(line, fix(3, 4));
      pathLineTo(line, fix(5, 6));
      std::vector<std::vector<POINTFIX>> pts;
      const auto recs = records(line, pts);
      ASSERT_EQ(recs.size(), 1u);
      EXPECT_EQ(recs[0].flags, static_cast<FLONG>(PD_BEGINSUBPATH | PD_ENDSUBPATH));
      ASSERT_EQ(pts[0].size(), 2u);
      EXPECT_EQ(pts[0][1].x, 5 * 16);
      EXPECT_EQ(line->cCurves, 1u);
      RECTFX bounds;
      PATHOBJ_vGetBounds(line, &bounds);
      EXPECT_EQ(bounds.xLeft, 3 * 16);
      EXPECT_EQ(bounds.yBottom, 6 * 16);
      EngDeletePath(line);

      const RECTL three[] = {{0, 0, 2, 2}, {10, 0, 12, 2}, {20, 0, 22, 2}};
      // The clip gets an empty bounding rectangle here, and its rectangles alone decide what it
      // contains: x 21 lies in the third, x 5 in the gap after the first.
      CLIPOBJ* rects = createClip(three, 3, RECTL{});
      EXPECT_EQ(rects->iDComplexity, DC_COMPLEX);
      EXPECT_EQ(CLIPOBJ_cEnumStart(rects, FALSE, CT_RECTANGLES, CD_ANY, 0), 3u);
      EXPECT_TRUE(clipContains(rects, 21, 1));
      EXPECT_FALSE(clipContains(rects, 5, 1));
      PATHOBJ* asPath = CLIPOBJ_ppoGetPath(rects);
      EXPECT_EQ(records(asPath, pts).size(), 3u);  // its rectangles, not an ellipse
      // The Bezier flag of an ellipse held earlier must not show on a path made of rectangles.
      EXPECT_EQ(asPath->fl, 0u);
      EngDeletePath(asPath);
      deleteClip(rects);
      // With no rectangles the clip is trivial and lets everything through, even the point 150,150
      // outside the bounds it was given.
      CLIPOBJ* trivial = createClip(nullptr, 0, RECTL{0, 0, 9, 9});
      EXPECT_EQ(trivial->iDComplexity, DC_TRIVIAL);
      EXPECT_EQ(trivial->rclBounds.right, 9);
      EXPECT_TRUE(clipContains(trivial, 150, 150));
      deleteClip(trivial);

      BRUSHOBJ* solid = createSolidBrush(0x123456);
      EXPECT_EQ(solid->pvRbrush, nullptr);
      EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid), nullptr);
      EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(solid), 0x123456u);
      deleteBrush(solid);
      // No device realises it: nothing left from the brush before.
      BRUSHOBJ* unrealised = createPatternBrush(pattern, nullptr, target.so);
      EXPECT_EQ(BRUSHOBJ_pvGetRbrush(unrealised), nullptr);
      EXPECT_EQ(realizeCount(unrealised), 0);
      deleteBrush(unrealised);
    }
  }
  EngDeleteSurface(pattern);
}

// Threads making, reading and deleting objects at once each keep their own:
// the engine's tables are shared, their objects are not.
TEST(DdiObjectTest, ThreadsMakingAndDeletingAtOnceKeepTheirOwnObjects) {
  // The threads only count what goes wrong, and the one expectation is made after all have been
  // joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // The thread number is captured by value, because the loop changes its variable while the
  // threads already run.
  for (LONG t = 0; t < 4; ++t)
    threads.emplace_back([t, &wrong] {
      for (LONG i = 0; i < 5000; ++i) {
        PATHOBJ* path = createPath();
        // Points, colour and bounds are all built from the thread and step numbers. With steps
        // below 5000, t * 10000 + i never repeats across threads, so another thread's brush would
        // show at once.
        pathMoveTo(path, fix(t, i));
        pathLineTo(path, fix(i, t));
        BRUSHOBJ* brush = createSolidBrush(ULONG(t * 10000 + i));
        CLIPOBJ* clip = createClip(nullptr, 0, RECTL{0, 0, t, i});
        std::vector<std::vector<POINTFIX>> pts;
        const auto recs = records(path, pts);
        // The size tests come first and stop the evaluation, so the points are not read when
        // records are missing.
        if (recs.size() != 1 || pts[0].size() != 2 || pts[0][0].x != t * 16 || pts[0][1].x != i * 16) ++wrong;
        if (brush->iSolidColor != ULONG(t * 10000 + i) || clip->rclBounds.bottom != i) ++wrong;
        deleteClip(clip);
        deleteBrush(brush);
        EngDeletePath(path);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(DdiClipTest, RectanglesEnumerateInBatchesAndPathsBecomeScanRectangles) {
  std::vector<RECTL> rects;
  for (LONG i = 0; i < 5; ++i) rects.push_back(RECTL{i, 0, i + 1, 1});
  CLIPOBJ* clip = createClip(rects, RECTL{});
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0), 5u);
  // The layout that the enumeration fills: a count followed by rectangles. There is room for two,
  // so five rectangles take three calls, of 2, 2 and 1.
  struct {
    ULONG c;
    RECTL r[2];
  } batch;
  std::vector<LONG> lefts;
  BOOL more;
  do {
    // The size is given in bytes and includes the count. The last batch comes with FALSE, so it is
    // read before the loop's condition ends it.
    more = CLIPOBJ_bEnum(clip, sizeof(batch), reinterpret_cast<ULONG*>(&batch));
    for (ULONG i = 0; i < batch.c; ++i) lefts.push_back(batch.r[i].left);
  } while (more);
  EXPECT_EQ(lefts, (std::vector<LONG>{0, 1, 2, 3, 4}));
  PATHOBJ* asPath = CLIPOBJ_ppoGetPath(clip);
  std::vector<std::vector<POINTFIX>> pts;
  EXPECT_EQ(records(asPath, pts).size(), 5u);
  EngDeletePath(asPath);
  // Kept past the clip's deletion: a later clip must get another number even if it reuses the same
  // object, or a cache keyed by it would take the two for one.
  ULONG firstUniq = clip->iUniq;
  deleteClip(clip);

  PATHOBJ* tri = createPath();
  pathMoveTo(tri, fix(0, 0));
  pathLineTo(tri, fix(10, 0));
  pathLineTo(tri, fix(0, 10));
  pathClose(tri);
  CLIPOBJ* pc = createPathClip(tri, RECTL{0, 0, 20, 20});
  EXPECT_EQ(pc->iDComplexity, DC_COMPLEX);
  // Pixel 1,1 has its centre at 1.5,1.5, whose sum of 3 is below the slanted side's 10; the centre
  // of 8,8 sums to 17 and lies outside.
  EXPECT_TRUE(clipContains(pc, 1, 1));
  EXPECT_FALSE(clipContains(pc, 8, 8));
  EXPECT_FALSE(clipContains(pc, 1, 12));
  EXPECT_NE(pc->iUniq, firstUniq);
  // A clip made from a path inside its limit gives that path as its outline;
  // one reaching beyond the limit gives its rectangles.
  PATHOBJ* outline = CLIPOBJ_ppoGetPath(pc);
  // The two drawn lines count as curves; the closing side does not.
  EXPECT_EQ(outline->cCurves, 2u);
  EXPECT_EQ(records(outline, pts).size(), 1u);
  EngDeletePath(outline);
  // In the last row, at centre 4.5, the triangle is still 5.5 wide, so the limit cuts all five
  // rows to the same width. They stay five rectangles and are not joined into one square.
  CLIPOBJ* cut = createPathClip(tri, RECTL{0, 0, 5, 5});
  PATHOBJ* rows = CLIPOBJ_ppoGetPath(cut);
  EXPECT_EQ(records(rows, pts).size(), 5u);  // one rectangle per row of the cut triangle
  EngDeletePath(rows);
  deleteClip(cut);
  deleteClip(pc);
  EngDeletePath(tri);
}

// The scan rectangles of a path clip cover exactly the pixels whose centre
// has a non-zero winding number: a self-crossing star (its middle is wound
// twice) and a square beside it, corners off the pixel grid.
TEST(DdiClipTest, PathClipsCoverThePixelsTheFiguresWind) {
  // Coordinates are in sixteenths of a pixel: 325 stands for 20.3125.
  const std::vector<std::vector<POINTFIX>> figures = {
      {{325, 35}, {493, 555}, {53, 234}, {597, 234}, {157, 555}},
      {{700, 100}, {900, 117}, {883, 300}, {690, 290}},
  };
  PATHOBJ* path = createPath();
  for (const auto& f : figures) {
    pathMoveTo(path, f[0]);
    for (size_t i = 1; i < f.size(); ++i) pathLineTo(path, f[i]);
    pathClose(path);
  }
  const RECTL limit{0, 0, 50, 40};
  CLIPOBJ* clip = createPathClip(path, limit);
  // The model: counts the sides that cross the point's row at or to the left of it, plus one going
  // down and minus one going up. Any sum but zero is inside, so the star's middle, wound twice,
  // counts.
  auto wound = [&](double px, double py) {
    int winding = 0;
    for (const auto& f : figures)
      for (size_t i = 0; i < f.size(); ++i) {
        const double ax = f[i].x / 16.0, ay = f[i].y / 16.0;
        // The index wraps round, so the last point joins the first and closes the figure.
        const double bx = f[(i + 1) % f.size()].x / 16.0, by = f[(i + 1) % f.size()].y / 16.0;
        // A side counts only if its ends fall on different sides of the row, an end exactly on the
        // row being taken as above it. A corner shared by two sides is thus not counted twice, and
        // a level side never reaches the division by its height.
        if ((ay <= py) == (by <= py)) continue;
        if (ax + (py - ay) * (bx - ax) / (by - ay) <= px) winding += by > ay ? 1 : -1;
      }
    return winding != 0;
  };
  int inside = 0;
  for (LONG y = limit.top; y < limit.bottom; ++y)
    for (LONG x = limit.left; x < limit.right; ++x) {
      const bool expected = wound(x + 0.5, y + 0.5);
      inside += expected;
      EXPECT_EQ(clipContains(clip, x, y), expected) << x << "," << y;
    }
  // Guards against a model that finds nothing inside, with which an empty clip would agree.
  EXPECT_GT(inside, 100);
  deleteClip(clip);
  EngDeletePath(path);
}

// Clips made again and again from paths of the same shape: each covers the
// pixels of its own path within its own limit, whichever clips came before
// (one point moved, another limit, more shapes in between).
TEST(DdiClipTest, AClipOfAShapeMadeBeforeCoversItsOwnPixels) {
  // Two corners are fixed and only the third differs, so the cases have the same number and kind
  // of points and differ just in coordinates.
  const auto triangle = [](POINTFIX apex, bool closed) {
    PATHOBJ* path = createPath();
    pathMoveTo(path, fix(2, 2));
    pathLineTo(path, fix(30, 4));
    pathLineTo(path, apex);
    if (closed) pathClose(path);
    return path;
  };
  // Collects pixels row by row from left to right, so two clips cover the same pixels exactly when
  // their lists are equal. The 40 by 40 area holds both limits used below.
  const auto pixels = [](CLIPOBJ* clip) {
    std::vector<POINTL> in;
    for (LONG y = 0; y < 40; ++y)
      for (LONG x = 0; x < 40; ++x)
        if (clipContains(clip, x, y)) in.push_back(POINTL{x, y});
    return in;
  };
  const RECTL page{0, 0, 40, 40}, half{0, 0, 40, 20};
  // The third apex, 10.625,36.875, lies in the same whole pixel as the first and differs in its
  // fraction alone; the fourth repeats the first under a smaller limit. Either would be answered
  // wrongly by a lookup that ignored the fraction or the limit.
  const struct {
    POINTFIX apex;
    bool closed;
    RECTL limit;
  } cases[] = {
      {fix(10, 36), true, page}, {fix(11, 36), true, page}, {POINTFIX{170, 590}, true, page}, {fix(10, 36), true, half},
      {fix(25, 30), true, page}, {fix(20, 8), true, page},  {fix(4, 20), true, page},         {fix(33, 38), true, half},
  };
  const auto same = [](POINTL a, POINTL b) { return a.x == b.x && a.y == b.y; };
  const auto sameRect = [](const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  std::vector<std::vector<POINTL>> first;
  std::vector<RECTL> firstBounds;
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < std::size(cases); ++k) {
      // The second round runs backwards, so that most clips are made again after different
      // neighbours than the first time.
      const size_t i = round == 0 ? k : std::size(cases) - 1 - k;
      PATHOBJ* path = triangle(cases[i].apex, cases[i].closed);
      CLIPOBJ* clip = createPathClip(path, cases[i].limit);
      const std::vector<POINTL> in = pixels(clip);
      // The bounds hold every pixel and touch the outermost ones.
      const RECTL& b = clip->rclBounds;
      ASSERT_FALSE(in.empty()) << i;
      // Recomputes the tightest rectangle from the pixels themselves; one is added on the right
      // and bottom because those edges are left out.
      LONG left = in[0].x, right = in[0].x, top = in[0].y, bottom = in[0].y;
      for (const POINTL& q : in) {
        left = std::min(left, q.x), right = std::max(right, q.x + 1);
        top = std::min(top, q.y), bottom = std::max(bottom, q.y + 1);
      }
      EXPECT_TRUE(sameRect(b, RECTL{left, top, right, bottom})) << i;
      if (round == 0) {
        // No two cases may cover the same pixels; otherwise a clip handed out for the wrong case
        // could pass unseen in the second round.
        for (const auto& before : first)
          EXPECT_FALSE(std::equal(before.begin(), before.end(), in.begin(), in.end(), same)) << i;
        first.push_back(in);
        firstBounds.push_back(b);
      } else {
        // The sizes are asserted first because the comparison below takes its length from the
        // first list alone.
        ASSERT_EQ(in.size(), first[i].size()) << i;
        EXPECT_TRUE(std::equal(in.begin(), in.end(), first[i].begin(), same)) << i;
        EXPECT_TRUE(sameRect(b, firstBounds[i])) << i;
      }
      deleteClip(clip);
      EngDeletePath(path);
    }
  // A figure that covers nothing clips everything away, made or kept.
  for (int round = 0; round < 2; ++round) {
    // From 2,2 to 30,4 the line rises 2 over 28, so at x 16, halfway, it stands at 3: the triangle
    // has no area.
    PATHOBJ* line = triangle(fix(16, 3), true);  // on the line of the first two points
    CLIPOBJ* clip = createPathClip(line, half);
    EXPECT_TRUE(pixels(clip).empty());
    EXPECT_TRUE(sameRect(clip->rclBounds, RECTL{0, 0, 0, 0}));
    // An empty clip must stay complex: a trivial one would let everything through.
    EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
    deleteClip(clip);
    EngDeletePath(line);
  }
}

// Drawing goes through a clip a row's runs at a time: a copy, a block
// transfer and a stretch through every kind of clip touch exactly the
// pixels the clip contains, whatever part of the surface they cover.
TEST(DdiClipTest, DrawingTouchesExactlyThePixelsTheClipContains) {
  PATHOBJ* ring = createPath();
  pathEllipse(ring, RECTL{3, 2, 37, 28});
  pathEllipse(ring, RECTL{12, 8, 28, 22});
  PATHOBJ* none = createPath();
  const RECTL page{0, 0, 40, 30};
  const struct {
    const char* what;
    CLIPOBJ* clip;
  } clips[] = {
      {"none", nullptr},
      {"trivial", createClip({}, page)},
      {"a rectangle", createClip({RECTL{5, 4, 30, 20}}, page)},
      {"overlapping rectangles", createClip({RECTL{2, 2, 20, 12}, RECTL{10, 6, 36, 25}, RECTL{30, 1, 34, 29}}, page)},
      {"a ring path", createPathClip(ring, page)},
      {"an empty path", createPathClip(none, page)},
  };
  Bitmap source(40, 30, BMF_24BPP), small(10, 7, BMF_24BPP);
  // The number of the pixel, 1 to 1200, times an odd factor is never zero in its low 24 bits, so
  // each copied pixel can be told from the zeroed target.
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 40; ++x) setPixel(source.so, x, y, ULONG(0x010203 * (x + 40 * y + 1)) & 0xFFFFFF);
  // Adds at most 9 + 96 = 105 to the lowest byte, 0x80, so nothing carries and every stretched
  // pixel is non-zero too.
  for (LONG y = 0; y < 7; ++y)
    for (LONG x = 0; x < 10; ++x) setPixel(small.so, x, y, 0x808080 + ULONG(x + 16 * y));
  // The whole surface, an area reaching past its top left corner, and one reaching past its bottom
  // right corner.
  const RECTL areas[] = {{0, 0, 40, 30}, {-5, -3, 25, 18}, {14, 9, 52, 41}};
  for (const auto& c : clips)
    for (const RECTL& area : areas) {
      // Runs one drawing call on a fresh zeroed target and compares each pixel with the clip's own
      // answer. Callers may change the rectangle they are handed, since it is a copy; the
      // expectation uses the untouched area.
      const auto check = [&](const char* how, auto draw) {
        Bitmap target(40, 30, BMF_24BPP);
        std::memset(target.so->pvBits, 0, target.so->cjBits);
        RECTL r = area;
        ASSERT_TRUE(draw(target.so, r)) << c.what << " " << how;
        for (LONG y = 0; y < 30; ++y)
          for (LONG x = 0; x < 40; ++x) {
            const bool covered = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            const bool drawn = covered && (!c.clip || clipContains(c.clip, x, y));
            EXPECT_EQ(pixel(target.so, x, y) != 0, drawn) << c.what << " " << how << " at " << x << "," << y;
          }
      };
      POINTL from{0, 0};
      check("copy", [&](SURFOBJ* to, RECTL& r) {
        // Must come before the trimming below, which loses the negative edge. An area starting at
        // -5,-3 becomes one at 0,0 read from source 5,3, so pixels keep their partners; the right
        // and bottom overhang is left to the engine.
        from = POINTL{std::max<LONG>(0, -r.left), std::max<LONG>(0, -r.top)};
        r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
        return EngCopyBits(to, source.so, c.clip, nullptr, &r, &from);
      });
      check("block transfer", [&](SURFOBJ* to, RECTL& r) {
        from = POINTL{std::max<LONG>(0, -r.left), std::max<LONG>(0, -r.top)};
        r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
        return EngBitBlt(to, source.so, nullptr, c.clip, nullptr, &r, &from, nullptr, nullptr, nullptr, 0xCCCC);
      });
      check("stretch", [&](SURFOBJ* to, RECTL& r) {
        // The stretch gets its area untrimmed, negative edges included, because cutting the target
        // alone would change the scale.
        RECTL whole{0, 0, 10, 7};
        return EngStretchBltROP(to, small.so, nullptr, c.clip, nullptr, nullptr, nullptr, &r, &whole, nullptr,
                                COLORONCOLOR, nullptr, 0xCCCC);
      });
    }
  // The clips served all areas and all three kinds of drawing, so they are released only here.
  for (const auto& c : clips)
    if (c.clip) deleteClip(c.clip);
  EngDeletePath(ring);
  EngDeletePath(none);
}

namespace {
int g_realized = 0;
// The driver's side of the realisation: writes what it was given into memory attached to the
// brush, so that the test can read back the pattern's width, the hatch number and the translated
// foreground.
BOOL realizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlo, ULONG hatch) {
  ++g_realized;
  // Room for four values, of which three are used. The memory is allocated on the brush, so the
  // hook has nothing to free.
  auto* mem = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, 16));
  if (!mem) return FALSE;
  mem[0] = static_cast<ULONG>(pattern->sizlBitmap.cx);
  mem[1] = hatch;
  // Index 1 of the one-bit pattern is the foreground, so this gives the hatch's line colour.
  mem[2] = XLATEOBJ_iXlate(xlo, 1);
  return TRUE;
}
}  // namespace

TEST(DdiBrushTest, PatternsAreRealisedOnceThroughTheDriver) {
  DRVFN fns[] = {{INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void*>(&realizeBrush))}};
  HDEV dev = createDevice(DRVENABLEDATA{0x30000, 1, fns}, reinterpret_cast<DHPDEV>(1));
  HSURF surface = EngCreateDeviceSurface(nullptr, SIZEL{100, 100}, BMF_24BPP);
  // Ties the target to the device whose table has the hook; a brush made for this target finds its
  // driver that way.
  EngAssociateSurface(surface, dev, HOOK_BITBLT);
  SURFOBJ* target = EngLockSurface(surface);
  g_realized = 0;
  BRUSHOBJ* hatch = createHatchBrush(HS_CROSS, 0x0000FF, 0x00FF00, true, target);
  // The first request calls the hook. The second one further down must return the same memory
  // without calling it again, which the count of 1 confirms.
  auto* r = static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(hatch));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0], 8u);
  EXPECT_EQ(r[1], static_cast<ULONG>(HS_CROSS));
  EXPECT_EQ(r[2], 0x0000FFu);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), r);
  EXPECT_EQ(realizeCount(hatch), 1);
  // The engine itself paints with the hatch: background white when transparent.
  Bitmap dest(8, 8, BMF_24BPP);
  RECTL all{0, 0, 8, 8};
  ASSERT_TRUE(EngBitBlt(dest.so, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, hatch, nullptr, 0xF0F0));
  // Column 4 and row 4 carry the cross's lines. Pixel 0,0 lies between them and is white, not the
  // 0x00FF00 passed as background, because the brush was made transparent.
  EXPECT_EQ(pixel(dest.so, 4, 0), 0x0000FFu);
  EXPECT_EQ(pixel(dest.so, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(dest.so, 0, 4), 0x0000FFu);
  BRUSHOBJ* solid = createSolidBrush(7);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid), nullptr);
  EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(solid), 7u);
  deleteBrush(solid);
  // Brushes go first, then the lock, the surface and the device: each is released before what it
  // was made for.
  deleteBrush(hatch);
  EngUnlockSurface(target);
  EngDeleteSurface(surface);
  deleteDevice(dev);
}

// A long string's glyphs come in batches, each placed as it is asked for,
// at the places the glyphs of the whole text take (each advance added to
// the pen in 1/64 dots, each place rounded): every glyph once, in order,
// and all again after a new start.
TEST(DdiFontTest, ALongStringsGlyphsComeInBatchesAtTheirPlaces) {
  FONTOBJ* font = createFont(FontRequest{u"Arial", 40, 600});
  ASSERT_NE(font, nullptr);
  constexpr size_t kGlyphs = 300000;  // beyond one batch
  const char32_t chars[] = {U'a', U'W', U'\U0001F600'};
  std::u16string text;
  // One entry for each glyph, not for each UTF-16 unit: the emoji takes two units, so the text is
  // longer than this list by 300 units and cannot be indexed in step with it.
  std::vector<size_t> kinds;
  for (size_t i = 0; i < kGlyphs; ++i) {
    // Every thousandth glyph is the emoji and, among the rest, every seventh is a W. Mixing the
    // widths makes a skipped or repeated glyph show in the positions after it.
    kinds.push_back(i % 1000 == 999 ? 2 : i % 7 ? 0 : 1);
    text += kinds.back() == 2 ? u"\U0001F600" : kinds.back() == 1 ? u"W" : u"a";
  }
  HGLYPH glyph[3];
  FIX advance[3];
  for (size_t k = 0; k < 3; ++k) {
    glyph[k] = glyphOf(font, chars[k]);
    GLYPHDATA* gd = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &glyph[k], reinterpret_cast<PVOID*>(&gd)), 1u);
    advance[k] = gd->fxD;
  }
  STROBJ* str = createString(font, text, POINTL{100, 500});
  ASSERT_NE(str, nullptr);
  // A string this long has no ready array of positions, so its glyphs can be had only through the
  // enumeration.
  EXPECT_EQ(str->pgp, nullptr);
  EXPECT_EQ(str->cGlyphs, kGlyphs);
  EXPECT_EQ(std::u16string(str->pwszOrg, text.size()), text);
  for (int round = 0; round < 2; ++round) {
    STROBJ_vEnumStart(str);
    size_t at = 0, batches = 0;
    // The pen is kept in 64ths and never rounded itself; rounding it at each glyph would let the
    // error grow over 300000 of them.
    int64_t pen = 100 * 64;
    BOOL more = TRUE;
    while (more) {
      ULONG count = 0;
      GLYPHPOS* pos = nullptr;
      more = STROBJ_bEnum(str, &count, &pos);
      // An empty batch that promised more would keep this loop running for ever.
      ASSERT_GT(count, 0u);
      ++batches;
      for (ULONG i = 0; i < count; ++i, ++at) {
        // Checked before the glyph's kind is looked up, so that too many glyphs fail here and do
        // not read past the list.
        ASSERT_LT(at, kGlyphs);
        ASSERT_EQ(pos[i].hg, glyph[kinds[at]]) << at;
        // Adding half a pixel before the shift rounds to the nearest: a pen of 6431 gives 100, and
        // 6432 gives 101.
        ASSERT_EQ(pos[i].ptl.x, LONG((pen + 32) >> 6)) << at;
        ASSERT_EQ(pos[i].ptl.y, 500) << at;
        ASSERT_NE(pos[i].pgdf, nullptr) << at;
        // Advances come in 16ths of a pixel, hence the factor of 4.
        pen += advance[kinds[at]] * 4;
      }
    }
    EXPECT_GT(batches, 2u) << round;
    EXPECT_EQ(at, kGlyphs) << round;
    // The background's right edge rounds up, so that it covers a partly used last pixel: a pen of
    // 6401 gives 101, where a glyph's place would be 100.
    EXPECT_EQ(str->rclBkGround.right, LONG((pen + 63) >> 6)) << round;
  }
  deleteString(str);
  deleteFont(font);
}

TEST(DdiFontTest, FontsComeFromTrueTypeFiles) {
  FONTOBJ* font = createFont(FontRequest{u"Arial", 100, 600});
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->flFontType & FO_TYPE_TRUETYPE);
  EXPECT_EQ(font->sizLogResPpi.cx, 600);
  ULONG size = 0;
  auto* file = static_cast<BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &size));
  ASSERT_NE(file, nullptr);
  ASSERT_GT(size, 1000u);
  // The first bytes of a TrueType file: version 1.0 in big-endian order, or the tag used in its
  // place.
  EXPECT_TRUE((file[0] == 0 && file[1] == 1) || std::memcmp(file, "true", 4) == 0);
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  ASSERT_NE(ifi, nullptr);
  EXPECT_GT(ifi->fwdUnitsPerEm, 0);
  // The metrics hold the name as an offset in bytes from their own start, so the pointer is taken
  // to bytes before it is added.
  std::u16string family(reinterpret_cast<const char16_t*>(reinterpret_cast<BYTE*>(ifi) + ifi->dpwszFamilyName));
  EXPECT_FALSE(family.empty());
  XFORML m;
  EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m), static_cast<ULONG>(GX_SCALE));
  // The transform takes font units to pixels, so the requested size of 100 is that of the em
  // square: at 2048 units it would be about 0.0488.
  EXPECT_NEAR(m.eM11, 100.0 / ifi->fwdUnitsPerEm, 1e-6);

  HGLYPH h = glyphOf(font, U'H');
  // Glyph 0 is the one a TrueType face shows for characters it lacks.
  ASSERT_NE(h, 0u);
  GLYPHDATA* gd = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&gd)), 1u);
  // Used again near the end, after an outline request and a string, so the bitmap must stay valid
  // as long as its font does.
  GLYPHBITS* gb = gd->gdf.pgb;
  EXPECT_GT(gb->sizlBitmap.cx, 30);
  EXPECT_GT(gb->sizlBitmap.cy, 60);
  EXPECT_LT(gb->ptlOrigin.y, -60);  // the top of an H is well above the base line
  EXPECT_GT(gd->fxD, 0);
  // Points the same variable at the outline form of the glyph; its advance serves the spacing test
  // below.
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &h, reinterpret_cast<PVOID*>(&gd)), 1u);
  std::vector<std::vector<POINTFIX>> pts;
  EXPECT_GE(records(gd->gdf.ppo, pts).size(), 1u);

  STROBJ* str = createString(font, u"HHi", POINTL{100, 500});
  ASSERT_NE(str, nullptr);
  EXPECT_EQ(str->cGlyphs, 3u);
  EXPECT_EQ(str->pgp[0].ptl.x, 100);
  EXPECT_GT(str->pgp[1].ptl.x, 130);
  // The advance is in 16ths, so adding 8 before dividing rounds it to whole pixels; the string
  // starts on a whole pixel, so nothing else enters the distance.
  EXPECT_EQ(str->pgp[1].ptl.x - str->pgp[0].ptl.x, (gd->fxD + 8) / 16);
  EXPECT_EQ(str->pgp[2].ptl.y, 500);
  EXPECT_EQ(std::u16string(str->pwszOrg, 3), u"HHi");
  STROBJ_vEnumStart(str);
  ULONG count = 0;
  GLYPHPOS* pos = nullptr;
  // All three glyphs fit in one batch, so the first call already returns FALSE while still
  // delivering them.
  EXPECT_FALSE(STROBJ_bEnum(str, &count, &pos));
  ASSERT_EQ(count, 3u);
  ASSERT_NE(pos[0].pgdf, nullptr);
  EXPECT_EQ(pos[0].pgdf->pgb->sizlBitmap.cx, gb->sizlBitmap.cx);
  deleteString(str);

  // The last argument says that the text holds glyph numbers and not characters, so the number
  // must come back unchanged.
  STROBJ* glyphs = createString(font, std::u16string(1, static_cast<char16_t>(h)), POINTL{0, 0}, true);
  EXPECT_TRUE(glyphs->flAccel & SO_GLYPHINDEX_TEXTOUT);
  EXPECT_EQ(glyphs->pgp[0].hg, h);
  deleteString(glyphs);
  deleteFont(font);

  // The leading @ asks for the face's vertical form.
  FONTOBJ* simulated = createFont(FontRequest{u"@Arial", 50, 600, false, true});
  ASSERT_NE(simulated, nullptr);
  EXPECT_TRUE(simulated->flFontType & FO_VERT_FACE);
  deleteFont(simulated);
}

// A text in a face without some of its characters is cut where an installed
// face has them: Japanese in a western face runs in the linked Japanese face;
// a character no installed face has stays where it is and is told; the runs
// go on from one another's end.
TEST(DdiFontTest, LinkedFacesLendTheCharactersAFaceLacks) {
  FONTOBJ* font = createFont(FontRequest{u"Arial", 100, 600});
  ASSERT_NE(font, nullptr);
  // A character that no face has joins the run before it, as the Korean one does in the third
  // case, or stays in the font's own face when there is none, as in the last. The borrowed faces
  // are expected by name, so they must be installed.
  const struct {
    std::u16string text;
    std::vector<std::pair<std::u16string, std::u16string>> runs;  // face ("" the font's own), text
    std::u32string missing;
  } cases[] = {
      {u"Quarterly report", {{u"", u"Quarterly report"}}, U""},
      {u"社外秘 report", {{u"IPAPGothic", u"社外秘"}, {u"", u" report"}}, U""},
      {u"a\u0E3F한b", {{u"", u"a"}, {u"DejaVu Sans", u"\u0E3F한"}, {u"", u"b"}}, U"한"},
      {u"한국", {{u"", u"한국"}}, U"한국"},
  };
  for (const auto& c : cases) {
    std::u32string missing;
    std::vector<std::pair<std::u16string, std::u16string>> runs;
    // A run gives its start and length in the UTF-16 units of the whole text, so its part is cut
    // straight from there.
    for (const TextRun& run : linkedRuns(font, c.text, &missing))
      runs.emplace_back(run.face, c.text.substr(run.start, run.length));
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(missing, c.missing);
  }
  STROBJ* first = createString(font, u"HH", POINTL{100, 500});
  ASSERT_NE(first, nullptr);
  // The place where a following run would start: one advance past the second H, which is the
  // distance between the two.
  const POINTL end = stringEnd(first);
  EXPECT_EQ(end.y, 500);
  EXPECT_EQ(end.x - first->pgp[1].ptl.x, first->pgp[1].ptl.x - first->pgp[0].ptl.x);
  deleteString(first);
  deleteFont(font);
}
