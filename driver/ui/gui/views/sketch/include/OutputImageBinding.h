// The one way to the output-image library (tesnavuo): each user owns one
// binding holding one painter handle and the library's three entry points.
// The library is loaded once per process and shared: a user count kept under
// the module lock loads it for the first binding and frees it with the last.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ModuleConfig.h"
#include "OutputImageApi.h"

class CriticalSection;

class OutputImageBinding {
 public:
  // Setting name -> value, in plain UTF-16 code-unit order of the names.
  using Settings = std::map<std::u16string, std::u16string>;

  // module: the module whose ini names the library (key OutputImage_DllName
  // of section ui_scope) and whose folder holds it. Not loaded yet.
  OutputImageBinding(CriticalSection* lock, HMODULE module);
  ~OutputImageBinding() = default;
  OutputImageBinding(const OutputImageBinding&) = delete;
  OutputImageBinding& operator=(const OutputImageBinding&) = delete;

  // Counts this binding in (loading the library for the first one), looks up
  // the exports and creates the painter handle. Once only; never throws.
  void load();
  // Hands the handle back and counts this binding out, freeing the library
  // with the last one. Does nothing for a binding that never counted itself.
  void release();

  // True when the library painted into the bitmap selected into dc. The two
  // sizes are passed through unread.
  bool paint(const Settings& settings, const int32_t* documentSize, const int32_t* printSize, HDC dc) const;

  bool hasHandle() const { return handle_ != nullptr; }

  // The process-wide state, for the tests.
  static int32_t userCount();
  static bool libraryLoaded();

 private:
  CriticalSection* lock_;
  HMODULE module_;
  bool counted_ = false;
  void* handle_ = nullptr;
  TOI_CreateObjectFn createObject_ = nullptr;
  TOI_ReleaseObjectFn releaseObject_ = nullptr;
  TOI_PaintOutputImageFn paintOutputImage_ = nullptr;
};

// A loaded binding whose last shared reference releases it; empty when memory
// runs out. Never throws.
std::shared_ptr<OutputImageBinding> makeOutputImageBinding(CriticalSection* lock,
                                                           HMODULE module = GetThisModuleHandle());

// The settings as the library's linked list: entries with an empty name or
// value skipped, names and values copied. Null when none is kept or memory
// runs out (nothing is left allocated then).
OutputImageSetting* makeOutputImageSettings(const OutputImageBinding::Settings& settings);
void freeOutputImageSettings(OutputImageSetting* first);
