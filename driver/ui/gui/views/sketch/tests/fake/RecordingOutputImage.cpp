// A stand-in of the output-image library that records what it is handed:
// the settings list as "key=value;" text, the size pointers, the handles
// made and released. Built twice: with every export, and without
// TOI_CreateObject (TESNAV_NO_CREATE).
#include <cstdint>
#include <string>

#include "OutputImageApi.h"

namespace {

struct Record {
  std::u16string received;
  const int32_t* documentSize = nullptr;
  const int32_t* printSize = nullptr;
  int paints = 0;
  int created = 0;
  int released = 0;
  int handle = 0;
} g_record;

}  // namespace

extern "C" {

#ifndef TESNAV_NO_CREATE
DECLSPEC_EXPORT void* TOI_CreateObject() {
  ++g_record.created;
  return &g_record.handle;
}
#endif

DECLSPEC_EXPORT int32_t TOI_PaintOutputImage(void* handle, const OutputImageSetting* first, const int32_t* documentSize,
                                             const int32_t* printSize, HDC dc) {
  if (!handle || !first || !dc) return 0;
  ++g_record.paints;
  g_record.received.clear();
  for (const OutputImageSetting* node = first; node; node = node->next)
    g_record.received += std::u16string(node->key) + u"=" + node->value + u";";
  g_record.documentSize = documentSize;
  g_record.printSize = printSize;
  return 1;
}

DECLSPEC_EXPORT void TOI_ReleaseObject(void* handle) {
  if (handle) ++g_record.released;
}

// What the tests read back.
DECLSPEC_EXPORT const char16_t* Recorded_Settings() { return g_record.received.c_str(); }
DECLSPEC_EXPORT int Recorded_Count(int which) {
  switch (which) {
    case 0:
      return g_record.paints;
    case 1:
      return g_record.created;
    default:
      return g_record.released;
  }
}
DECLSPEC_EXPORT const void* Recorded_Size(int which) {
  return which == 0 ? static_cast<const void*>(g_record.documentSize) : g_record.printSize;
}
}
