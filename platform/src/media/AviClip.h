// The frames of an uncompressed AVI clip, as the stand-in's MCI window shows
// them: one video stream of 24- or 32-bit BI_RGB frames ("##db" or "##dc"
// chunks of the "movi" list, in order). Anything else reads as no frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

namespace tesnav::media {

struct AviClip {
  BITMAPINFOHEADER format{};
  std::vector<std::vector<uint8_t>> frames;  // bottom-up rows, as stored
};

AviClip readAviClip(const std::vector<uint8_t>& bytes);
// The clip of a file (a Windows path); no frames when it cannot be read.
AviClip readAviClipFile(const std::u16string& path);

}  // namespace tesnav::media
