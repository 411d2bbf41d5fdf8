// Test plug-in that draws through the host's drawing table: on every page
// event 5 a pen and brush, a polyline, a Bezier curve, a round rectangle, an
// ellipse and a text. Every call it gets and every drawing result is
// recorded in TESNAV_FAKE_LOG as "drawplugin: ...".
// Script (TESNAV_FAKE_DRAWPLUGIN): "gray" (pen and brush in gray, kind 10),
// "rop=<n>" (the raster operation drawn with; default 240), "throw" (the
// page event raises an exception into the host).
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeControl.h"
#include "FakePluginList.h"
#include "PluginIF.h"
#include "TdApi.h"
#include "windows.h"

namespace {

// Offers the host a list of functions and draws a fixed set of shapes when the host reports a
// page. The host first creates an Instance, then opens a job on it, which sets the flag that
// jobEvent requires before it draws; ending the job clears the flag, and release frees the
// instance. The drawing table and context are taken from the arguments of each event and never
// stored.
const char* const kScript = "TESNAV_FAKE_DRAWPLUGIN";

#define LOG(...) fakecontrol::log("drawplugin", __VA_ARGS__)

// Keeps the low byte of each character, enough for ASCII; null gives an empty text.
std::string narrow(const WCHAR* text) {
  std::string out;
  while (text && *text) out.push_back(static_cast<char>(*text++));
  return out;
}

struct Instance {
  std::string name;
  // True between createJobObject with type 1 and releaseJobObject; page events outside that span
  // are logged but draw nothing.
  bool job = false;
};

const char* pageText(const PluginEventRecord* record) { return record && record->page ? "yes" : "none"; }

// Asks twice: first with no buffer for the length, then for the text. The log can tell the
// failures apart: "(missing)" is the first call, "(refused)" the second.
std::string setting(const TdApi& t, void* context, const WCHAR* name, int32_t page) {
  uint64_t length = 0;
  if (t.TDGetSetting(context, name, nullptr, &length, page) != 1) return "(missing)";
  // One extra zeroed character: a length of 5 gives room for 6, so narrow finds an end even if
  // only the 5 characters are written.
  std::vector<WCHAR> value(static_cast<size_t>(length) + 1, 0);
  uint64_t capacity = value.size();
  if (t.TDGetSetting(context, name, value.data(), &capacity, page) != 1) return "(refused)";
  return narrow(value.data());
}

// Creates all objects, draws with them, then deletes them. A failed creation does not stop the
// run: its null is passed on, and the log shows what the host makes of it.
void draw(const TdApi& t, void* context, const PluginPageInfo& page) {
  const bool gray = fakecontrol::fails(kScript, "gray");
  const std::string ropText = fakecontrol::setting(kScript, "rop");
  // Text that is no number turns into 0 through atoi, not into the default 240.
  const int32_t rop = ropText.empty() ? 240 : std::atoi(ropText.c_str());
  const int32_t kind = gray ? 10 : 11;
  const BYTE red[3] = {200, 0, 0}, blue[3] = {0, 0, 180};
  const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);

  // Reads the same setting for page 0 and for the current page, so the log shows whether the two
  // answers differ.
  LOG("setting drawplugin_text=%s page=%s", setting(t, context, u"drawplugin_text", 0).c_str(),
      setting(t, context, u"drawplugin_text", static_cast<int32_t>(page.page)).c_str());
  LOG("unit 10mm=%.1f", t.TDConvertUnit(context, 10.0f, 2));

  TdObject dashed = t.TDCreatePen(2, 4.0f, red, kind);
  TdObject solid = t.TDCreatePen(1, 2.0f, blue, kind);
  TdObject brush = t.TDCreateBrush(blue, kind);
  // Points are x, y pairs in fractions of the page, so the shapes scale with it: a page 1000 wide
  // and 2000 high gives (100,200), (300,200), (200,400).
  const float triangle[6] = {w * 0.1f, h * 0.1f, w * 0.3f, h * 0.1f, w * 0.2f, h * 0.2f};
  const float curve[8] = {w * 0.1f, h * 0.3f, w * 0.2f, h * 0.25f, w * 0.3f, h * 0.35f, w * 0.4f, h * 0.3f};
  // The second argument counts points, not floats: 3 for these 6 values, and 4 for the 8 of the
  // curve.
  TdObject polyline = t.TDCreatePolyline(triangle, 3);
  TdObject bezier = t.TDCreateBezier(curve, 4);
  TdObject roundRect = t.TDCreateRoundRect(w * 0.5f, h * 0.1f, w * 0.9f, h * 0.2f, 30.0f, 30.0f);
  TdObject ellipse = t.TDCreateEllipse(w * 0.5f, h * 0.3f, w * 0.9f, h * 0.4f);
  TdObject font = t.TDCreateFont(u"Liberation Sans", 24.0f, 0, 1, 1);
  // The four paths share one flag, which is 1 only if all of them were created.
  LOG("objects pen=%d pen=%d brush=%d paths=%d font=%d", dashed != nullptr, solid != nullptr, brush != nullptr,
      polyline && bezier && roundRect && ellipse, font != nullptr);

  // The four calls cover the combinations of pen and brush: both, pen only, brush only, and both
  // again with the solid pen.
  LOG("polyline=%d", t.TDStrokeAndFillPath(context, dashed, brush, polyline, rop));
  LOG("bezier=%d", t.TDStrokeAndFillPath(context, dashed, nullptr, bezier, rop));
  LOG("roundrect=%d", t.TDStrokeAndFillPath(context, nullptr, brush, roundRect, rop));
  LOG("ellipse=%d", t.TDStrokeAndFillPath(context, solid, brush, ellipse, rop));
  const std::u16string text = u"Draft";
  LOG("text=%d",
      t.TDTextOut(context, w * 0.5f, h * 0.6f, text.c_str(), static_cast<int32_t>(text.size()), font, brush, rop));
  // Sums the results of eight deletions (two pens, a brush, four paths, a font), so the log shows
  // 8 when each answers 1.
  int deleted = 0;
  deleted += t.TDDeletePen(dashed) + t.TDDeletePen(solid) + t.TDDeleteBrush(brush);
  deleted += t.TDDeletePath(polyline) + t.TDDeletePath(bezier) + t.TDDeletePath(roundRect) + t.TDDeletePath(ellipse);
  deleted += t.TDDeleteFont(font);
  LOG("deleted=%d", deleted);
}

void* create(PrinterHandle*, const WCHAR* name, CriticalSection*, int32_t) {
  LOG("create %s", narrow(name).c_str());
  return new (std::nothrow) Instance{narrow(name)};
}

void release(void* instance) {
  LOG("release");
  delete static_cast<Instance*>(instance);
}

// Only type 1 sets the flag; other types are just logged. A missing table is logged as size 0.
LONG_PTR createJobObject(void* instance, uint32_t type, void* cell, void* record) {
  const TdApiHolder* holder = static_cast<const TdApiHolder*>(cell);
  const auto* events = static_cast<const PluginEventRecord*>(record);
  LOG("job type=%u table=%llu context=%s page=%s", type,
      holder && holder->table ? static_cast<unsigned long long>(holder->table->size) : 0ull,
      events && events->context ? "yes" : "none", pageText(events));
  if (instance && type == 1) static_cast<Instance*>(instance)->job = true;
  return 0;
}

LONG_PTR releaseJobObject(void* instance, void* cell, void* record) {
  const TdApiHolder* holder = static_cast<const TdApiHolder*>(cell);
  LOG("job end table=%llu page=%s",
      holder && holder->table ? static_cast<unsigned long long>(holder->table->size) : 0ull,
      pageText(static_cast<const PluginEventRecord*>(record)));
  if (instance) static_cast<Instance*>(instance)->job = false;
  return 0;
}

// Without a page record the event is logged and dropped, before the scripted exception and the
// drawing are considered.
void jobEvent(void* instance, uint32_t event, void* cell, void* record, uint32_t length, BYTE* buffer) {
  const auto* events = static_cast<const PluginEventRecord*>(record);
  const TdApiHolder* holder = static_cast<const TdApiHolder*>(cell);
  if (!events || !events->page) {
    LOG("event %u page=none length=%u buffer=%s", event, length, buffer ? "yes" : "none");
    return;
  }
  const PluginPageInfo& page = *events->page;
  LOG("event %u one=%u page=%u height=%u width=%u length=%u", event, page.one, page.page, page.height, page.width,
      length);
  // Raised after the event has been logged and before drawing, on whichever event carries a page,
  // so the record still shows the event that failed.
  if (fakecontrol::fails(kScript, "throw")) throw std::runtime_error("plug-in failure");
  if (event == pluginevent::kPage && instance && static_cast<Instance*>(instance)->job && holder && holder->table)
    draw(*holder->table, events->context, page);
}

// The casts drop the signatures, so a function's parameters must be kept in step with what the
// host passes for its id; the compiler will not notice a mismatch.
const PluginFuncEntry kFunctions[] = {
    {pluginfn::kCreate, reinterpret_cast<void*>(&create)},
    {pluginfn::kRelease, reinterpret_cast<void*>(&release)},
    {pluginfn::kCreateJobObject, reinterpret_cast<void*>(&createJobObject)},
    {pluginfn::kReleaseJobObject, reinterpret_cast<void*>(&releaseJobObject)},
    {pluginfn::kJobEvent, reinterpret_cast<void*>(&jobEvent)},
};

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

DECLSPEC_EXPORT int32_t PLUGIN_GetFuncList(uint32_t, PluginFuncList* list) {
  // The count comes from the array itself, so a new entry in kFunctions is reported without a
  // change here.
  return fakecontrol::fillFuncList(list, 1, kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0]));
}

}  // extern "C"
