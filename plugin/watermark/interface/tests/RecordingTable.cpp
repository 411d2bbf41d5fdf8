/*
 * Fakes the TdApi drawing functions for tests: fonts and brushes made, objects deleted and text
 * drawn are recorded in g_draw, which also supplies the settings, the resolution and the results
 * to return. The table holds plain functions that reach the recorder through this global alone, so
 * g_draw must be set before one of them is called.
 */
#include "RecordingTable.h"

DrawRecorder* g_draw = nullptr;

namespace {

// Handles are made-up numbers, 0x100 for next 1, then 0x200, and must not be dereferenced. live
// falls again in deleteObject, so what remains is the count of objects not deleted.
void* newObject() {
  ++g_draw->live;
  return reinterpret_cast<void*>(static_cast<intptr_t>(0x100 * g_draw->next++));
}

TdObject createFont(const WCHAR* face, float points, int32_t angle, int32_t bold, int32_t italic) {
  if (g_draw->fontFails) return nullptr;
  void* font = newObject();
  g_draw->calls.push_back({"font", {points, double(angle), double(bold), double(italic)}, face, font});
  return font;
}
TdObject createBrush(const BYTE* colour, int32_t kind) {
  void* brush = newObject();
  g_draw->calls.push_back(
      {"brush", {double(colour[0]), double(colour[1]), double(colour[2]), double(kind)}, u"", brush});
  return brush;
}
int32_t deleteObject(TdObject object) {
  if (!object) return 0;
  --g_draw->live;
  g_draw->calls.push_back({"delete", {}, u"", object});
  return 1;
}
int32_t textOut(void*, float x, float y, const WCHAR* text, int32_t count, TdObject font, TdObject brush, int32_t rop) {
  g_draw->calls.push_back({"text", {x, y, double(count), double(rop)}, std::u16string(text, size_t(count)), font});
  (void)brush;
  return g_draw->textResult;
}
int32_t getSetting(void*, const WCHAR* name, WCHAR* buffer, uint64_t* length, int32_t) {
  auto found = g_draw->settings.find(name);
  if (found == g_draw->settings.end()) return 0;
  const std::u16string& value = found->second;
  // Without a buffer only the length is answered. It leaves out the terminator: "on" gives 2, but
  // its buffer has to hold 3.
  if (buffer) {
    if (*length < value.size() + 1) return 0;
    value.copy(buffer, value.size());
    buffer[value.size()] = 0;
  }
  *length = value.size();
  return 1;
}
// At a resolution of 600, 0.5 in unit 4 gives 300; other units give 0.
float convertUnit(void*, float value, int32_t unit) { return unit == 4 ? value * g_draw->resolution : 0.0f; }

}  // namespace

TdApi DrawRecorder::table() const {
  TdApi t{};
  t.size = sizeof(TdApi);
  t.TDCreateFont = &createFont;
  t.TDCreateBrush = &createBrush;
  t.TDDeleteBrush = t.TDDeleteFont = t.TDDeletePen = t.TDDeletePath = &deleteObject;
  t.TDTextOut = &textOut;
  t.TDGetSetting = &getSetting;
  t.TDConvertUnit = &convertUnit;
  return t;
}
