// Graphics engine (DDI) of the stand-in: the objects the engine hands to a
// printer graphics driver (surfaces, paths, clips, brushes, colour
// translations, fonts, strings) and the Eng calls a driver makes on them.
// Surfaces hold real pixels; the copy, blit and stretch calls convert formats,
// translate colours and apply raster operations.
#pragma once
#include "win/base.h"
#include "win/error.h"
#include "win/gdi.h"

// The public part of a printer devmode (220 bytes); the driver's own part
// follows it (dmDriverExtra bytes). The raster GDI declares the same
// structure when it has it (TESNAV_HAVE_DEVMODEW).
#ifndef TESNAV_HAVE_DEVMODEW
#define TESNAV_HAVE_DEVMODEW
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_SPECVERSION 0x0401
// Bits for dmFields. A member counts only when its bit is set, so setting dmCopies without
// DM_COPIES leaves a request that a reader may ignore.
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_COPIES 0x00000100
#define DM_DEFAULTSOURCE 0x00000200
#define DM_PRINTQUALITY 0x00000400
#define DM_COLOR 0x00000800
#define DM_DUPLEX 0x00001000
#define DM_YRESOLUTION 0x00002000
#define DM_COLLATE 0x00008000
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1
#define DMPAPER_LETTER 1
#define DMPAPER_USER 256
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B5 13
// dmSize is the length of this public part and the driver's private bytes start at that offset, so
// a full copy takes dmSize + dmDriverExtra bytes; copying sizeof(DEVMODEW) drops the private part.
typedef struct _devicemodeW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  SHORT dmOrientation;
  SHORT dmPaperSize;
  // Paper length and width are in tenths of a millimetre: A4 is 2970 by 2100. A SHORT therefore
  // ends at 32767, a little under 3.28 metres.
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmNup;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
} DEVMODEW, *PDEVMODEW, *LPDEVMODEW;
// The device name takes 64 bytes only when WCHAR is 16 bits wide; four WORDs then put dmFields at
// 72. A platform with a 4-byte WCHAR fails this check rather than misreading a driver's devmode.
static_assert(sizeof(DEVMODEW) == 220 && offsetof(DEVMODEW, dmFields) == 72 && offsetof(DEVMODEW, dmColor) == 92 &&
                  offsetof(DEVMODEW, dmLogPixels) == 166 && offsetof(DEVMODEW, dmMediaType) == 196,
              "DEVMODEW");
#endif

DECLARE_HANDLE(HSURF);
DECLARE_HANDLE(DHSURF);
DECLARE_HANDLE(DHPDEV);
DECLARE_HANDLE(HDEV);
typedef ULONG FLONG;
// Signed 28.4 fixed point: the low 4 bits are sixteenths of a pixel, so 2.5 pixels is 40. Mixing a
// FIX with a whole-pixel LONG compiles without a warning and is wrong by a factor of 16.
typedef LONG FIX;
typedef ULONG HGLYPH;
// Two ternary raster operations in one value: the low byte applies where the mask bit is 1, the
// next byte where it is 0. Equal bytes, as in 0xCCCC for a source copy, make the mask irrelevant.
typedef ULONG ROP4;
// Two R2_ codes: the low byte is the foreground mix and the next byte the background mix.
// R2_COPYPEN for both is 0x0D0D.
typedef ULONG MIX;
// A placeholder signature for table entries. Cast it to the real type of the function named by
// iFunc before calling; a call through PFN itself passes no arguments.
typedef LONG_PTR (*PFN)();
typedef FLOAT FLOATL;
// Holds no tag of its own: whoever reads it needs to know from elsewhere which member was stored.
// In LINEATTRS the LA_GEOMETRIC bit tells.
typedef union _FLOAT_LONG {
  FLOATL e;
  LONG l;
} FLOAT_LONG, *PFLOAT_LONG;
typedef SHORT FWORD;
typedef USHORT UFWORD;

typedef struct _POINTFIX {
  FIX x;
  FIX y;
} POINTFIX, *PPOINTFIX;
typedef struct _POINTFL {
  FLOATL x;
  FLOATL y;
} POINTFL;
typedef struct _RECTFX {
  FIX xLeft, yTop, xRight, yBottom;
} RECTFX, *PRECTFX;

// ---- driver entry ----
#ifndef ERROR_BAD_DRIVER_LEVEL
#define ERROR_BAD_DRIVER_LEVEL 119L
#endif
#define DDI_DRIVER_VERSION_NT4 0x00020000
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DRVQUERY_USERMODE 1
#define DCR_SOLID 0
#define DCR_DRIVER 1
#define DCR_HALFTONE 2
// DrvEndDoc flags: the document was aborted.
#define ED_ABORTDOC 0x00000001

typedef struct _DRVFN {
  ULONG iFunc;
  PFN pfn;
} DRVFN, *PDRVFN;
// The driver's answer when it is enabled: c entries at pdrvfn, each pairing an INDEX_ number with
// a function. Entries are found by iFunc, not by position, so the table may be sparse and in a
// different order.
typedef struct tagDRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
} DRVENABLEDATA, *PDRVENABLEDATA;
static_assert(sizeof(DRVENABLEDATA) == 16, "DRVENABLEDATA");

#define INDEX_DrvEnablePDEV 0
#define INDEX_DrvCompletePDEV 1
#define INDEX_DrvDisablePDEV 2
#define INDEX_DrvEnableSurface 3
#define INDEX_DrvDisableSurface 4
#define INDEX_DrvResetPDEV 7
#define INDEX_DrvDisableDriver 8
#define INDEX_DrvRealizeBrush 12
#define INDEX_DrvDitherColor 13
#define INDEX_DrvStrokePath 14
#define INDEX_DrvFillPath 15
#define INDEX_DrvStrokeAndFillPath 16
#define INDEX_DrvBitBlt 18
#define INDEX_DrvCopyBits 19
#define INDEX_DrvStretchBlt 20
#define INDEX_DrvTextOut 23
#define INDEX_DrvEscape 24
#define INDEX_DrvSendPage 32
#define INDEX_DrvStartPage 33
#define INDEX_DrvEndDoc 34
#define INDEX_DrvStartDoc 35
#define INDEX_DrvStartBanding 57
#define INDEX_DrvNextBand 58
#define INDEX_DrvStretchBltROP 69
// Lies above each index listed here, so an array of INDEX_LAST pointers addressed by iFunc has a
// slot for each of them. An iFunc from a driver still needs a range check before it is used as a
// subscript.
#define INDEX_LAST 89

// ---- device information ----
#define GDIINFO_VERSION 0x5000  // not used by the engine; drivers fill their own
#define DT_PLOTTER 0
#define TC_RA_ABLE 0x00002000
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define PRIMARY_ORDER_ABC 0
#define PRIMARY_ORDER_CBA 5
// These are not the BMF_ codes. From 4 to 32 bits per pixel the numbers agree (2 to 6), but 1 bit
// per pixel is 0 here and 1 there, so a value passed across unconverted fails only for monochrome.
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_8BPP 3
#define HT_FORMAT_16BPP 4
#define HT_FORMAT_24BPP 5
#define HT_FORMAT_32BPP 6
#define HT_PATSIZE_4x4_M 1
#define HT_PATSIZE_SUPERCELL_M 15
#define HT_FLAG_HAS_BLACK_DYE 0x00000002

typedef struct _LDECIMAL_TRIPLE {
  // Chromaticity x and y and luminance Y as integers with four implied decimals: 0.3127 is stored
  // as 3127. The names differ only in case, so y and Y are easily swapped.
  LONG x, y, Y;
} CIECHROMA;
typedef struct _COLORINFO {
  CIECHROMA Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
  LONG RedGamma, GreenGamma, BlueGamma;
  LONG MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye;
  LONG YellowInMagentaDye, CyanInYellowDye, MagentaInYellowDye;
} COLORINFO, *PCOLORINFO;
static_assert(sizeof(COLORINFO) == 120, "COLORINFO");

// The driver fills this when a device is enabled, and the engine takes resolution, colour depth
// and halftone format from it. Most sizes are in device pixels, but ulHorzSize and ulVertSize are
// physical sizes in millimetres.
typedef struct _GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  // Offset of the printable area from the sheet's corner, in device pixels: a quarter-inch margin
  // at 600 dpi is 150. szlPhysSize is the whole sheet, so it is normally larger than ulHorzRes by
  // ulVertRes.
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  BYTE* pHTPatA;
  BYTE* pHTPatB;
  BYTE* pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
} GDIINFO, *PGDIINFO;
// The last member ends at 316; the 8-byte alignment needed by the pHTPat pointers rounds the size
// up to 320.
static_assert(sizeof(GDIINFO) == 320, "GDIINFO");
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, ciDevice) == 108, "GDIINFO offsets");
static_assert(offsetof(GDIINFO, ulPrimaryOrder) == 232 && offsetof(GDIINFO, pHTPatA) == 280, "GDIINFO offsets");

#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_ASYNCCHANGE 0x00000800
#define GCAPS_ASYNCMOVE 0x00001000
#define GCAPS_DONTJOURNAL 0x00002000
#define GCAPS_DIRECTDRAW 0x00004000
#define GCAPS_ARBRUSHOPAQUE 0x00008000
#define GCAPS_SCREENPRECISION 0x40000000

// Travels with GDIINFO when a device is enabled. flGraphicsCaps takes GCAPS_ bits and
// iDitherFormat a BMF_ code. Three 92-byte LOGFONTWs follow the first ULONG, so cFonts is at 280,
// and 4 bytes of padding after cyDither put hpalDefault at 296.
typedef struct tagDEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
} DEVINFO, *PDEVINFO;
static_assert(sizeof(DEVINFO) == 312, "DEVINFO");
static_assert(offsetof(DEVINFO, iDitherFormat) == 284 && offsetof(DEVINFO, hpalDefault) == 296, "DEVINFO offsets");

// ---- surfaces ----
#define BMF_1BPP 1
#define BMF_4BPP 2
#define BMF_8BPP 3
#define BMF_16BPP 4
#define BMF_24BPP 5
#define BMF_32BPP 6
// From here on the data is compressed and its rows have no fixed length, so address arithmetic
// with lDelta does not apply; cjBits gives the amount of data.
#define BMF_4RLE 7
#define BMF_8RLE 8
#define BMF_JPEG 9
#define BMF_PNG 10

#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020

#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

// Bits for the flHooks argument of EngAssociateSurface. A set bit sends that kind of drawing to
// the driver's own function, so the driver's table needs the matching INDEX_ entry. The bit
// positions are unrelated to the INDEX_ numbers.
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_STRETCHBLTROP 0x00002000

// The driver's view of a surface. Row y starts at pvScan0 + y * lDelta, where lDelta is signed: a
// bottom-up 24-bpp bitmap of 101 by 50 pixels has a stride of 304, so pvScan0 is pvBits + 49 * 304
// and lDelta is -304. Stepping from pvBits instead would walk such an image upside down. iType
// must be STYPE_BITMAP before the pixel pointers are used.
typedef struct _SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
} SURFOBJ, *PSURFOBJ;
static_assert(sizeof(SURFOBJ) == 80 && offsetof(SURFOBJ, pvBits) == 48, "SURFOBJ");

// ---- palettes and colour translation ----
#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008
#define PAL_CMYK 0x00000010

#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020
// Selectors for the iPal argument of XLATEOBJ_cGetPalette, not bits of flXlate, although the
// numbers overlap: 1 is XO_TRIVIAL as a flag and XO_SRCPALETTE as a selector.
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2
#define XO_DESTDCPALETTE 3
#define XO_SRCBITFIELDS 4
#define XO_DESTBITFIELDS 5

// Maps source colours to destination colours. With XO_TRIVIAL the values pass through unchanged;
// with XO_TABLE a source index below cEntries is looked up directly in pulXlate; in other cases go
// through XLATEOBJ_iXlate, since pulXlate need not hold a table.
typedef struct _XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
} XLATEOBJ, *PXLATEOBJ;

// ---- clipping ----
#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
#define TC_RECTANGLES 0
#define TC_PATHOBJ 2
#define OC_BANK_CLIP 1
#define CT_RECTANGLES 0L
#define CD_RIGHTDOWN 0x00000000
#define CD_LEFTDOWN 0x00000001
#define CD_RIGHTUP 0x00000002
#define CD_LEFTUP 0x00000003
#define CD_ANY 0x00000004
// The two bits that make up the directions above: left and up is 1 + 2 = 3, CD_LEFTUP. The order
// matters when a surface is copied onto itself, because a wrong one overwrites source pixels
// before they are read.
#define CD_LEFTWARDS 1
#define CD_UPWARDS 2

// iDComplexity decides how much work clipping takes: DC_TRIVIAL needs none, DC_RECT only an
// intersection with rclBounds, and DC_COMPLEX an enumeration of the region. For the complex case
// rclBounds is just the enclosing box, so drawing to it alone would paint outside the clip.
typedef struct _CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
} CLIPOBJ, *PCLIPOBJ;
// A header for a buffer of variable length; arcl is declared with one element but c says how many
// are filled. Room for 8 rectangles takes 4 + 8 * 16 = 132 bytes.
typedef struct _ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
} ENUMRECTS;

// ---- paths ----
#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008
#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
// The modes differ where figures overlap: for two nested squares drawn in the same direction,
// alternate leaves the inner one empty and winding fills it.
#define FP_ALTERNATEMODE 1
#define FP_WINDINGMODE 2

typedef struct _PATHOBJ {
  FLONG fl;
  ULONG cCurves;
} PATHOBJ, *PPATHOBJ;
// One batch of a path as PATHOBJ_bEnum returns it. Without PD_BEGINSUBPATH it continues from the
// last point of the batch before, so that point must be kept. With PD_BEZIERS the points after the
// current position come in threes, two control points and an end point. pptfx belongs to the
// engine and is not to be freed.
typedef struct _PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
} PATHDATA, *PPATHDATA;

// ---- line attributes and transforms ----
#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008
#define JOIN_ROUND 0
#define JOIN_BEVEL 1
#define JOIN_MITER 2
#define ENDCAP_ROUND 0
#define ENDCAP_SQUARE 1
#define ENDCAP_BUTT 2

// LA_GEOMETRIC selects the members of the unions: geometric lines use the float e for width and
// dashes, cosmetic ones the integer l. pstyle has cstyle entries, and elStyleState is the position
// in the dash pattern at which the line starts.
typedef struct _LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  FLOATL eMiterLimit;
  ULONG cstyle;
  PFLOAT_LONG pstyle;
  FLOAT_LONG elStyleState;
} LINEATTRS, *PLINEATTRS;

#define GX_IDENTITY 0
#define GX_OFFSET 1
#define GX_SCALE 2
#define GX_GENERAL 3
// Modes of XFORMOBJ_bApplyXform, which also fix the point types: XF_LTOFX writes POINTFIX values
// and XF_INV_FXTOL reads them, while the other two use integer points on both sides.
#define XF_LTOL 0
#define XF_INV_LTOL 1
#define XF_LTOFX 2
#define XF_INV_FXTOL 3

typedef struct _XFORMOBJ {
  ULONG ulReserved;
} XFORMOBJ, *PXFORMOBJ;
// Applied to row vectors: x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy. With
// eM11 2, eM21 0 and eDx 3, an x of 10 becomes 23. Swapping eM12 and eM21 reverses rotations.
typedef struct _XFORML {
  FLOATL eM11, eM12, eM21, eM22, eDx, eDy;
} XFORML, *PXFORML;

// ---- brushes ----
#define BR_DEVICE_ICM 0x01
#define BR_HOST_ICM 0x02
#define BR_CMYKCOLOR 0x04
#define BR_ORIGCOLOR 0x08
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
// One past the last hatch style, so a hatch number is a standard pattern only when it is below 6.
#define HS_DDI_MAX 6
#define RB_DITHERCOLOR 0x80000000L

typedef struct _BRUSHOBJ {
  ULONG iSolidColor;  // 0xFFFFFFFF: not a solid brush (realise it)
  // The driver's own form of the brush, in whatever layout the driver chose. Get it through
  // BRUSHOBJ_pvGetRbrush, since it may not have been built yet when the brush arrives.
  PVOID pvRbrush;
  FLONG flColorType;
} BRUSHOBJ, *PBRUSHOBJ;

typedef struct _COLORADJUSTMENT {
  WORD caSize, caFlags, caIlluminantIndex, caRedGamma, caGreenGamma, caBlueGamma;
  WORD caReferenceBlack, caReferenceWhite;
  SHORT caContrast, caBrightness, caColorfulness, caRedGreenTint;
} COLORADJUSTMENT, *PCOLORADJUSTMENT;

// ---- fonts and strings ----
#define FO_TYPE_RASTER 0x00000001  // RASTER_FONTTYPE
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_TYPE_OPENTYPE 0x00000008
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000
#define FO_CFF 0x00100000
#define FO_POSTSCRIPT 0x00200000
#define FO_MULTIPLEMASTER 0x00400000
#define FO_VERT_FACE 0x00800000
#define FO_DBCS_FONT 0x01000000
#define FO_NOCLEARTYPE 0x02000000
#define FO_CLEARTYPE_X 0x10000000
#define FO_CLEARTYPE_Y 0x20000000
// Modes for FONTOBJ_cGetGlyphs, not bits of flFontType, though they share the FO_ prefix:
// FO_GLYPHBITS and FO_TYPE_RASTER are both 1.
#define FO_HGLYPHS 0
#define FO_GLYPHBITS 1
#define FO_PATHOBJ 2

#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800
#define SO_BREAK_EXTRA 0x00001000

// iUniq identifies one realisation of a font and iTTUniq the TrueType font beneath it, so bitmaps
// cached by size go by the first and downloaded outlines by the second. pvConsumer is free for the
// driver; pvProducer belongs to whoever supplies the font.
typedef struct _FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
} FONTOBJ, *PFONTOBJ;

// Glyph image with its pixels running on past aj. Rows are padded to whole bytes, not DWORDs: a 10
// by 12 monochrome glyph uses 2 bytes a row and 24 in all. ptlOrigin is the offset from the
// glyph's origin to the top left pixel.
typedef struct _GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[1];
} GLYPHBITS;
typedef union _GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
} GLYPHDEF;
typedef struct _GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;
} GLYPHPOS, *PGLYPHPOS;
typedef struct _POINTQF {
  LONGLONG x;
  LONGLONG y;
} POINTQF;
// Metrics in FIX units along the baseline. fxAB runs to the far edge of the ink, so the ink is
// fxAB - fxA wide: with fxD 160, fxA 16 and fxAB 144 that is 128, or 8 pixels, leaving 16 (1
// pixel) on the right.
typedef struct _GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
} GLYPHDATA;

// A run of glyphs to draw. pgp may be null, in which case the glyphs come in batches from
// STROBJ_bEnum. A non-zero ulCharInc is a fixed advance: with the first glyph at x 100 and an
// increment of 12, the third is at 124.
typedef struct _STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;
  WCHAR* pwszOrg;
} STROBJ, *PSTROBJ;

// Font metrics as the engine describes a realised font; the offsets
// (dpwsz*) are byte offsets from the start of the structure to UTF-16 text.
#define FM_INFO_TECH_TRUETYPE 0x00000004
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_RETURNS_OUTLINES 0x00000400
#define FM_INFO_RETURNS_BITMAPS 0x00001000
#define FM_INFO_UNICODE_COMPLIANT 0x00002000
#define FM_INFO_DBCS_FIXED_PITCH 0x00100000
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040
#define FM_NO_EMBEDDING 0x0002
#define FM_READONLY_EMBED 0x0004
#define FM_EDITABLE_EMBED 0x0008

typedef struct _PANOSE {
  BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast;
  BYTE bStrokeVariation, bArmStyle, bLetterform, bMidline, bXHeight;
} PANOSE;

// cjThis covers the strings stored behind the structure too, so a copy needs cjThis bytes; with
// only sizeof(IFIMETRICS) the name offsets would point outside it. The FWORD measures are in font
// units: 1536 in a font of 2048 units per em is 75 pixels at 100 pixels per em.
typedef struct _IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  LONG_PTR dpwszFamilyName;
  LONG_PTR dpwszStyleName;
  LONG_PTR dpwszFaceName;
  LONG_PTR dpwszUniqueName;
  LONG_PTR dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  LONG_PTR dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar, chLastChar, chDefaultChar, chBreakChar;
  WCHAR wcFirstChar, wcLastChar, wcDefaultChar, wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
} IFIMETRICS, *PIFIMETRICS;

// ---- mixes and raster operations ----
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
#ifndef HALFTONE
#define HALFTONE 4
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- surfaces ----
// A device-managed surface of the size and format; the driver draws it
// through its hooks. The handle names the surface until EngDeleteSurface.
WINAPI_EXPORT HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
// An engine-managed bitmap. lWidth is the row stride in bytes (0: computed,
// DWORD-aligned); pvBits null: the engine allocates (zeroed unless
// BMF_NOZEROINIT). Rows are bottom-up unless BMF_TOPDOWN.
WINAPI_EXPORT HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// Attaches a surface to the device (the driver's PDEV and hook table) with the hooks.
WINAPI_EXPORT BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
WINAPI_EXPORT BOOL EngMarkBandingSurface(HSURF hsurf);
WINAPI_EXPORT BOOL EngDeleteSurface(HSURF hsurf);
// Turns a handle into the structure the drawing calls take. Pair each successful lock with
// EngUnlockSurface and do not keep the pointer beyond it; the handle is what may be stored.
WINAPI_EXPORT SURFOBJ* EngLockSurface(HSURF hsurf);
WINAPI_EXPORT VOID EngUnlockSurface(SURFOBJ* pso);
// Fills the rectangle (null: the whole surface) with the colour index.
WINAPI_EXPORT BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

// ---- palettes ----
WINAPI_EXPORT HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                        FLONG flBlue);
WINAPI_EXPORT BOOL EngDeletePalette(HPALETTE hpal);
WINAPI_EXPORT ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
// Copies up to cPal colours of the palette chosen by iPal into pPal, so the caller's buffer needs
// room for cPal ULONGs.
WINAPI_EXPORT ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);

// ---- pixel transfers ----
WINAPI_EXPORT BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                               POINTL* pptlSrc);
// rop4 determines which inputs matter. 0xF0F0 paints with the brush alone, 0xCCCC copies the
// source alone, and 0xAACC copies the source where the mask is 1 and keeps the destination where
// it is 0, so it needs psoMask.
WINAPI_EXPORT BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                             RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                             ROP4 rop4);
// The scale comes from the two rectangles: a source 100 wide and a destination 300 wide triple
// each column. The colour adjustment and the halftone origin bear on HALFTONE mode.
WINAPI_EXPORT BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                 POINTL* pptlMask, ULONG iMode);
WINAPI_EXPORT BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                    COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                    POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4);

// ---- the engine's drawing on its bitmaps ----
WINAPI_EXPORT BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                               FLONG flOptions);
WINAPI_EXPORT BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                 POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
WINAPI_EXPORT BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                        LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mix,
                                        FLONG flOptions);
WINAPI_EXPORT BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                              RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);

// ---- clips, paths, brushes, transforms ----
WINAPI_EXPORT ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// cj is the buffer size in bytes, not a rectangle count. TRUE means that more remain, so the last
// batch can arrive together with FALSE: handle the c rectangles first and test the result
// afterwards.
WINAPI_EXPORT BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
// The clip as a path (rectangles as closed figures); free with EngDeletePath.
WINAPI_EXPORT PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco);
WINAPI_EXPORT VOID PATHOBJ_vEnumStart(PATHOBJ* ppo);
// Call PATHOBJ_vEnumStart first, then loop. As with the clip enumeration, FALSE marks the last
// batch, which may still hold points to draw.
WINAPI_EXPORT BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
WINAPI_EXPORT VOID PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx);
WINAPI_EXPORT VOID EngDeletePath(PATHOBJ* ppo);
// For use inside DrvRealizeBrush: the memory is tied to the brush and released by the engine, so
// the driver must not pass it to EngFreeMem.
WINAPI_EXPORT PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
// The realised brush; realises it first through the driver's DrvRealizeBrush.
WINAPI_EXPORT PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
WINAPI_EXPORT ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);
WINAPI_EXPORT ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
WINAPI_EXPORT BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);

// ---- fonts and strings ----
WINAPI_EXPORT IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
// The bytes of the font's TrueType file (engine-owned) and their count.
WINAPI_EXPORT PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile);
WINAPI_EXPORT XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// Glyph bitmaps (FO_GLYPHBITS) or outlines (FO_PATHOBJ) of one glyph.
WINAPI_EXPORT ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
// A null phg asks only for the number of glyphs; allocate that many HGLYPHs and call again to get
// them.
WINAPI_EXPORT ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg);
WINAPI_EXPORT VOID STROBJ_vEnumStart(STROBJ* pstro);
WINAPI_EXPORT BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);
// Delivers positions and glyph handles without the glyph images, so do not follow pgdf in its
// results. It suits devices that draw text with their own or downloaded fonts.
WINAPI_EXPORT BOOL STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);
WINAPI_EXPORT DWORD STROBJ_dwGetCodePage(STROBJ* pstro);

// ---- memory ----
WINAPI_EXPORT PVOID EngAllocMem(ULONG fl, ULONG cj, ULONG tag);
WINAPI_EXPORT VOID EngFreeMem(PVOID pv);
#define FL_ZERO_MEMORY 0x00000001

#ifdef __cplusplus
}
#endif
