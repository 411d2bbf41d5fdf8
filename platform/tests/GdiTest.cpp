// The raster GDI: pixel rules, objects and their accounting, blits, paths,
// regions, text, font enumeration, surfaces and the call log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <set>

#include "tesnav/CodePage.h"
#include "tesnav/Gdi.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

using namespace tesnav::gdi;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);

// A memory DC over a 32-bit bitmap filled white; cleans up after itself.
struct Canvas32 {
  // Members are initialised in this order, so screen exists when dc and bitmap are made from it.
  // The 0 x 0 bitmap is a placeholder that the constructor deletes before it makes the one of the
  // right size.
  HDC screen = createScreenDC();
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 0, 0);
  HGDIOBJ old = nullptr;
  Canvas32(int w, int h) {
    DeleteObject(bitmap);
    // Made compatible with the screen and not with dc: a fresh memory DC holds a monochrome
    // bitmap, and one compatible with that would have 1 bit per pixel.
    bitmap = CreateCompatibleBitmap(screen, w, h);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas32() {
    // The first bitmap goes back in before anything is deleted, because a bitmap still selected
    // cannot be deleted and would stay in the object report for later tests.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    releaseSurfaceDC(screen);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
  // The row as characters: '#' for `ink`, '.' for white, '?' for anything else.
  std::string row(int y, int x0, int x1, COLORREF ink = kBlack) const {
    std::string s;
    for (int x = x0; x < x1; ++x) {
      COLORREF c = at(x, y);
      s += c == ink ? '#' : c == kWhite ? '.' : '?';
    }
    return s;
  }
};

}  // namespace

// The right and bottom edges are left out: (2, 3, 6, 8) covers columns 2 to 5 and rows 3 to 7, so
// rows 2 and 8 stay white.
TEST(GdiPixels, RectangleOutlinesLeftToRightMinusOneAndFillsInside) {
  Canvas32 c(10, 10);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ oldBrush = SelectObject(c.dc, red);
  ASSERT_TRUE(Rectangle(c.dc, 2, 3, 6, 8));
  SelectObject(c.dc, oldBrush);
  DeleteObject(red);
  EXPECT_EQ(c.row(2, 0, 8), "........");
  EXPECT_EQ(c.row(3, 0, 8), "..####..");
  EXPECT_EQ(c.row(4, 0, 8, kRed), "..?##?..");  // the pen's sides, red between
  EXPECT_EQ(c.row(7, 0, 8), "..####..");
  EXPECT_EQ(c.row(8, 0, 8), "........");
}

TEST(GdiPixels, LinesLeaveOutTheirEndPoint) {
  Canvas32 c(10, 4);
  // The line from 1 to 5 sets columns 1 to 4, yet the current position becomes (5, 1). The next
  // MoveToEx hands that back as the previous point.
  MoveToEx(c.dc, 1, 1, nullptr);
  LineTo(c.dc, 5, 1);
  POINT previous{};
  MoveToEx(c.dc, 0, 2, &previous);
  EXPECT_EQ(previous.x, 5);
  EXPECT_EQ(previous.y, 1);
  EXPECT_EQ(c.row(1, 0, 7), ".####..");
  // A dotted pen: three on, three off; the gaps take the background colour when opaque.
  HPEN dot = CreatePen(PS_DOT, 1, kRed);
  HGDIOBJ oldPen = SelectObject(c.dc, dot);
  SetBkColor(c.dc, RGB(0, 0, 255));
  // Drawn while the background mode is still the default, opaque: columns 0 to 2 are red, 3 to 5
  // blue, 6 to 8 red, and 9 is the end point left out. The second line is transparent, so its gap
  // at column 3 stays white.
  LineTo(c.dc, 9, 2);
  SetBkMode(c.dc, TRANSPARENT);
  MoveToEx(c.dc, 0, 3, nullptr);
  LineTo(c.dc, 9, 3);
  SelectObject(c.dc, oldPen);
  DeleteObject(dot);
  EXPECT_EQ(c.at(0, 2), kRed);
  EXPECT_EQ(c.at(3, 2), RGB(0, 0, 255));
  EXPECT_EQ(c.at(6, 2), kRed);
  EXPECT_EQ(c.at(3, 3), kWhite);
  EXPECT_EQ(c.at(9, 2), kWhite);
}

TEST(GdiObjects, FreshMemoryDcHoldsAMonochromeBitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAP bm{};
  // GetObjectW returns the number of bytes it filled in, so the size of the structure means
  // success.
  ASSERT_EQ(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HBITMAP compatible = CreateCompatibleBitmap(dc, 8, 8);
  ASSERT_EQ(GetObjectW(compatible, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1) << "compatible with the DC's own 1 x 1 monochrome bitmap";
  DeleteObject(compatible);
  DeleteDC(dc);
  // The 1 x 1 bitmap that came with the DC must not count as a leftover, or no test using a memory
  // DC could end clean.
  EXPECT_TRUE(objectReport().clean()) << objectReport().text();
}

TEST(GdiObjects, ABitmapLivesInOneDcAtATimeAndSelectionsAreAccounted) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(a, 4, 4);
  HGDIOBJ old = SelectObject(a, bitmap);
  ASSERT_NE(old, nullptr);
  // The refused selection returns null and leaves b as it was; the bitmap stays in a.
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap cannot be deleted";
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ oldPen = SelectObject(a, pen);
  EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
  // Deleting a selected pen reports success but takes effect later, when another pen replaces it.
  // A selected bitmap is refused outright, as above. Both attempts enter the report as deletions
  // while selected.
  EXPECT_TRUE(DeleteObject(pen));  // goes once deselected
  HBRUSH forgotten = CreateSolidBrush(kRed);
  SelectObject(a, oldPen);
  DeleteDC(a);  // still holds the bitmap
  DeleteDC(b);
  ObjectReport report = objectReport();
  // The two entries are the refused bitmap and the pen deleted early. Just DC a went with a
  // selection of its own, the bitmap. Still live are the bitmap and the forgotten brush, in the
  // order they were made.
  ASSERT_EQ(report.deletedWhileSelected.size(), 2u) << report.text();
  ASSERT_EQ(report.dcsDeletedWithSelections.size(), 1u);
  EXPECT_NE(report.dcsDeletedWithSelections[0].find(objectName(bitmap)), std::string::npos);
  ASSERT_EQ(report.live.size(), 2u) << report.text();
  // rfind with position 0 can match only at the very start, so this checks that the line begins
  // with the object's name.
  EXPECT_EQ(report.live[0].rfind(objectName(bitmap), 0), 0u);
  EXPECT_EQ(report.live[1].rfind(objectName(forgotten), 0), 0u);
  EXPECT_EQ(GetObjectType(pen), 0u) << "the deleted pen went with its last selection";
  // Succeeds now because deleting DC a ended the bitmap's selection. Both deletions are needed for
  // the count of live objects to reach 0.
  DeleteObject(bitmap);
  DeleteObject(forgotten);
  EXPECT_EQ(liveObjects(), 0);
}

TEST(GdiBlits, PlgBltTurnsARectangleByHalfATurn) {
  Canvas32 src(4, 3), dst(4, 3);
  // A marker in the source's top-left and one in its bottom-right.
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 3, 2, RGB(0, 0, 255));
  SetPixel(src.dc, 1, 0, kBlack);
  // The points say where the source's top-left, top-right and bottom-left corners go. With these,
  // source pixel (x, y) lands on (3 - x, 2 - y): red from (0, 0) on (3, 2), black from (1, 0) on
  // (2, 2), blue from (3, 2) on (0, 0).
  POINT pts[3] = {{4, 3}, {0, 3}, {4, 0}};
  ASSERT_TRUE(PlgBlt(dst.dc, pts, src.dc, 0, 0, 4, 3, nullptr, 0, 0));
  EXPECT_EQ(dst.at(3, 2), kRed);
  EXPECT_EQ(dst.at(2, 2), kBlack);
  EXPECT_EQ(dst.at(0, 0), RGB(0, 0, 255));
}

TEST(GdiBlits, StretchCopiesNearestPixelsAndTransparentBltSkipsTheKey) {
  Canvas32 src(2, 2), dst(4, 4);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 1, kBlack);
  // The call returns the mode that was set before, which shows that a new DC starts with
  // BLACKONWHITE. COLORONCOLOR keeps the copied pixels unblended.
  EXPECT_EQ(SetStretchBltMode(dst.dc, COLORONCOLOR), BLACKONWHITE);
  // Doubling turns each source pixel into a 2 x 2 block: red fills columns 0 and 1 of rows 0 and
  // 1, black fills columns 2 and 3 of rows 2 and 3.
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(dst.row(0, 0, 4, kRed), "##..");
  EXPECT_EQ(dst.row(1, 0, 4, kRed), "##..");
  EXPECT_EQ(dst.row(3, 0, 4), "..##");
  // Key = the source's top-left pixel: red is left out.
  RECT all{0, 0, 4, 4};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  // The green ground makes a skipped pixel visible: the red key leaves green at (0, 0), while
  // white at (1, 0) and black at (1, 1) are copied over it.
  FillRect(dst.dc, &all, green);
  DeleteObject(green);
  ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, 2, GetPixel(src.dc, 0, 0)));
  EXPECT_EQ(dst.at(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(dst.at(1, 0), kWhite);
  EXPECT_EQ(dst.at(1, 1), kBlack);
}

TEST(GdiBlits, DibSectionOf24BitsIsBottomUpWithPaddedRows) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  // A positive height means that the bottom row comes first in memory.
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  ASSERT_NE(old, nullptr);
  SetPixel(dc, 0, 0, RGB(1, 2, 3));  // top row = last row in memory
  SetPixel(dc, 2, 1, RGB(4, 5, 6));
  const BYTE* p = static_cast<const BYTE*>(bits);
  const int stride = 12;  // 9 bytes padded to 4
  // The bytes of a pixel run blue, green, red. RGB(1, 2, 3) in the top row starts at byte 12, so
  // byte 12 is 3 and byte 14 is 1. RGB(4, 5, 6) in column 2 of the bottom row starts at byte 6.
  EXPECT_EQ(p[stride + 0], 3);
  EXPECT_EQ(p[stride + 2], 1);
  EXPECT_EQ(p[6], 6);
  EXPECT_EQ(p[8], 4);
  BITMAP bm{};
  GetObjectW(dib, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_EQ(bm.bmWidthBytes, stride);
  EXPECT_EQ(bm.bmBits, bits);
  // StretchDIBits reads a bottom-up DIB the same way.
  Canvas32 target(3, 2);
  // The result is the number of rows copied. The bits belong to the DIB section, so this has to
  // come before dib is deleted.
  EXPECT_EQ(StretchDIBits(target.dc, 0, 0, 3, 2, 0, 0, 3, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(target.at(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(target.at(2, 1), RGB(4, 5, 6));
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
}

TEST(GdiPaths, FilledTriangleAndRegionFromAPath) {
  Canvas32 c(12, 12);
  HBRUSH black = CreateSolidBrush(kBlack);
  HGDIOBJ oldBrush = SelectObject(c.dc, black);
  BeginPath(c.dc);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 10, 0);
  LineTo(c.dc, 10, 10);
  CloseFigure(c.dc);
  EndPath(c.dc);
  // The diagonal runs from (0, 0) to (10, 10) and the right and bottom edges are left out, so row
  // 0 has ten black pixels, row 9 just column 9, and row 10 none.
  ASSERT_TRUE(FillPath(c.dc));
  EXPECT_FALSE(FillPath(c.dc)) << "the path is used up";
  EXPECT_EQ(c.row(0, 0, 12), "##########..");
  EXPECT_EQ(c.row(9, 0, 12), ".........#..");
  EXPECT_EQ(c.row(10, 0, 12), "............");
  // The same square as a region clips drawing to it.
  BeginPath(c.dc);
  MoveToEx(c.dc, 2, 2, nullptr);
  POINT square[] = {{6, 2}, {6, 6}, {2, 6}};
  PolylineTo(c.dc, square, 3);
  CloseFigure(c.dc);
  EndPath(c.dc);
  // PathToRegion turns the path into a region the caller owns. Its box is 2 to 6, with the right
  // edge left out as with rectangles, so drawing is clipped to columns 2 to 5.
  HRGN region = PathToRegion(c.dc);
  ASSERT_NE(region, nullptr);
  RECT box{};
  EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 6);
  EXPECT_EQ(SelectClipRgn(c.dc, region), SIMPLEREGION);
  DeleteObject(region);  // the DC keeps its own copy
  RECT all{0, 0, 12, 12};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(c.dc, &all, red);
  // A null region lifts the clipping again. The fill before it named the whole canvas, so any red
  // outside the square would show that the clip had failed.
  SelectClipRgn(c.dc, nullptr);
  // Red inside the square only; the black triangle shows as '?'.
  EXPECT_EQ(c.row(2, 0, 12, kRed), "..####????..");
  EXPECT_EQ(c.row(5, 0, 12, kRed), "..####????..");
  EXPECT_EQ(c.row(6, 0, 12, kRed), "......????..");
  SelectObject(c.dc, oldBrush);
  DeleteObject(black);
  DeleteObject(red);
}

TEST(GdiPaths, BezierPathsAreDeterministicAndStrokeClosed) {
  // The figure is a curve from (2, 18) to (18, 18), closed by a straight line back. StrokePath
  // outlines it with the DC's default black pen and leaves the inside alone.
  auto draw = [](Canvas32& c) {
    BeginPath(c.dc);
    MoveToEx(c.dc, 2, 18, nullptr);
    POINT curve[] = {{8, 2}, {14, 2}, {18, 18}};
    PolyBezierTo(c.dc, curve, 3);
    CloseFigure(c.dc);
    EndPath(c.dc);
    StrokePath(c.dc);
  };
  Canvas32 a(20, 20), b(20, 20);
  draw(a);
  draw(b);
  int ink = 0;
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(a.row(y, 0, 20), b.row(y, 0, 20));
    const std::string row = a.row(y, 0, 20);
    ink += static_cast<int>(std::count(row.begin(), row.end(), '#'));
  }
  // Two blank canvases would also be equal, so this makes sure that something was drawn.
  EXPECT_GT(ink, 30);
  // Columns 2 to 18 make 17 pixels. A closed figure has no loose end, so unlike a LineTo it leaves
  // out no last pixel.
  EXPECT_EQ(a.row(18, 2, 19), "#################") << "the closing line covers both ends";
}

TEST(GdiText, TextOutDrawsInsideItsCellAndExtentsMatchMetrics) {
  Canvas32 c(120, 40);
  // A negative height asks for a character height without the internal leading: 24 points at 96
  // dots per inch are 24 x 96 / 72 = 32 pixels. The metrics below must give 32 once that leading
  // is taken off.
  HFONT font = CreateFontW(-MulDiv(24, GetDeviceCaps(c.dc, LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, 0x11, u"Tahoma");
  HGDIOBJ old = SelectObject(c.dc, font);
  WCHAR face[LF_FACESIZE];
  GetTextFaceW(c.dc, LF_FACESIZE, face);
  // Compared with substituteFace and not with a fixed name, because the face really used depends
  // on how the wanted one is replaced.
  EXPECT_EQ(std::u16string(face), substituteFace(u"Tahoma"));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 32);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"16", 2, &size));
  EXPECT_EQ(size.cy, tm.tmHeight);
  EXPECT_GT(size.cx, 0);
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, kRed);
  ASSERT_TRUE(TextOutW(c.dc, 10, 2, u"16", 2));
  int inside = 0, outside = 0;
  std::set<COLORREF> colours;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      COLORREF p = c.at(x, y);
      colours.insert(p);
      if (p != kRed) continue;
      // The cell starts at the point given to TextOutW, (10, 2), and is as large as the extent
      // measured before. Ink outside it would mean that measuring and drawing disagree.
      bool in = x >= 10 && x < 10 + size.cx && y >= 2 && y < 2 + size.cy;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 40);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(colours.size(), 2u) << "no anti-aliasing: ink and paper only";
  SelectObject(c.dc, old);
  DeleteObject(font);
}

TEST(GdiText, GlyphIndicesAndCharsets) {
  HDC dc = createScreenDC();
  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::u16string face = u"DejaVu Sans";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  WORD glyphs[3] = {};
  // The result counts the characters handled, so it is 3 whether or not the font has a glyph for
  // the private-use character at the end.
  ASSERT_EQ(GetGlyphIndicesW(dc, u"AB\uE000", 3, glyphs, 0), 3u);
  EXPECT_NE(glyphs[0], 0);
  EXPECT_NE(glyphs[0], glyphs[1]);
  SIZE byText{}, byGlyphs{};
  GetTextExtentPoint32W(dc, u"AB", 2, &byText);
  // Measures the first two glyphs found above. The width must equal that of the text "AB", since
  // both name the same glyphs.
  GetTextExtentPointI(dc, glyphs, 2, &byGlyphs);
  EXPECT_EQ(byText.cx, byGlyphs.cx);
  EXPECT_EQ(GetTextCharset(dc), ANSI_CHARSET) << "DEFAULT_CHARSET under code page 1252";
  ASSERT_TRUE(tesnav::setThreadCodePage(932));
  EXPECT_EQ(GetTextCharset(dc), SHIFTJIS_CHARSET) << "and under 932";
  // The code page belongs to the thread and would outlast this test, so it is set back before
  // anything else is measured.
  tesnav::setThreadCodePage(1252);
  // The result packs the width in the low word and the height in the high word. The tab between
  // the letters must make it wider than plain "AB".
  DWORD tabbed = GetTabbedTextExtentW(dc, u"A\tB", 3, 0, nullptr);
  EXPECT_EQ(HIWORD(tabbed), static_cast<WORD>(byText.cy));
  EXPECT_GT(LOWORD(tabbed), static_cast<WORD>(byText.cx));
  SelectObject(dc, old);
  DeleteObject(font);
  releaseSurfaceDC(dc);
}

namespace {
// The lists run in step: entry i of each one comes from the same call of the callback.
struct Seen {
  std::vector<std::u16string> faces, fullNames;
  std::vector<int> charsets;
  std::vector<DWORD> types, flags;
};
// Takes the Seen to fill through param. The casts rely on the enumeration passing the larger
// structures, of which LOGFONTW and TEXTMETRICW are the first part. Returning 1 asks for the next
// font, and the last returned value becomes the result of the enumeration.
int CALLBACK collect(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM param) {
  auto* seen = reinterpret_cast<Seen*>(param);
  auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
  auto* ntm = reinterpret_cast<const NEWTEXTMETRICEXW*>(tm);
  seen->faces.push_back(lf->lfFaceName);
  seen->fullNames.push_back(elf->elfFullName);
  seen->charsets.push_back(lf->lfCharSet);
  seen->types.push_back(type);
  seen->flags.push_back(ntm->ntmTm.ntmFlags);
  return 1;
}
}  // namespace

TEST(GdiFonts, EnumerationPerFamilyOrPerStyle) {
  HDC dc = createScreenDC();
  // One face with two charsets, so it must be reported twice, once for 128 and once for 0.
  // resetScreenFonts at the end takes it out again, so that later tests do not see it.
  addScreenFont(DeviceFont{u"@Vertical Face", u"@Vertical Face", u"Regular", false, false, {128, 0}, 4, ""});
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  Seen families;
  EXPECT_EQ(EnumFontFamiliesExW(dc, &all, collect, reinterpret_cast<LPARAM>(&families), 0), 1);
  auto count = [](const Seen& s, const std::u16string& face, int charset) {
    int n = 0;
    for (size_t i = 0; i < s.faces.size(); ++i) n += s.faces[i] == face && s.charsets[i] == charset;
    return n;
  };
  EXPECT_EQ(count(families, u"DejaVu Sans", ANSI_CHARSET), 1) << "once per family and charset";
  EXPECT_EQ(count(families, u"@Vertical Face", 128), 1);
  EXPECT_EQ(count(families, u"@Vertical Face", 0), 1);

  LOGFONTW one{};
  one.lfCharSet = ANSI_CHARSET;
  std::u16string face = u"Liberation Serif";
  // Naming a face switches from one call per family to one per style. The array was zeroed before,
  // so the copied name ends in a NUL.
  std::copy(face.begin(), face.end(), one.lfFaceName);
  Seen styles;
  EnumFontFamiliesExW(dc, &one, collect, reinterpret_cast<LPARAM>(&styles), 0);
  ASSERT_EQ(styles.faces.size(), 4u) << "one call per style";
  std::vector<DWORD> flags = styles.flags;
  // Sorted so that the test does not depend on the order of the styles. By value the flags run
  // italic 0x01, bold 0x20, both 0x21, regular 0x40, which is why regular comes last.
  std::sort(flags.begin(), flags.end());
  EXPECT_EQ(flags, (std::vector<DWORD>{NTM_ITALIC, NTM_BOLD, NTM_BOLD | NTM_ITALIC, NTM_REGULAR}));
  EXPECT_EQ(styles.types[0], static_cast<DWORD>(TRUETYPE_FONTTYPE));

  LOGFONTW shell{};
  shell.lfCharSet = DEFAULT_CHARSET;
  face = u"MS Shell Dlg";
  std::copy(face.begin(), face.end(), shell.lfFaceName);
  Seen shellSeen;
  EnumFontFamiliesExW(dc, &shell, collect, reinterpret_cast<LPARAM>(&shellSeen), 0);
  ASSERT_FALSE(shellSeen.fullNames.empty());
  EXPECT_EQ(shellSeen.types.back(), static_cast<DWORD>(TRUETYPE_FONTTYPE));
  // The logical name MS Shell Dlg belongs to no font file, so the enumeration must report the face
  // that stands in for it.
  EXPECT_EQ(shellSeen.faces.back(), fallbackFace());

  Seen none;
  // Cleared first so that the error read below can only come from this call. A null LOGFONTW must
  // fail before the callback runs at all.
  SetLastError(0);
  EXPECT_EQ(EnumFontFamiliesExW(dc, nullptr, collect, reinterpret_cast<LPARAM>(&none), 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(none.faces.empty());
  resetScreenFonts();
  releaseSurfaceDC(dc);
}

TEST(GdiDevices, PrinterDcsComeFromRegisteredPrinters) {
  SetLastError(0);
  EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  PrinterDevice device;
  device.fonts.push_back(DeviceFont{u"Printer Gothic", u"Printer Gothic", u"Regular", false, false, {0}, 2, ""});
  // Leaves the device with its own font alone, so the enumeration below must give exactly one
  // face, of the device type.
  device.trueTypeFonts = false;
  registerPrinterDevice(u"Office Printer", device);
  HDC dc = CreateDCW(nullptr, u"Office Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  // Returns the mode that held before, so this checks that a printer DC starts in the compatible
  // mode.
  EXPECT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  Seen seen;
  EnumFontFamiliesExW(dc, &all, collect, reinterpret_cast<LPARAM>(&seen), 0);
  ASSERT_EQ(seen.faces.size(), 1u);
  EXPECT_EQ(seen.types[0], static_cast<DWORD>(DEVICE_FONTTYPE));
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID) << "nothing is drawn on a printer DC";
  EXPECT_TRUE(DeleteDC(dc));

  // A printer the spooler knows gets the default device: 600 dpi, TrueType fonts.
  tesnav::spool::PrinterConfig config;
  config.name = u"Spooled Printer";
  config.portName = u"LPT1:";
  // The name was never given to registerPrinterDevice, so the DC below can only come from the
  // spooler's list.
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  dc = CreateDCW(nullptr, u"Spooled Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  DeleteDC(dc);
}

TEST(GdiSurfaces, WindowDcDrawsAtItsOriginInsideTheVisibleArea) {
  auto surface = makeSurface(40, 30, kWhite);
  SurfaceView view;
  view.surface = surface;
  view.origin = POINT{10, 5};
  // The visible part is given in the DC's own coordinates. With the origin at (10, 5) its 8 x 8
  // pixels are columns 10 to 17 and rows 5 to 12 of the surface.
  view.visible = {RECT{0, 0, 8, 8}};
  HDC dc = createSurfaceDC(view);
  RECT all{-20, -20, 50, 50};
  // The rectangle reaches far past the visible part on each side, so the white pixels checked next
  // to it prove the clipping.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(surface->pixel(10, 5), kBlack);
  EXPECT_EQ(surface->pixel(17, 12), kBlack);
  EXPECT_EQ(surface->pixel(18, 12), kWhite);
  EXPECT_EQ(surface->pixel(9, 5), kWhite);
  EXPECT_EQ(pixelAt(dc, 0, 0), kBlack);
  EXPECT_TRUE(releaseSurfaceDC(dc));

  // Locked: nothing reaches the surface; the touched area is reported.
  std::vector<RECT> collected;
  view.suppressed = true;
  // Keeps a reference to collected, which therefore has to outlive the DC made from this view.
  view.suppressedDraw = [&](const RECT& r) { collected.push_back(r); };
  dc = createSurfaceDC(view);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT part{2, 3, 5, 6};
  FillRect(dc, &part, red);
  DeleteObject(red);
  releaseSurfaceDC(dc);
  // Point (2, 3) of the DC is (12, 8) on the surface. It keeps the black of the earlier fill,
  // while the reported rectangle is in DC coordinates, not moved by the origin.
  EXPECT_EQ(surface->pixel(12, 8), kBlack);
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_EQ(collected[0].left, 2);
  EXPECT_EQ(collected[0].bottom, 6);
}

TEST(GdiOutput, PngSnapshotAndCallLog) {
  setCallLog(true);
  Canvas32 c(6, 4);
  // Drops the calls that setting up the canvas has just logged, so that the counts below start
  // from nothing.
  clearCallLog();
  Rectangle(c.dc, 0, 0, 3, 3);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
  DeleteObject(pen);
  // Asks for the calls on this DC alone. CreatePen and DeleteObject take no DC, so they appear
  // only in the full list, which holds three entries.
  auto texts = callTexts(c.dc);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Rectangle(0, 0, 3, 3)");
  auto all = callTexts();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1], "CreatePen(0, 2, RGB(1,2,3))");
  setCallLog(false);
  // The folder sub does not exist yet, so savePng has to make it.
  std::string path = tesnav::testing::tempFolder("png") + "/sub/c.png";
  ASSERT_TRUE(savePng(c.dc, path));
  std::string bytes = tesnav::testing::readFile(path);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // A tIME chunk would hold the moment of writing, and the same picture would then give different
  // bytes from one run to the next.
  EXPECT_EQ(bytes.find("tIME"), std::string::npos);
}

TEST(GdiKernel, MulDivRoundsHalfAwayFromZero) {
  EXPECT_EQ(MulDiv(24, 96, 72), 32);
  EXPECT_EQ(MulDiv(24, 600, 72), 200);
  // 2.5 rounds to 3 and -2.5 to -3, away from zero on both sides. A zero divisor gives -1, and so
  // does a result beyond 32 bits: 0x40000000 x 4 is 2 to the power of 32.
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  EXPECT_EQ(MulDiv(0x40000000, 4, 1), -1);
}

TEST(GdiPixels, EllipsesWidePensGradientsAndFocusRectangles) {
  Canvas32 c(20, 20);
  HPEN wide = CreatePen(PS_SOLID, 2, kRed);
  HGDIOBJ oldPen = SelectObject(c.dc, wide);
  HBRUSH black = CreateSolidBrush(kBlack);
  HGDIOBJ oldBrush = SelectObject(c.dc, black);
  Ellipse(c.dc, 2, 2, 8, 8);  // a punch hole: 6 x 6, outline 2 wide
  EXPECT_EQ(c.at(2, 4), kRed);
  EXPECT_EQ(c.at(5, 5), kBlack) << "filled inside";
  EXPECT_EQ(c.at(8, 5), kWhite) << "right edge excluded";
  EXPECT_EQ(c.at(2, 2), kWhite) << "corners stay outside";
  // A pen two pixels wide covers two rows.
  MoveToEx(c.dc, 10, 12, nullptr);
  // A width of 2 at y = 12 takes the row above the line and the line's own row, 11 and 12, and
  // leaves 13 white.
  LineTo(c.dc, 18, 12);
  EXPECT_EQ(c.row(11, 12, 16, kRed), "####");
  EXPECT_EQ(c.row(12, 12, 16, kRed), "####");
  EXPECT_EQ(c.row(13, 12, 16, kRed), "....");
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  DeleteObject(wide);
  DeleteObject(black);

  // A vertical gradient: channels are byte x 256.
  TRIVERTEX v[2] = {{0, 14, 0, 0, 0, 0}, {4, 18, 0xFF00, 0xFF00, 0xFF00, 0}};
  // The two numbers are indices into v: vertex 0 is the upper left corner and vertex 1 the lower
  // right.
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(GradientFill(c.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(c.at(0, 14), kBlack);
  // Row 16 is halfway from 14 to 18, so each channel is half of 255, 127.5, cut to 127.
  EXPECT_EQ(c.at(3, 16), RGB(127, 127, 127));
  EXPECT_EQ(c.at(0, 18), kWhite) << "bottom edge excluded";

  // A focus rectangle inverts every other pixel of its outline; twice restores it.
  RECT focus{10, 2, 16, 6};
  DrawFocusRect(c.dc, &focus);
  EXPECT_EQ(c.row(2, 10, 16), "#.#.#.");
  // The rectangle is drawn by inverting, so the same call with the same rectangle removes it; a
  // different one would leave traces of both.
  DrawFocusRect(c.dc, &focus);
  EXPECT_EQ(c.row(2, 10, 16), "......");
}

TEST(GdiObjects, PatternBrushesFollowTheBrushOriginAndSystemBrushesStay) {
  Canvas32 pattern(2, 1);
  SetPixel(pattern.dc, 0, 0, kRed);
  // The bitmap stays selected in its canvas while the brush is made from it, so CreatePatternBrush
  // must accept a selected bitmap.
  HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(pattern.dc, OBJ_BITMAP));
  HBRUSH brush = CreatePatternBrush(bitmap);
  ASSERT_NE(brush, nullptr);
  Canvas32 c(6, 1);
  RECT all{0, 0, 6, 1};
  FillRect(c.dc, &all, brush);
  EXPECT_EQ(c.row(0, 0, 6, kRed), "#.#.#.");
  POINT old{};
  // Moving the origin by one column shifts the two-pixel pattern by one, which swaps the red and
  // the white columns.
  SetBrushOrgEx(c.dc, 1, 0, &old);
  FillRect(c.dc, &all, brush);
  EXPECT_EQ(c.row(0, 0, 6, kRed), ".#.#.#");
  DeleteObject(brush);
  // System colour brushes are shared and never reported.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_EQ(face, GetSysColorBrush(COLOR_BTNFACE));
  FillRect(c.dc, &all, face);
  EXPECT_EQ(c.at(0, 0), RGB(240, 240, 240));
  // FillRect also takes a system colour number plus 1 in place of a brush. The 1 keeps colour
  // number 0 from looking like a null handle.
  FillRect(c.dc, &all, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1)));
  EXPECT_EQ(c.at(0, 0), kWhite);
  // Code that deletes the shared brush must not take it from its other users, so it is still a
  // brush afterwards.
  DeleteObject(face);
  EXPECT_EQ(GetObjectType(face), static_cast<DWORD>(OBJ_BRUSH));
}

TEST(GdiBlits, MonochromeMeetsColourAndDibsOfEightBits) {
  // Colour to monochrome: the source background colour becomes white.
  Canvas32 colour(2, 1);
  SetPixel(colour.dc, 0, 0, kRed);
  SetBkColor(colour.dc, kRed);
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP monoBitmap = CreateCompatibleBitmap(mono, 2, 1);
  HGDIOBJ old = SelectObject(mono, monoBitmap);
  // Red equals the background colour of the source DC and becomes white, a 1 bit. The untouched
  // white pixel beside it differs from that colour and becomes black, although it was white.
  BitBlt(mono, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mono, 1, 0), kBlack);
  // Monochrome to colour: 0 bits take the text colour, 1 bits the background colour.
  Canvas32 back(2, 1);
  SetTextColor(back.dc, RGB(0, 0, 255));
  SetBkColor(back.dc, RGB(0, 255, 0));
  // Goes the other way with the bits just made: the 1 bit at column 0 takes the green background,
  // the 0 bit at column 1 the blue text colour. The colours are those of the target DC.
  BitBlt(back.dc, 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(back.at(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(back.at(1, 0), RGB(0, 0, 255));
  SelectObject(mono, old);
  DeleteObject(monoBitmap);
  DeleteDC(mono);

  // An 8-bit top-down DIB with a colour table, rows padded to 4 bytes.
  struct {
    // BITMAPINFO has room for one colour, so header and table are laid out here by hand, the table
    // right behind the header where the calls look for it.
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  // The height of -2 puts the top row first in memory, and the 2 near the end is the number of
  // colours in the table.
  info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, -2, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  // An RGBQUAD runs blue, green, red: entry 0 is red and entry 1 blue.
  info.colors[0] = RGBQUAD{0, 0, 255, 0};
  info.colors[1] = RGBQUAD{255, 0, 0, 0};
  // Two rows of three pixels, each filled up to 4 bytes. The 9 is padding, not a pixel, and would
  // point past the two-colour table.
  const BYTE bits[8] = {0, 1, 0, 9, 1, 1, 0, 9};
  HDC screen = createScreenDC();
  HBITMAP dib =
      CreateDIBitmap(screen, &info.header, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  releaseSurfaceDC(screen);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(pixelAt(dib, 0, 0), kRed);
  EXPECT_EQ(pixelAt(dib, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(pixelAt(dib, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(pixelAt(dib, 2, 1), kRed);
  BITMAP bm{};
  GetObjectW(dib, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32) << "a device bitmap";
  DeleteObject(dib);
  // No bitmap has 7 bits per pixel, so the call must refuse the header and return null.
  info.header.biBitCount = 7;
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0),
            nullptr);
}

TEST(GdiText, GlyphOutputTurnsWithTheEscapementAndFixedMetricsServeLayout) {
  Canvas32 c(80, 80);
  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfEscapement = 900;  // a quarter turn counter-clockwise: the text runs upwards
  std::u16string face = u"Liberation Sans";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(c.dc, font);
  WORD glyphs[4] = {};
  GetGlyphIndicesW(c.dc, u"HHHH", 4, glyphs, 0);
  SetBkMode(c.dc, TRANSPARENT);
  // With ETO_GLYPH_INDEX the string holds glyph numbers, hence the cast. The text starts at (10,
  // 70), low on the canvas, because it runs upwards.
  ASSERT_TRUE(ExtTextOutW(c.dc, 10, 70, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs), 4, nullptr));
  // The bounds start inside out, so the first black pixel sets all four. With nothing drawn, the
  // check for at least twice the width and more would still run, on -80 against -80 x 2.
  int left = 80, right = 0, top = 80, bottom = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x)
      if (c.at(x, y) == kBlack)
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GE(left, 10) << "the cell turns about its top-left corner";
  EXPECT_LT(right, 10 + 22);
  EXPECT_LE(bottom, 70);
  EXPECT_GT(bottom - top, 2 * (right - left)) << "tall, not wide";
  SelectObject(c.dc, old);
  DeleteObject(font);

  // Fixed metrics do not depend on the installed fonts: at height 20 each character is 10 wide, so
  // "abcd" measures 40 x 20. The switch holds for the whole process and has to be turned off again
  // at the end.
  setFixedTextMetrics(true);
  HFONT fixed = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Anything");
  old = SelectObject(c.dc, fixed);
  SIZE size{};
  GetTextExtentPoint32W(c.dc, u"abcd", 4, &size);
  EXPECT_EQ(size.cx, 40);
  EXPECT_EQ(size.cy, 20);
  TEXTMETRICW tm{};
  GetTextMetricsW(c.dc, &tm);
  EXPECT_EQ(tm.tmAscent, 16);
  SelectObject(c.dc, old);
  DeleteObject(fixed);
  setFixedTextMetrics(false);
}

TEST(GdiBlits, BitmapFilesLoadAndBadFilesFail) {
  // A 33 x 2 picture of 24 bits: rows of 100 bytes, bottom-up.
  const int w = 33, h = 2, stride = 100;
  // The pixels start after 54 bytes, 14 of file header and 40 of picture header. A row has 33 x 3
  // = 99 bytes, padded to 100, so the whole file has 54 + 200 = 254.
  BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(54 + stride * h), 0, 0, 54};
  BITMAPINFOHEADER ih{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::string bytes(reinterpret_cast<const char*>(&fh), sizeof fh);
  bytes.append(reinterpret_cast<const char*>(&ih), sizeof ih);
  std::string pixels(stride * h, '\0');
  pixels[0] = 3, pixels[1] = 2, pixels[2] = 1;  // bottom-left = (1, 2, 3)
  // The second stored row is the top one. Column 32 starts at byte 96 of it, and the red byte
  // comes third.
  pixels[stride + 3 * 32 + 2] = 9;              // top-right red 9
  bytes += pixels;
  EXPECT_EQ(bytes.size(), 254u);
  const std::string folder = tesnav::testing::tempFolder("bmp");
  tesnav::testing::writeFile(folder + "/good.bmp", bytes);
  HBITMAP bitmap = loadBitmapFile(folder + "/good.bmp");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(pixelAt(bitmap, 0, 1), RGB(1, 2, 3));
  EXPECT_EQ(pixelAt(bitmap, 32, 0), RGB(9, 0, 0));
  DeleteObject(bitmap);
  // One missing byte is enough to refuse the file; a partly filled picture is not returned.
  tesnav::testing::writeFile(folder + "/short.bmp", bytes.substr(0, bytes.size() - 1));
  SetLastError(0);
  EXPECT_EQ(loadBitmapFile(folder + "/short.bmp"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  std::string huge = bytes;
  const LONG hugeHeight = 0x7FFFFFFF;
  // Copied bytewise because the field lies at an odd place in the string, 14 bytes of file header
  // further than in the structure. At 100 bytes a row, this height needs a size far beyond 32
  // bits, which must end in a refusal and not in a small wrapped number.
  std::memcpy(&huge[14 + offsetof(BITMAPINFOHEADER, biHeight)], &hugeHeight, sizeof hugeHeight);
  tesnav::testing::writeFile(folder + "/huge.bmp", huge);
  EXPECT_EQ(loadBitmapFile(folder + "/huge.bmp"), nullptr);
  EXPECT_EQ(loadBitmapFile(folder + "/missing.bmp"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(GdiBlits, PlgBltQuarterTurnsMoveEveryPixelExactlyOnce) {
  Canvas32 src(3, 2);
  // Gives each of the six pixels a colour of its own made from its position, so a colour in the
  // target tells which source pixel it came from.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) SetPixel(src.dc, x, y, RGB(10 + x, 20 + y, 0));
  struct Turn {
    // The corners are in the order PlgBlt takes them: where the source's top-left, top-right and
    // bottom-left go. The size is that of the target, so a quarter turn swaps 3 x 2 for 2 x 3.
    POINT pts[3];
    int w, h;
    std::function<POINT(int, int)> from;  // target pixel -> source pixel
  } turns[] = {
      {{{0, 3}, {0, 0}, {2, 3}},
       2,
       3,
       [](int x, int y) {
         return POINT{2 - y, x};
       }},  // a quarter left
      {{{2, 0}, {2, 3}, {0, 0}},
       2,
       3,
       [](int x, int y) {
         return POINT{y, 1 - x};
       }},  // a quarter right
      {{{3, 2}, {0, 2}, {3, 0}},
       3,
       2,
       [](int x, int y) {
         return POINT{2 - x, 1 - y};
       }},  // half a turn
      {{{0, 0}, {3, 0}, {0, 2}},
       3,
       2,
       [](int x, int y) {
         return POINT{x, y};
       }},  // unturned
  };
  for (auto& t : turns) {
    Canvas32 dst(t.w, t.h);
    ASSERT_TRUE(PlgBlt(dst.dc, t.pts, src.dc, 0, 0, 3, 2, nullptr, 0, 0));
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x) {
        // Works backwards from the target. For the quarter left, target (0, 0) asks for source (2,
        // 0), the top-right pixel, with colour (12, 20, 0). Since source and target both have six
        // pixels, a match everywhere means that none was lost or doubled.
        POINT s = t.from(x, y);
        EXPECT_EQ(dst.at(x, y), RGB(10 + s.x, 20 + s.y, 0)) << x << "," << y;
      }
  }
}
