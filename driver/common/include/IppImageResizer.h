// Scales a 24-bit picture through the image-primitives library (the settings
// preview, drawn at twice its size, is brought down to the control's size).
#pragma once

#include <memory>
#include <vector>

#include "IPP_Interface.h"

class IppImageResizer {
 public:
  explicit IppImageResizer(HMODULE module) : m_module(module) {}

  // Rows are width x (bits / 8) bytes padded to a multiple of 4. Leaves the
  // target untouched when the library is missing or the source is empty;
  // the next call tries to bind the library again.
  void resize(const std::vector<BYTE>& source, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
              int bitsPerPixel, std::vector<BYTE>& target);

 private:
  HMODULE m_module;
  std::shared_ptr<IPP_Interface> m_ipp;
};
