// What the raster GDI offers beyond the Windows calls: the surface a window
// system plugs a window's device context into, the screen and printer devices,
// and what tests look at (pixels, PNG files, the call log, objects not deleted).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/base.h"

#define TESNAV_GDI_API __attribute__((visibility("default")))

namespace tesnav::gdi {

// ---- surfaces ----

// A grid of pixels that device contexts draw on. A memory DC draws on the
// bitmap selected into it; a window DC draws on a surface that the window
// system owns (one per top-level window: child DCs are views into it).
class TESNAV_GDI_API Surface {
 public:
  virtual ~Surface();
  virtual int width() const = 0;
  virtual int height() const = 0;
  // 1, 24 or 32; a 1-bit surface stores black or white.
  virtual int bitsPerPixel() const = 0;
  // Pixels as COLORREF (0x00BBGGRR); coordinates are inside the surface.
  virtual COLORREF pixel(int x, int y) const = 0;
  virtual void setPixel(int x, int y, COLORREF color) = 0;
};

// A 32-bit surface, initially filled with the colour.
TESNAV_GDI_API std::shared_ptr<Surface> makeSurface(int width, int height, COLORREF fill = 0x00FFFFFF);

// A view of a surface as the window system hands it to GDI for one DC.
struct SurfaceView {
  std::shared_ptr<Surface> surface;
  // Surface position of the DC's (0, 0): the client area's top-left.
  POINT origin{0, 0};
  // What may be drawn, in DC coordinates (the visible part of the window
  // after WS_CLIPCHILDREN / WS_CLIPSIBLINGS). Empty: the whole surface.
  std::vector<RECT> visible;
  // LockWindowUpdate: nothing reaches the surface; each drawing call reports
  // the DC rectangle it would have touched to `suppressedDraw`.
  bool suppressed = false;
  std::function<void(const RECT&)> suppressedDraw;
};

// A window (or screen) DC over a surface; release it with releaseSurfaceDC
// (the window system's ReleaseDC / EndPaint). The DC has the screen's
// resolution and the screen's font table.
TESNAV_GDI_API HDC createSurfaceDC(const SurfaceView& view);
// Releases a DC made by createSurfaceDC; false for any other handle.
TESNAV_GDI_API bool releaseSurfaceDC(HDC dc);
// The surface behind a DC: the selected bitmap of a memory DC, the window
// surface of a window DC; null for an information DC.
TESNAV_GDI_API std::shared_ptr<Surface> surfaceOf(HDC dc);
// The surface of a bitmap (its pixels); null for an unknown handle.
TESNAV_GDI_API std::shared_ptr<Surface> surfaceOf(HBITMAP bitmap);

// ---- devices ----

// One font a device offers (screen or printer).
struct DeviceFont {
  std::u16string family;    // "Arial", "@MS Mincho", ...
  std::u16string fullName;  // "Arial Bold"
  std::u16string style;     // "Bold"
  bool bold = false;
  bool italic = false;
  std::vector<int> charsets{0};
  unsigned fontType = 4;  // TRUETYPE_FONTTYPE, DEVICE_FONTTYPE or RASTER_FONTTYPE
  std::string file;       // native path of the font file; empty for device fonts
};

struct ScreenSettings {
  int width = 1280;
  int height = 1024;
  int dpi = 96;
  int bitsPerPixel = 32;
};
TESNAV_GDI_API void setScreenSettings(const ScreenSettings& settings);
TESNAV_GDI_API ScreenSettings screenSettings();
// The screen DC (GetDC(NULL) of the window system): an information DC with
// the screen's resolution and fonts; release with releaseSurfaceDC.
TESNAV_GDI_API HDC createScreenDC();

// A printer as CreateDCW(NULL, name, NULL, NULL) finds it: its resolution and
// its own font table (the device fonts first, then the installed TrueType
// fonts when `trueTypeFonts`). Nothing is drawn on a printer DC.
struct PrinterDevice {
  int dpi = 600;
  int pageWidth = 4960;
  int pageHeight = 7016;
  std::vector<DeviceFont> fonts;
  bool trueTypeFonts = true;
};
TESNAV_GDI_API void registerPrinterDevice(const std::u16string& name, const PrinterDevice& device);
TESNAV_GDI_API void unregisterPrinterDevice(const std::u16string& name);
// Fallback for printers that are not registered: answers the device of a
// printer the spooler knows, or false for an unknown printer.
TESNAV_GDI_API void setPrinterDeviceLookup(std::function<bool(const std::u16string& name, PrinterDevice& out)> lookup);

// ---- fonts ----

// The installed fonts: the TrueType files of "<root>\Windows\Fonts", filled on
// first use from the system's font packages. Face names a Part asks for
// ("Tahoma", "MS Shell Dlg", "Arial", ...) are substituted by installed
// families; a face that is not installed falls back to `fallbackFace()`.
TESNAV_GDI_API std::vector<DeviceFont> installedFonts();
TESNAV_GDI_API std::u16string fallbackFace();
TESNAV_GDI_API std::u16string substituteFace(const std::u16string& face);
// The family of the installed face that lends its glyph of a character to
// text in a face that lacks it, as the system links fonts: the linked
// Japanese families, then DejaVu Sans, then any other installed face that
// has it. Empty when no installed face has it, and for control characters.
TESNAV_GDI_API std::u16string linkedFamilyOf(char32_t c);
// Extra fonts for the screen's font table (tests: "@" faces, several charsets).
TESNAV_GDI_API void addScreenFont(const DeviceFont& font);
TESNAV_GDI_API void resetScreenFonts();
// The fonts folder is read again at the next use (a test added a font file).
TESNAV_GDI_API void rescanInstalledFonts();
// Fixed metrics for layout tests: every character cell is height/2 wide,
// ascent 4/5 of the height; glyphs are drawn as filled boxes.
TESNAV_GDI_API void setFixedTextMetrics(bool on);

// ---- bitmap files ----

// A device bitmap from a .bmp file (BITMAPFILEHEADER, BITMAPINFOHEADER, 1, 4,
// 8, 24 or 32 bits, bottom-up or top-down): what LoadImageW(NULL, path,
// IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE) answers. Null for a missing, truncated
// or malformed file (last error ERROR_FILE_NOT_FOUND or ERROR_INVALID_DATA).
TESNAV_GDI_API HBITMAP loadBitmapFile(const std::string& nativePath);

// ---- what tests look at ----

// Pixel of a DC (in DC coordinates) or of a bitmap; CLR_INVALID outside.
TESNAV_GDI_API COLORREF pixelAt(HDC dc, int x, int y);
TESNAV_GDI_API COLORREF pixelAt(HBITMAP bitmap, int x, int y);
// Writes the surface of a DC or a bitmap (or a part of it) as a PNG file
// (native path, folders created; no time chunk). False when there is nothing to write.
TESNAV_GDI_API bool savePng(HDC dc, const std::string& path);
TESNAV_GDI_API bool savePng(HBITMAP bitmap, const std::string& path);
TESNAV_GDI_API bool savePng(const Surface& surface, const std::string& path, const RECT* part = nullptr);

// One GDI call with its arguments, e.g. "Rectangle(102, 61, 299, 340)".
// Colours are written RGB(r,g,b); objects by kind and number ("pen#3").
struct CallRecord {
  HDC dc;            // the DC the call drew on or changed, or null
  std::string name;  // "Rectangle"
  std::string text;  // "Rectangle(102, 61, 299, 340)"
};
// The call log records every GDI call while it is on (off by default).
TESNAV_GDI_API void setCallLog(bool on);
TESNAV_GDI_API std::vector<CallRecord> callLog();
TESNAV_GDI_API void clearCallLog();
// The texts of the log, all or only those of one DC.
TESNAV_GDI_API std::vector<std::string> callTexts();
TESNAV_GDI_API std::vector<std::string> callTexts(HDC dc);
// Short name of an object handle as the log writes it ("brush#12").
TESNAV_GDI_API std::string objectName(const void* handle);

// Failure injection: while set, a creation call (its name, e.g.
// "CreatePen", "CreateSolidBrush", "CreateRectRgn", "CreateCompatibleDC",
// "CreateCompatibleBitmap", "CreateFontW") for which the function answers
// true fails: NULL with ERROR_NOT_ENOUGH_MEMORY. An empty function ends it.
TESNAV_GDI_API void setCreationFailure(std::function<bool(const std::string& call)> fails);

// Objects not deleted, objects deleted while still selected, DCs deleted or
// released with their own objects still selected. Stock objects and system
// colour brushes are never reported.
struct TESNAV_GDI_API ObjectReport {
  std::vector<std::string> live;  // "pen#3 (PS_SOLID 1 RGB(0,0,0))"
  std::vector<std::string> deletedWhileSelected;
  std::vector<std::string> dcsDeletedWithSelections;
  bool clean() const { return live.empty() && deletedWhileSelected.empty() && dcsDeletedWithSelections.empty(); }
  std::string text() const;
};
TESNAV_GDI_API ObjectReport objectReport();
// Forgets the two event lists (not the live objects).
TESNAV_GDI_API void resetObjectReport();
// Number of live objects of one OBJ_ type (0: all types, DCs included).
TESNAV_GDI_API int liveObjects(unsigned type = 0);

}  // namespace tesnav::gdi
