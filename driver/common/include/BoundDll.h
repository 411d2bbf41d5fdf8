// What a client binds from a library loaded at run time lives only as long
// as the library: unloadBound lets the client hand back what it holds of the
// library first (a failure thrown by the library is caught), then drops every
// bound call together with the library.
#pragma once

#include <memory>

#include "DllFile.h"

template <class Calls, class Release>
void unloadBound(std::unique_ptr<DllFile>& library, Calls& calls, Release release) noexcept {
  try {
    if (library) release();
  } catch (...) {
  }
  calls = Calls{};
  library.reset();
}

template <class Calls>
void unloadBound(std::unique_ptr<DllFile>& library, Calls& calls) noexcept {
  unloadBound(library, calls, [] {});
}
