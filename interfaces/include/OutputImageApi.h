// The output-image library's exports and the settings list its callers build:
// the one header that tesnavuo and the GUI modules that load it build from.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

// One node of the settings list handed to TOI_PaintOutputImage; the caller
// builds and frees it, the library reads it only during the call.
struct OutputImageSetting {
  const char16_t* key;       // setting name ("orientation", "duplex", ...)
  const char16_t* value;     // its current value ("portrait", "opentoleft", ...)
  OutputImageSetting* next;  // NULL ends the list
};
static_assert(sizeof(OutputImageSetting) == 24, "OutputImageSetting is 24 bytes");
static_assert(offsetof(OutputImageSetting, value) == 8 && offsetof(OutputImageSetting, next) == 16,
              "OutputImageSetting offsets");

// A paper size: width, then length, in tenths of a millimetre, paper upright.
struct OutputImagePaperSize {
  int32_t width;
  int32_t length;
};
static_assert(sizeof(OutputImagePaperSize) == 8, "paper size is two int32");

// Entry points, looked up by name.
typedef void* (*TOI_CreateObjectFn)();
typedef int32_t (*TOI_PaintOutputImageFn)(void* handle, const OutputImageSetting* settings, const int32_t* documentSize,
                                          const int32_t* printSize, HDC dc);
typedef void (*TOI_ReleaseObjectFn)(void* handle);
