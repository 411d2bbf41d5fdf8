// GDI objects and device contexts: the handle table, stock objects, selection
// and deletion, device capabilities and modes, the call log and the report of
// objects that were not deleted.
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "GdiInternal.h"
#include "tesnav/Paths.h"
#include "win/spool.h"

namespace tesnav::gdi {

// Recursive because hooks such as the printer lookup and the creation failure test run while it is
// held, and may call GDI functions on the same thread.
std::recursive_mutex& gdiLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

// The state shared by the functions here, reached under gdiLock(). The table owns each object
// through a shared_ptr; a DC holds further references to what is selected into it.
struct Registry {
  std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects;
  uint64_t nextSerial = 1;
  // Both lists keep finished text rather than objects, since the objects may be gone when the
  // report is read.
  std::vector<std::string> deletedWhileSelected;
  std::vector<std::string> dcsDeletedWithSelections;
  bool logOn = false;
  std::vector<CallRecord> log;
  std::map<std::u16string, PrinterDevice> printers;
  std::function<bool(const std::u16string&, PrinterDevice&)> printerLookup;
  ScreenSettings screen;
  std::function<bool(const std::string&)> creationFailure;
};

Registry& registry() {
  static Registry* r = new Registry();  // lives until the process ends
  return *r;
}

// Memory DCs are named "dc" too: their stored type is OBJ_DC, and only objectType() tells them
// apart.
const char* kindName(unsigned type) {
  switch (type) {
    case OBJ_PEN:
      return "pen";
    case OBJ_BRUSH:
      return "brush";
    case OBJ_FONT:
      return "font";
    case OBJ_BITMAP:
      return "bitmap";
    case OBJ_REGION:
      return "region";
    case OBJ_DC:
      return "dc";
    default:
      return "object";
  }
}

std::string nameOf(const GdiObject& o) { return std::string(kindName(o.type)) + "#" + std::to_string(o.serial); }

}  // namespace

// ---- handle table ----

void* addObject(const std::shared_ptr<GdiObject>& object) {
  auto& r = registry();
  // Serial 1 gives handle 0x10004 and serial 2 gives 0x10008. Serials are not reused, so the
  // handle of a removed object finds nothing instead of a newer object.
  object->serial = r.nextSerial++;
  // Handles look like Windows handles: small, distinct, never a valid address.
  object->handle = reinterpret_cast<void*>(static_cast<uintptr_t>(0x10000 + object->serial * 4));
  r.objects[reinterpret_cast<uintptr_t>(object->handle)] = object;
  return object->handle;
}

std::shared_ptr<GdiObject> findObject(const void* handle) {
  auto& r = registry();
  auto it = r.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == r.objects.end()) return nullptr;
  return it->second;
}

std::shared_ptr<DcObject> findDc(HDC dc) { return find<DcObject>(dc, OBJ_DC); }

// Drops only the table's reference. A DC or a caller still holding the shared_ptr keeps the object
// alive, but its handle no longer resolves; an unknown handle changes nothing.
void removeObject(const void* handle) { registry().objects.erase(reinterpret_cast<uintptr_t>(handle)); }

// ---- descriptions ----

std::string rgbText(COLORREF c) {
  return "RGB(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
         std::to_string(GetBValue(c)) + ")";
}

std::string PenObject::describe() const {
  static const char* styles[] = {"PS_SOLID",      "PS_DASH", "PS_DOT",        "PS_DASHDOT",
                                 "PS_DASHDOTDOT", "PS_NULL", "PS_INSIDEFRAME"};
  // The styles run from PS_SOLID (0) to PS_INSIDEFRAME (6) in the table's order, so the value is
  // the index.
  const char* s = style >= 0 && style <= 6 ? styles[style] : "PS_?";
  return std::string(s) + " " + std::to_string(width) + " " + rgbText(color);
}
std::string BrushObject::describe() const {
  if (style == BS_NULL) return "BS_NULL";
  if (style == BS_PATTERN) return "BS_PATTERN";
  return rgbText(color);
}
std::string FontObject::describe() const {
  return "\"" + utf8FromUtf16(logFont.lfFaceName) + "\" " + std::to_string(logFont.lfHeight) + " " +
         std::to_string(logFont.lfWeight);
}
std::string BitmapObject::describe() const {
  return pixels ? std::to_string(pixels->width()) + "x" + std::to_string(pixels->height()) + "x" +
                      std::to_string(pixels->bitsPerPixel())
                : "";
}
std::string RegionObject::describe() const {
  RECT b = rgn.bounds();
  return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
         std::to_string(b.bottom);
}
std::string DcObject::describe() const {
  return kind == Memory ? "memory" : kind == Window ? "window" : device.printer ? "printer" : "information";
}

// The pointer is not owned: it lasts while the DC keeps its bitmap or view. Information and
// printer DCs have no surface, so callers must expect null.
Surface* DcObject::surface() const {
  if (kind == Memory) return bitmap && bitmap->pixels ? bitmap->pixels.get() : nullptr;
  if (kind == Window) return view.surface.get();
  return nullptr;
}

// ---- stock objects ----

namespace {
// The flag keeps an object out of the live report and makes DeleteObject leave it alone. Stock
// objects take serials as well, at first use, so the numbers in names depend on which of them were
// needed earlier.
template <class T>
std::shared_ptr<T> makeStock(std::shared_ptr<T> object) {
  object->stock = true;
  addObject(object);
  return object;
}
}  // namespace

// The three stock pens follow one another, so the offset from WHITE_PEN picks white (0), black (1)
// or the null pen (2). Any other index gives null, which GetStockObject relies on to try the next
// kind.
std::shared_ptr<PenObject> stockPen(int index) {
  static std::shared_ptr<PenObject> pens[3];
  int i = index - WHITE_PEN;
  if (i < 0 || i > 2) return nullptr;
  if (!pens[i]) {
    auto pen = std::make_shared<PenObject>();
    pen->style = i == 2 ? PS_NULL : PS_SOLID;
    pen->color = i == 0 ? RGB(255, 255, 255) : 0;
    pens[i] = makeStock(pen);
  }
  return pens[i];
}

std::shared_ptr<BrushObject> stockBrush(int index) {
  static std::shared_ptr<BrushObject> brushes[6];
  if (index < 0 || index > 5) return nullptr;
  if (!brushes[index]) {
    // Indexed from WHITE_BRUSH to NULL_BRUSH; LTGRAY_BRUSH (1), for example, becomes RGB(192, 192,
    // 192). The last entry only fills the slot of the null brush.
    static const BYTE greys[] = {255, 192, 128, 64, 0, 0};
    auto brush = std::make_shared<BrushObject>();
    brush->style = index == NULL_BRUSH ? BS_NULL : BS_SOLID;
    brush->color = RGB(greys[index], greys[index], greys[index]);
    brushes[index] = makeStock(brush);
  }
  return brushes[index];
}

std::shared_ptr<FontObject> stockFont(int index) {
  static std::shared_ptr<FontObject> fonts[2];
  int i = index == DEFAULT_GUI_FONT ? 1 : index == SYSTEM_FONT ? 0 : -1;
  if (i < 0) return nullptr;
  if (!fonts[i]) {
    auto font = std::make_shared<FontObject>();
    // In a LOGFONT a positive height is the cell height and a negative one the character height,
    // so 16 and -11 measure different things.
    font->logFont.lfHeight = i == 0 ? 16 : -11;
    font->logFont.lfWeight = i == 0 ? FW_BOLD : FW_NORMAL;
    font->logFont.lfCharSet = DEFAULT_CHARSET;
    std::u16string face = i == 0 ? u"System" : u"MS Shell Dlg";
    // Copies no terminator; the zeros of the value-initialised logFont supply it.
    std::copy(face.begin(), face.end(), font->logFont.lfFaceName);
    fonts[i] = makeStock(font);
  }
  return fonts[i];
}

// The 1x1 monochrome bitmap a memory DC starts with. One object serves all of them at once, which
// is why SelectObject exempts stock bitmaps from the rule of one DC per bitmap.
std::shared_ptr<BitmapObject> stockBitmap() {
  static std::shared_ptr<BitmapObject> bitmap;
  if (!bitmap) {
    auto b = std::make_shared<BitmapObject>();
    b->pixels = std::make_shared<PixelBuffer>(1, 1, 1, true);
    b->pixels->setPixel(0, 0, 0);
    bitmap = makeStock(b);
  }
  return bitmap;
}

// Indexed by the COLOR_* constants: COLOR_WINDOW (5) is white and COLOR_BTNFACE (15) is RGB(240,
// 240, 240). An index outside the 31 entries gives black.
COLORREF systemColor(int index) {
  static const COLORREF colors[31] = {RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
                                      RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
                                      RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
                                      RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
                                      RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
                                      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
                                      RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
                                      RGB(215, 228, 242), RGB(0, 120, 215),   RGB(240, 240, 240)};
  return index >= 0 && index < 31 ? colors[index] : 0;
}

// Asks the installed hook about the call by name. The last error is set only when the hook says to
// fail, so a caller can return null at once without setting its own.
bool creationFails(const char* call) {
  auto& f = registry().creationFailure;
  if (!f || !f(call)) return false;
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return true;
}

// An empty function turns the simulated failures off.
void setCreationFailure(std::function<bool(const std::string&)> fails) {
  GDI_LOCK;
  registry().creationFailure = std::move(fails);
}

// ---- call log ----

bool callLogOn() { return registry().logOn; }

// The arguments are already text here, so a record keeps the names objects had at the time of the
// call, even if they are deleted later.
void logCall(HDC dc, const char* name, const std::string& args) {
  auto& r = registry();
  r.log.push_back(CallRecord{dc, name, std::string(name) + "(" + args + ")"});
}

void putArg(std::ostringstream& out, Rgb v) { out << rgbText(v.c); }
void putArg(std::ostringstream& out, const void* handle) { out << objectName(handle); }
void putArg(std::ostringstream& out, const std::u16string& text) { out << "\"" << utf8FromUtf16(text) << "\""; }

// A handle that does not resolve is printed as "?" and its value. Calls that delete must therefore
// be logged before the object leaves the table, or the log would lose its name.
std::string objectName(const void* handle) {
  if (!handle) return "NULL";
  auto object = findObject(handle);
  if (!object) {
    std::ostringstream out;
    out << "?" << handle;
    return out.str();
  }
  return nameOf(*object);
}

void setCallLog(bool on) {
  GDI_LOCK;
  registry().logOn = on;
}
std::vector<CallRecord> callLog() {
  GDI_LOCK;
  return registry().log;
}
void clearCallLog() {
  GDI_LOCK;
  registry().log.clear();
}
std::vector<std::string> callTexts() {
  GDI_LOCK;
  std::vector<std::string> out;
  for (auto& r : registry().log) out.push_back(r.text);
  return out;
}
// Calls without a DC, such as CreatePen, are recorded under null and do not appear for a real DC.
// CreateCompatibleDC is recorded under the DC it made, not under its parent.
std::vector<std::string> callTexts(HDC dc) {
  GDI_LOCK;
  std::vector<std::string> out;
  for (auto& r : registry().log)
    if (r.dc == dc) out.push_back(r.text);
  return out;
}

// ---- report ----

std::string ObjectReport::text() const {
  std::string out;
  for (auto& s : live) out += "not deleted: " + s + "\n";
  for (auto& s : deletedWhileSelected) out += "deleted while selected: " + s + "\n";
  for (auto& s : dcsDeletedWithSelections) out += "DC deleted with objects selected: " + s + "\n";
  return out;
}

// Live objects are worked out from the table at this moment, while the two other lists are history
// gathered since the last reset. A pen may read "pen#7 (PS_SOLID 1 RGB(0,0,0))". DCs are listed as
// well.
ObjectReport objectReport() {
  GDI_LOCK;
  auto& r = registry();
  std::vector<std::shared_ptr<GdiObject>> list;
  for (auto& [h, o] : r.objects)
    if (!o->stock) list.push_back(o);
  // The table has no order of its own; sorting by serial lists the objects in the order they were
  // created.
  std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a->serial < b->serial; });
  ObjectReport report;
  for (auto& o : list) report.live.push_back(nameOf(*o) + " (" + o->describe() + ")");
  report.deletedWhileSelected = r.deletedWhileSelected;
  report.dcsDeletedWithSelections = r.dcsDeletedWithSelections;
  return report;
}

// Clears the history only. Objects still in the table show up again in the next report.
void resetObjectReport() {
  GDI_LOCK;
  registry().deletedWhileSelected.clear();
  registry().dcsDeletedWithSelections.clear();
}

// Type 0 counts every kind except stock objects. Memory DCs are counted under OBJ_DC, so asking
// for OBJ_MEMDC gives 0.
int liveObjects(unsigned type) {
  GDI_LOCK;
  int n = 0;
  for (auto& [h, o] : registry().objects)
    if (!o->stock && (type == 0 || o->type == type)) ++n;
  return n;
}

// ---- devices ----

Device screenDevice() {
  Device d;
  const ScreenSettings& s = registry().screen;
  d.screen = true;
  d.dpi = s.dpi;
  d.width = s.width;
  d.height = s.height;
  d.bitsPerPixel = s.bitsPerPixel;
  return d;
}

void setScreenSettings(const ScreenSettings& settings) {
  GDI_LOCK;
  registry().screen = settings;
}
ScreenSettings screenSettings() {
  GDI_LOCK;
  return registry().screen;
}

void registerPrinterDevice(const std::u16string& name, const PrinterDevice& device) {
  GDI_LOCK;
  registry().printers[name] = device;
}
void unregisterPrinterDevice(const std::u16string& name) {
  GDI_LOCK;
  registry().printers.erase(name);
}
// The lookup is asked only for names that were not registered, and it runs while the GDI lock is
// held.
void setPrinterDeviceLookup(std::function<bool(const std::u16string&, PrinterDevice&)> lookup) {
  GDI_LOCK;
  registry().printerLookup = std::move(lookup);
}

namespace {

// Makes a DC with its default objects selected. On a fresh registry the first memory DC creates
// pen#1, brush#2, font#3 and bitmap#4 on the way and becomes dc#5.
std::shared_ptr<DcObject> newDc(DcObject::Kind kind, const Device& device) {
  auto dc = std::make_shared<DcObject>();
  dc->kind = kind;
  dc->device = device;
  dc->pen = stockPen(BLACK_PEN);
  dc->brush = stockBrush(WHITE_BRUSH);
  dc->font = stockFont(SYSTEM_FONT);
  // Counted even for stock objects, because destroyDc releases whatever is selected without asking
  // what it is.
  dc->pen->selections++;
  dc->brush->selections++;
  dc->font->selections++;
  // Other kinds keep a null bitmap: a window DC draws on its view and an information DC on
  // nothing.
  if (kind == DcObject::Memory) {
    dc->bitmap = stockBitmap();
    dc->bitmap->selections++;
  }
  addObject(dc);
  return dc;
}

// Undoes one selection and completes a deletion that was put off. A pen selected into two DCs and
// then deleted survives the first release (count 2 to 1) and leaves the table at the second.
void release(const std::shared_ptr<GdiObject>& object) {
  if (!object) return;
  object->selections--;
  if (object->deleted && object->selections <= 0) removeObject(object->handle);
}

// Records what the program left selected, then releases it. The entry reads like "dc#5: pen#6
// brush#7"; stock objects are left out, since a DC that was properly restored holds only those.
bool destroyDc(const std::shared_ptr<DcObject>& dc) {
  auto& r = registry();
  std::vector<std::string> own;
  auto note = [&](const std::shared_ptr<GdiObject>& o) {
    if (o && !o->stock) own.push_back(nameOf(*o));
  };
  note(dc->pen);
  note(dc->brush);
  note(dc->font);
  note(dc->bitmap);
  if (!own.empty()) {
    std::string text = nameOf(*dc) + ":";
    for (auto& s : own) text += " " + s;
    r.dcsDeletedWithSelections.push_back(text);
  }
  release(dc->pen);
  release(dc->brush);
  release(dc->font);
  // selectedInto is a plain pointer to this DC. Left in place it would dangle, and the bitmap
  // could not be selected into another DC.
  if (dc->bitmap) dc->bitmap->selectedInto = nullptr;
  release(dc->bitmap);
  removeObject(dc->handle);
  return true;
}

}  // namespace

// Makes a window DC on a surface the caller supplies. It takes the screen's capabilities, and the
// view's origin shifts its coordinates on the surface.
HDC createSurfaceDC(const SurfaceView& view) {
  GDI_LOCK;
  if (!view.surface) return nullptr;
  auto dc = newDc(DcObject::Window, screenDevice());
  dc->view = view;
  return static_cast<HDC>(dc->handle);
}

// Takes window DCs and screen information DCs; memory and printer DCs are refused and go through
// DeleteDC. DeleteDC in turn refuses window DCs.
bool releaseSurfaceDC(HDC handle) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc || dc->kind == DcObject::Memory || dc->device.printer) return false;
  return destroyDc(dc);
}

// This DC answers questions about the screen but has no surface, so pixelAt returns CLR_INVALID
// for it.
HDC createScreenDC() {
  GDI_LOCK;
  return static_cast<HDC>(newDc(DcObject::Info, screenDevice())->handle);
}

// The shared_ptr keeps the pixels alive after the DC or bitmap is gone. A window's whole surface
// is returned, without applying the DC's origin.
std::shared_ptr<Surface> surfaceOf(HDC handle) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc) return nullptr;
  if (dc->kind == DcObject::Memory) return dc->bitmap ? dc->bitmap->pixels : nullptr;
  if (dc->kind == DcObject::Window) return dc->view.surface;
  return nullptr;
}

std::shared_ptr<Surface> surfaceOf(HBITMAP handle) {
  GDI_LOCK;
  auto bitmap = find<BitmapObject>(handle, OBJ_BITMAP);
  return bitmap ? bitmap->pixels : nullptr;
}

// Needs no lock: the buffer is new and nothing in the registry is touched.
std::shared_ptr<Surface> makeSurface(int width, int height, COLORREF fill) {
  auto s = std::make_shared<PixelBuffer>(width, height, 32, true);
  for (int y = 0; y < s->height(); ++y)
    for (int x = 0; x < s->width(); ++x) s->setPixel(x, y, fill);
  return s;
}

COLORREF pixelAt(HDC handle, int x, int y) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc || !dc->surface()) return CLR_INVALID;
  // DC coordinates become surface coordinates here: with the origin at (10, 20), the pixel (3, 4)
  // is read at (13, 24).
  POINT o = dc->origin();
  return dc->surface()->pixel(x + o.x, y + o.y);
}

COLORREF pixelAt(HBITMAP handle, int x, int y) {
  GDI_LOCK;
  auto bitmap = find<BitmapObject>(handle, OBJ_BITMAP);
  return bitmap && bitmap->pixels ? bitmap->pixels->pixel(x, y) : CLR_INVALID;
}

}  // namespace tesnav::gdi

using namespace tesnav::gdi;

extern "C" {

// A null handle means the screen. Otherwise the parent's device is copied, so a memory DC made
// from a printer DC keeps the printer's resolution and fonts, and outlives its parent. Failed
// calls are logged under a null DC, as there is no new one to name.
HDC CreateCompatibleDC(HDC handle) {
  GDI_LOCK;
  Device device = screenDevice();
  if (handle) {
    auto parent = findDc(handle);
    if (!parent) {
      SetLastError(ERROR_INVALID_HANDLE);
      logf(nullptr, "CreateCompatibleDC", (const void*)handle);
      return nullptr;
    }
    device = parent->device;
  }
  if (creationFails("CreateCompatibleDC")) {
    logf(nullptr, "CreateCompatibleDC", (const void*)handle);
    return nullptr;
  }
  auto dc = newDc(DcObject::Memory, device);
  logf(static_cast<HDC>(dc->handle), "CreateCompatibleDC", (const void*)handle);
  return static_cast<HDC>(dc->handle);
}

// Looks for the device in a fixed order: the screen for the driver DISPLAY, then the registered
// printers, the lookup function and last the spooler. An unknown printer and a missing device name
// set different last errors.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void*) {
  GDI_LOCK;
  std::u16string driverName = driver ? driver : u"";
  std::u16string deviceName = device ? device : u"";
  // Changes the letters a to z only, which is enough for the comparison with DISPLAY.
  auto upper = [](std::u16string s) {
    for (auto& c : s)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return s;
  };
  HDC result = nullptr;
  if (upper(driverName) == u"DISPLAY" || (deviceName.empty() && upper(driverName).empty() && false)) {
    result = static_cast<HDC>(newDc(DcObject::Info, screenDevice())->handle);
  } else if (!deviceName.empty()) {
    auto& r = registry();
    PrinterDevice printer;
    bool known = false;
    // Printer names must match exactly here, upper and lower case included.
    auto it = r.printers.find(deviceName);
    if (it != r.printers.end()) {
      printer = it->second;
      known = true;
    } else if (r.printerLookup) {
      known = r.printerLookup(deviceName, printer);
    }
    if (!known) {
      // A printer the spooler knows gets the default printer device.
      HANDLE spooled = nullptr;
      if (OpenPrinterW(deviceName.c_str(), &spooled, nullptr)) {
        ClosePrinter(spooled);
        printer = PrinterDevice{};
        known = true;
      }
    }
    if (known) {
      Device d;
      d.printer = true;
      d.screen = false;
      d.dpi = printer.dpi;
      d.width = printer.pageWidth;
      d.height = printer.pageHeight;
      d.bitsPerPixel = 24;
      d.printerName = deviceName;
      // Copied into the DC, so registering the printer again or removing it does not disturb DCs
      // already open.
      d.fonts = printer.fonts;
      d.trueTypeFonts = printer.trueTypeFonts;
      result = static_cast<HDC>(newDc(DcObject::Info, d)->handle);
    } else {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
    }
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  // Logged at the end so that the record carries the new DC; it carries null when the call failed.
  logf(result, "CreateDCW", driverName, deviceName);
  return result;
}

BOOL DeleteDC(HDC handle) {
  GDI_LOCK;
  // Logged before the handle is checked, so calls with a bad handle are recorded too.
  logf(handle, "DeleteDC");
  auto dc = findDc(handle);
  if (!dc || dc->kind == DcObject::Window) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return destroyDc(dc) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC handle, int index) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc) return 0;
  const Device& d = dc->device;
  int bpp = d.bitsPerPixel;
  // A memory DC has the depth of its selected bitmap, not of its device: fresh from
  // CreateCompatibleDC it reports 1, because the stock bitmap is monochrome.
  if (dc->kind == DcObject::Memory && dc->surface()) bpp = dc->surface()->bitsPerPixel();
  switch (index) {
    case DRIVERVERSION:
      return 0x4000;
    case TECHNOLOGY:
      return d.printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
      // Pixels to millimetres: 254 / (dpi * 10) is 25.4 / dpi kept in whole numbers. A width of
      // 1280 at 96 dpi gives 1280 * 254 / 960 = 338.67, rounded to 339.
      return MulDiv(d.width, 254, d.dpi * 10);
    case VERTSIZE:
      return MulDiv(d.height, 254, d.dpi * 10);
    case HORZRES:
      return d.width;
    case VERTRES:
      return d.height;
    case BITSPIXEL:
      return bpp;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return d.dpi;
    case PHYSICALWIDTH:
      // The physical page equals the printable one, so a printer has no margins here; the physical
      // offsets fall to the default and give 0.
      return d.printer ? d.width : 0;
    case PHYSICALHEIGHT:
      return d.printer ? d.height : 0;
    default:
      return 0;
  }
}

int SetGraphicsMode(HDC handle, int mode) {
  GDI_LOCK;
  logf(handle, "SetGraphicsMode", mode);
  auto dc = findDc(handle);
  // 0 is not a graphics mode, so returning it tells the caller that nothing was changed.
  if (!dc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  int old = dc->graphicsMode;
  dc->graphicsMode = mode;
  return old;
}

int GetGraphicsMode(HDC handle) {
  GDI_LOCK;
  auto dc = findDc(handle);
  return dc ? dc->graphicsMode : 0;
}

int SetMapMode(HDC handle, int mode) {
  GDI_LOCK;
  logf(handle, "SetMapMode", mode);
  auto dc = findDc(handle);
  // Only MM_TEXT is used by the system.
  if (!dc || mode != MM_TEXT) return 0;
  return MM_TEXT;
}

int GetMapMode(HDC handle) {
  GDI_LOCK;
  return findDc(handle) ? MM_TEXT : 0;
}

// Selects an object by its own type and returns the handle it replaces, which the caller selects
// back later. Regions differ: they return a complexity code. An object whose deletion is pending
// is refused, although its handle still resolves.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
  GDI_LOCK;
  logf(handle, "SelectObject", (const void*)objectHandle);
  auto dc = findDc(handle);
  auto object = findObject(objectHandle);
  if (!dc || !object || object->deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Shared by all four slots; the switch on the type below is what makes the static cast valid.
  // Reselecting the current object leaves its count as it was, up by one and down by one.
  auto swap = [&](auto& slot) -> HGDIOBJ {
    using T = typename std::decay_t<decltype(slot)>::element_type;
    // This copy keeps the old object alive after the slot is overwritten. If its deletion was
    // pending, release() takes it from the table, and the handle returned no longer resolves.
    auto old = slot;
    slot = std::static_pointer_cast<T>(object);
    object->selections++;
    HGDIOBJ previous = old ? old->handle : nullptr;
    release(old);
    return previous;
  };
  switch (object->type) {
    case OBJ_PEN:
      return swap(dc->pen);
    case OBJ_BRUSH:
      return swap(dc->brush);
    case OBJ_FONT:
      return swap(dc->font);
    case OBJ_BITMAP: {
      auto bitmap = std::static_pointer_cast<BitmapObject>(object);
      if (dc->kind != DcObject::Memory) return nullptr;
      // Must come before the selectedInto test, which would refuse a bitmap that is already in
      // this very DC.
      if (bitmap == dc->bitmap) return bitmap->handle;
      // A bitmap lives in one memory DC at a time; its depth must suit the DC.
      if (bitmap->selectedInto && !bitmap->stock) return nullptr;
      int bpp = bitmap->pixels->bitsPerPixel();
      // DIB sections and monochrome bitmaps fit any memory DC. Others must match the screen's
      // depth, so a 24-bit bitmap is refused by a DC of a 32-bit screen; DCs made from a printer
      // skip the test.
      if (!bitmap->dibSection && bpp != 1 && bpp != dc->device.bitsPerPixel && dc->device.screen) return nullptr;
      // Has to happen before the swap, after which dc->bitmap is already the new bitmap.
      if (dc->bitmap) dc->bitmap->selectedInto = nullptr;
      HGDIOBJ previous = swap(dc->bitmap);
      if (!bitmap->stock) bitmap->selectedInto = dc.get();
      return previous;
    }
    case OBJ_REGION: {
      // The region is copied and replaces the whole clip. Its selection count stays untouched, so
      // the program may change or delete the region object at once.
      dc->clip = std::static_pointer_cast<RegionObject>(object)->rgn;
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(dc->clip->complexity()));
    }
    default:
      return nullptr;
  }
}

// Has three outcomes: a stock object stays and the call succeeds, a free object goes at once, and
// a selected one is recorded for the report. DCs are refused, as they have DeleteDC.
BOOL DeleteObject(HGDIOBJ handle) {
  GDI_LOCK;
  // Comes before the removal so that the log can still name the object.
  logf(nullptr, "DeleteObject", (const void*)handle);
  auto object = findObject(handle);
  if (!object || object->type == OBJ_DC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (object->stock) return TRUE;
  if (object->selections > 0) {
    // A selected bitmap cannot be deleted; pens, brushes and fonts go once deselected.
    registry().deletedWhileSelected.push_back(nameOf(*object) + " (" + object->describe() + ")");
    if (object->type == OBJ_BITMAP) return FALSE;
    // From here SelectObject refuses the object; the last release() removes it.
    object->deleted = true;
    return TRUE;
  }
  removeObject(handle);
  return TRUE;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      // Pen, brush and font are never null: newDc fills them and SelectObject only puts another
      // object in their place. The bitmap is null outside memory DCs.
      return dc->pen->handle;
    case OBJ_BRUSH:
      return dc->brush->handle;
    case OBJ_FONT:
      return dc->font->handle;
    case OBJ_BITMAP:
      return dc->bitmap ? dc->bitmap->handle : nullptr;
    default:
      return nullptr;
  }
}

DWORD GetObjectType(HGDIOBJ handle) {
  GDI_LOCK;
  auto object = findObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The one place where a memory DC is reported as OBJ_MEMDC; the table knows it as OBJ_DC.
  if (object->type == OBJ_DC) return std::static_pointer_cast<DcObject>(object)->objectType();
  return object->type;
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
  GDI_LOCK;
  auto object = findObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A null buffer asks for the size needed. Otherwise at most `size` bytes are copied and the
  // number copied is returned, so a short buffer gets the beginning of the structure.
  auto copy = [&](const void* data, int full) {
    if (!buffer) return full;
    if (size <= 0) return 0;
    int n = std::min(size, full);
    std::memcpy(buffer, data, n);
    return n;
  };
  switch (object->type) {
    case OBJ_BITMAP: {
      auto b = std::static_pointer_cast<BitmapObject>(object);
      BITMAP bm{};
      bm.bmWidth = b->pixels->width();
      bm.bmHeight = b->pixels->height();
      bm.bmBitsPixel = static_cast<WORD>(b->pixels->bitsPerPixel());
      bm.bmPlanes = 1;
      // Rows of an ordinary bitmap are rounded up to 16 bits: 17 monochrome pixels give (17 + 15)
      // / 16 = 2 words, 4 bytes. A DIB section reports the real stride of its buffer, padded to 4
      // bytes.
      bm.bmWidthBytes = b->dibSection ? b->pixels->stride() : ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
      // Only a DIB section hands out its memory. The pointer reaches into the pixel buffer, so it
      // is good only while that buffer lives.
      bm.bmBits = b->dibSection ? b->pixels->bits() : nullptr;
      // Bitmaps are all or nothing, unlike the other types, which copy() may cut short.
      if (buffer && size < static_cast<int>(sizeof(BITMAP))) return 0;
      return copy(&bm, sizeof(bm));
    }
    case OBJ_PEN: {
      auto p = std::static_pointer_cast<PenObject>(object);
      LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
      return copy(&lp, sizeof(lp));
    }
    case OBJ_BRUSH: {
      auto b = std::static_pointer_cast<BrushObject>(object);
      LOGBRUSH lb{static_cast<UINT>(b->style), b->color, 0};
      return copy(&lb, sizeof(lb));
    }
    case OBJ_FONT: {
      auto f = std::static_pointer_cast<FontObject>(object);
      return copy(&f->logFont, sizeof(LOGFONTW));
    }
    default:
      return 0;
  }
}

HGDIOBJ GetStockObject(int index) {
  GDI_LOCK;
  // Brushes, pens and fonts have separate index ranges, so at most one of the three answers and
  // the order does not matter.
  if (auto pen = stockPen(index)) return pen->handle;
  if (auto brush = stockBrush(index)) return brush->handle;
  if (auto font = stockFont(index)) return font->handle;
  return nullptr;
}

// Each colour gets one brush at first use, and later calls return the same handle. Being stock, it
// survives DeleteObject and stays out of the live report.
HBRUSH GetSysColorBrush(int index) {
  GDI_LOCK;
  static std::map<int, std::shared_ptr<BrushObject>> brushes;
  if (index < 0 || index > COLOR_MENUBAR) return nullptr;
  // Adds an empty entry for a new index; the range check above keeps the map to valid colours.
  auto& brush = brushes[index];
  if (!brush) {
    brush = std::make_shared<BrushObject>();
    brush->color = systemColor(index);
    brush->stock = true;
    addObject(brush);
  }
  return static_cast<HBRUSH>(brush->handle);
}

HPEN CreatePen(int style, int width, COLORREF color) {
  GDI_LOCK;
  HPEN result = nullptr;
  // Empty on purpose: the last error is already set, and the call must still reach the log line
  // below.
  if (creationFails("CreatePen")) {
  } else if (style >= PS_SOLID && style <= PS_INSIDEFRAME) {
    auto pen = std::make_shared<PenObject>();
    pen->style = style;
    // A width of 0 or less becomes one pixel.
    pen->width = std::max(width, 1);
    // Styled pens wider than one pixel draw solid.
    if (pen->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) pen->style = PS_SOLID;
    // Drops the top byte of the COLORREF, leaving plain red, green and blue.
    pen->color = color & 0x00FFFFFF;
    result = static_cast<HPEN>(addObject(pen));
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  // Logs the arguments as passed: a PS_DASH pen of width 3 is logged with PS_DASH, though the
  // object was made solid.
  logf(nullptr, "CreatePen", style, width, Rgb{color});
  return result;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  GDI_LOCK;
  if (creationFails("CreateSolidBrush")) {
    logf(nullptr, "CreateSolidBrush", Rgb{color});
    return nullptr;
  }
  auto brush = std::make_shared<BrushObject>();
  brush->color = color & 0x00FFFFFF;
  HBRUSH result = static_cast<HBRUSH>(addObject(brush));
  logf(nullptr, "CreateSolidBrush", Rgb{color});
  return result;
}

HBRUSH CreatePatternBrush(HBITMAP bitmapHandle) {
  GDI_LOCK;
  logf(nullptr, "CreatePatternBrush", (const void*)bitmapHandle);
  auto bitmap = find<BitmapObject>(bitmapHandle, OBJ_BITMAP);
  if (creationFails("CreatePatternBrush")) return nullptr;
  if (!bitmap || !bitmap->pixels || bitmap->pixels->width() == 0 || bitmap->pixels->height() == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto brush = std::make_shared<BrushObject>();
  brush->style = BS_PATTERN;
  // A full copy of the pixels, so the program can draw on the bitmap or delete it without changing
  // the brush.
  brush->pattern = std::make_shared<PixelBuffer>(*bitmap->pixels);
  return static_cast<HBRUSH>(addObject(brush));
}

BOOL SetBrushOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  GDI_LOCK;
  logf(handle, "SetBrushOrgEx", x, y);
  auto dc = findDc(handle);
  if (!dc) return FALSE;
  // Read before the new origin is stored; the caller may pass null if it does not need the old
  // one.
  if (previous) *previous = dc->brushOrigin;
  dc->brushOrigin = POINT{x, y};
  return TRUE;
}

int SetBkMode(HDC handle, int mode) {
  GDI_LOCK;
  logf(handle, "SetBkMode", mode);
  auto dc = findDc(handle);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

int GetBkMode(HDC handle) {
  GDI_LOCK;
  auto dc = findDc(handle);
  return dc ? dc->bkMode : 0;
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
  GDI_LOCK;
  logf(handle, "SetBkColor", Rgb{color});
  auto dc = findDc(handle);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->bkColor;
  // With the top byte cleared, a stored colour can never equal CLR_INVALID (0xFFFFFFFF), so that
  // return value always means a bad handle.
  dc->bkColor = color & 0x00FFFFFF;
  return old;
}

COLORREF GetBkColor(HDC handle) {
  GDI_LOCK;
  auto dc = findDc(handle);
  return dc ? dc->bkColor : CLR_INVALID;
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
  GDI_LOCK;
  logf(handle, "SetTextColor", Rgb{color});
  auto dc = findDc(handle);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->textColor;
  dc->textColor = color & 0x00FFFFFF;
  return old;
}

COLORREF GetTextColor(HDC handle) {
  GDI_LOCK;
  auto dc = findDc(handle);
  return dc ? dc->textColor : CLR_INVALID;
}

int SetStretchBltMode(HDC handle, int mode) {
  GDI_LOCK;
  logf(handle, "SetStretchBltMode", mode);
  auto dc = findDc(handle);
  // The modes run without a gap from BLACKONWHITE (1) to HALFTONE (4), so a range check is enough
  // and 0 is free to signal failure.
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

int GetStretchBltMode(HDC handle) {
  GDI_LOCK;
  auto dc = findDc(handle);
  return dc ? dc->stretchMode : 0;
}

}  // extern "C"
