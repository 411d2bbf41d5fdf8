// Raster GDI of the stand-in (gdi32 and the msimg32 blits): device contexts,
// pens, brushes, fonts, bitmaps and DIB sections, drawing, paths, regions,
// clipping, blits and text, over in-memory bitmaps and window surfaces.
// Only the MM_TEXT mapping mode exists; text is rendered without anti-aliasing.
#pragma once
#include "win/base.h"
#include "win/memory.h"  // MulDiv

// ---- object types (GetObjectType / GetCurrentObject) ----
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// A memory DC has its own type number, so a check that a handle is a DC has to accept both 3 and
// 10.
#define OBJ_MEMDC 10

// ---- stock objects ----
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// ---- system colours (GetSysColorBrush) ----
#define COLOR_SCROLLBAR 0
// Index 0 is a real colour. That is why the Win32 convention of passing a system colour in place
// of a brush handle uses the index plus one, which keeps it apart from a null handle.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// ---- pens and brushes ----
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// Keeps the low four bits of a pen style, enough for the values 0 to 6 above, so flags in higher
// bits can be masked off before the style is compared.
#define PS_STYLE_MASK 0x0000000F
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_PATTERN 3

// ---- modes ----
#define TRANSPARENT 1
// The mode values start at 1 because the Set functions return the previous mode and use 0 to
// report failure.
#define OPAQUE 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
#define GM_COMPATIBLE 1
#define GM_ADVANCED 2
#define MM_TEXT 1
#define ALTERNATE 1
#define WINDING 2

// ---- raster operations ----
#define SRCCOPY 0x00CC0020u
// Cannot collide with a real colour: a COLORREF is 0x00BBGGRR, with a zero top byte. GDI_ERROR has
// the same bits but belongs to calls that return counts or indices.
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
// The cast goes through LONG_PTR so that -1 is widened to all 64 bits. Casting a 32-bit 0xFFFFFFFF
// instead would give a different pointer value, and comparisons with this constant would fail.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

// ---- regions ----
#define ERROR 0
#define NULLREGION 1
// An empty region is a successful result, so callers test for failure by comparing with ERROR (0),
// not by expecting a value above 1.
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// ---- PolyDraw point types ----
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
// Equals PT_LINETO | PT_BEZIERTO, so point types cannot be told apart by testing single bits. Mask
// off PT_CLOSEFIGURE first, then compare: 0x03 is a line that closes the figure, 0x05 a Bezier
// point that closes it.
#define PT_MOVETO 0x06

// ---- device capabilities ----
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
// Used to turn point sizes into font heights: at 96 pixels per inch, 9 points is MulDiv(9, 96, 72)
// = 12 pixels, passed as -12 in lfHeight.
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

// ---- bitmaps and DIBs ----
#define BI_RGB 0L
#define DIB_RGB_COLORS 0
#define CBM_INIT 0x04L

#pragma pack(push, 2)
// Needs the two-byte packing. It puts bfSize at offset 2 and bfOffBits at 10, 14 bytes in total,
// as stored in a .bmp file. With default alignment bfSize would move to offset 4 and the struct
// would grow to 16 bytes.
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // The sign carries the row order: positive means the first row in memory is the bottom one,
  // negative means it is the top one. Take the absolute value before using it as a row count.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for BI_RGB, so compute the size from the stride. Rows are padded to four bytes:
  // ((width * bits + 31) / 32) * 4, so 5 pixels of 24 bits use 15 bytes but occupy 16.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // For depths up to 8 bits, 0 stands for the full table of 1 << biBitCount entries, so 8 bits
  // means 256.
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

// Blue comes first here, while a COLORREF has red in its low byte. Copying one over the other as a
// DWORD swaps red and blue.
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // First entry of a table whose real length depends on the header. An image with 256 colours
  // needs 40 + 256 * 4 = 1064 bytes, so sizeof(BITMAPINFO) is too small to allocate for it.
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // The width is in x; y is not used.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Pointer-sized because a BS_PATTERN brush carries its bitmap handle here.
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

// ---- gradients (msimg32) ----
typedef USHORT COLOR16;
// Channels are 16 bits wide, with an 8-bit value in the high byte: 0x80 becomes 0x8000. Storing
// 0x80 unshifted gives almost black.
typedef struct _TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX;
// Both members are indices into the TRIVERTEX array given to GradientFill, not coordinates.
typedef struct _GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT;
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001

// ---- fonts and text ----
#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
// The sense is inverted by Win32 convention: a set bit in tmPitchAndFamily means variable pitch, a
// clear bit means fixed pitch.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
#define NTM_ITALIC 0x00000001
#define NTM_BOLD 0x00000020
#define NTM_REGULAR 0x00000040
#define NTM_TT_OPENTYPE 0x00020000
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001

typedef struct tagLOGFONTW {
  // Negative asks for a character height, positive for a cell height that includes internal
  // leading, and 0 for a default size. Dropping the sign therefore changes the size of the text.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // Holds at most 31 characters, since the terminating NUL needs a place too.
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

// Repeats the fields of TEXTMETRICW in the same order, then adds its own from offset 60. A font
// callback relies on this shared start when it casts its metrics pointer, so the two structs must
// change together.
typedef struct tagNEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRICW, *PNEWTEXTMETRICW, *LPNEWTEXTMETRICW;

typedef struct tagFONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
} FONTSIGNATURE, *PFONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;

// LOGFONTW must stay first: the callback receives a LOGFONTW pointer and casts it to this type to
// reach the full name, style and script.
typedef struct tagENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW, *LPENUMLOGFONTEXW;

// Returning 0 stops the enumeration, nonzero continues it. The DWORD is the font type; check it
// for TRUETYPE_FONTTYPE before reading the metrics as NEWTEXTMETRICEXW.
typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM);

static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is 14 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(sizeof(BITMAPINFO) == 44 && sizeof(RGBQUAD) == 4, "BITMAPINFO");
static_assert(sizeof(BITMAP) == 32 && offsetof(BITMAP, bmBits) == 24, "BITMAP");
static_assert(sizeof(LOGPEN) == 16 && sizeof(LOGBRUSH) == 16, "LOGPEN, LOGBRUSH");
static_assert(sizeof(TRIVERTEX) == 16 && sizeof(GRADIENT_RECT) == 8, "gradient records");
// 28 bytes of fields plus 32 * 2 for the name. This holds only with a two-byte WCHAR; a four-byte
// wchar_t, usual on Linux, would make it 156.
static_assert(sizeof(LOGFONTW) == 92 && offsetof(LOGFONTW, lfFaceName) == 28, "LOGFONTW");
static_assert(sizeof(TEXTMETRICW) == 60 && offsetof(TEXTMETRICW, tmItalic) == 52, "TEXTMETRICW");
static_assert(sizeof(NEWTEXTMETRICW) == 76 && offsetof(NEWTEXTMETRICW, ntmFlags) == 60, "NEWTEXTMETRICW");
static_assert(sizeof(NEWTEXTMETRICEXW) == 100, "NEWTEXTMETRICEXW");
static_assert(sizeof(ENUMLOGFONTEXW) == 348 && offsetof(ENUMLOGFONTEXW, elfFullName) == 92, "ENUMLOGFONTEXW");

extern "C" {
// ---- device contexts ----
WINAPI_EXPORT HDC CreateCompatibleDC(HDC dc);
WINAPI_EXPORT HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* devmode);
WINAPI_EXPORT BOOL DeleteDC(HDC dc);
WINAPI_EXPORT int GetDeviceCaps(HDC dc, int index);
WINAPI_EXPORT int SetGraphicsMode(HDC dc, int mode);
WINAPI_EXPORT int GetGraphicsMode(HDC dc);
WINAPI_EXPORT int SetMapMode(HDC dc, int mode);
WINAPI_EXPORT int GetMapMode(HDC dc);

// ---- objects ----
WINAPI_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Select the DC's previous object back before deleting one that is in use, which means keeping the
// handle SelectObject returned.
WINAPI_EXPORT BOOL DeleteObject(HGDIOBJ object);
WINAPI_EXPORT HGDIOBJ GetCurrentObject(HDC dc, UINT type);
WINAPI_EXPORT int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
WINAPI_EXPORT DWORD GetObjectType(HGDIOBJ object);
WINAPI_EXPORT HGDIOBJ GetStockObject(int index);
WINAPI_EXPORT HBRUSH GetSysColorBrush(int index);

// ---- pens, brushes, colours ----
WINAPI_EXPORT HPEN CreatePen(int style, int width, COLORREF color);
WINAPI_EXPORT HBRUSH CreateSolidBrush(COLORREF color);
WINAPI_EXPORT HBRUSH CreatePatternBrush(HBITMAP bitmap);
WINAPI_EXPORT BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
WINAPI_EXPORT int SetBkMode(HDC dc, int mode);
WINAPI_EXPORT int GetBkMode(HDC dc);
WINAPI_EXPORT COLORREF SetBkColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF GetBkColor(HDC dc);
WINAPI_EXPORT COLORREF SetTextColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF GetTextColor(HDC dc);
WINAPI_EXPORT int SetStretchBltMode(HDC dc, int mode);
WINAPI_EXPORT int GetStretchBltMode(HDC dc);

// ---- drawing ----
WINAPI_EXPORT int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINAPI_EXPORT BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// The end point itself is not drawn: a one-pixel line from (0,0) to (10,0) covers x 0 to 9. The
// current position still moves to the end point.
WINAPI_EXPORT BOOL LineTo(HDC dc, int x, int y);
WINAPI_EXPORT BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
// Takes three points per curve, two controls and an end, so count must be a multiple of 3.
WINAPI_EXPORT BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
WINAPI_EXPORT BOOL PolyDraw(HDC dc, const POINT* points, const BYTE* types, int count);
WINAPI_EXPORT BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Draws by XOR, so a second call with the same rectangle erases the first.
WINAPI_EXPORT BOOL DrawFocusRect(HDC dc, const RECT* rect);
WINAPI_EXPORT COLORREF GetPixel(HDC dc, int x, int y);
WINAPI_EXPORT COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
WINAPI_EXPORT BOOL GradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount,
                                ULONG mode);

// ---- paths and regions ----
WINAPI_EXPORT BOOL BeginPath(HDC dc);
WINAPI_EXPORT BOOL EndPath(HDC dc);
WINAPI_EXPORT BOOL CloseFigure(HDC dc);
// Consumes the path, as StrokePath and PathToRegion do. Call it after EndPath, and build the path
// again if it is also to be stroked.
WINAPI_EXPORT BOOL FillPath(HDC dc);
WINAPI_EXPORT BOOL StrokePath(HDC dc);
WINAPI_EXPORT HRGN PathToRegion(HDC dc);
WINAPI_EXPORT HRGN CreateRectRgn(int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL PaintRgn(HDC dc, HRGN region);
WINAPI_EXPORT BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
// Works on a copy, so the caller still owns region and may delete it. A null region removes the
// clipping.
WINAPI_EXPORT int SelectClipRgn(HDC dc, HRGN region);
WINAPI_EXPORT int GetRgnBox(HRGN region, LPRECT rect);

// ---- bitmaps and blits ----
WINAPI_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The pointer stored in bits belongs to the bitmap and becomes invalid once the bitmap is deleted.
WINAPI_EXPORT HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                       DWORD offset);
// Pixels are taken from bits only when init contains CBM_INIT.
WINAPI_EXPORT HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                     const BITMAPINFO* info, UINT usage);
WINAPI_EXPORT int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                                int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                                DWORD rop);
WINAPI_EXPORT BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
WINAPI_EXPORT BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                              int srcHeight, DWORD rop);
// points holds three corners: upper left, upper right, lower left. The fourth follows from them:
// (0,0), (10,0) and (0,5) give (10,5).
WINAPI_EXPORT BOOL PlgBlt(HDC dest, const POINT* points, HDC src, int xSrc, int ySrc, int width, int height,
                          HBITMAP mask, int xMask, int yMask);
WINAPI_EXPORT BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                                  int srcWidth, int srcHeight, UINT transparent);

// ---- text ----
WINAPI_EXPORT HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
WINAPI_EXPORT HFONT CreateFontIndirectW(const LOGFONTW* font);
WINAPI_EXPORT BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
WINAPI_EXPORT BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                               const INT* dx);
WINAPI_EXPORT BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size);
WINAPI_EXPORT BOOL GetTextExtentPointI(HDC dc, const WORD* glyphs, int count, LPSIZE size);
WINAPI_EXPORT DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int length, LPWORD glyphs, DWORD flags);
// Packs both sizes into the result, width in the low word and height in the high word: 0x0010002A
// is 42 wide and 16 high.
WINAPI_EXPORT DWORD GetTabbedTextExtentW(HDC dc, LPCWSTR text, int length, int tabCount, const INT* tabStops);
WINAPI_EXPORT BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
WINAPI_EXPORT int GetTextCharset(HDC dc);
WINAPI_EXPORT int GetTextFaceW(HDC dc, int count, LPWSTR face);
WINAPI_EXPORT int EnumFontFamiliesExW(HDC dc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM param, DWORD flags);
}
