/*
 * Pulls the raw frames out of a RIFF AVI held in memory. readAviClip checks the header, then walk
 * descends through the lists, taking the first stream format large enough and, after it, the frame
 * chunks of exactly the size that format implies. The frames are dropped at the end if usable
 * rejects the format.
 */
#include "AviClip.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tesnav/Paths.h"

namespace tesnav::media {

namespace {

struct Reader {
  const std::vector<uint8_t>& bytes;

  // Subtracting after the first test avoids the wrap-round that at + size could have with a huge
  // size.
  bool has(size_t at, size_t size) const { return at <= bytes.size() && size <= bytes.size() - at; }
  bool is(size_t at, const char* fourcc) const { return has(at, 4) && std::memcmp(&bytes[at], fourcc, 4) == 0; }
  // A stream chunk of the kind: "##db" or "##dc" (stream number, kind).
  bool isStreamChunk(size_t at, const char* kind) const {
    return has(at, 4) && std::memcmp(&bytes[at + 2], kind, 2) == 0;
  }
  uint32_t u32(size_t at) const {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  }
};

// The frame bytes one frame of the format takes.
size_t frameSize(const BITMAPINFOHEADER& format) {
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3, so 12 bytes.
  const size_t row = (size_t(format.biWidth) * format.biBitCount + 31) / 32 * 4;
  return row * size_t(format.biHeight < 0 ? -format.biHeight : format.biHeight);
}

bool usable(const BITMAPINFOHEADER& format) {
  return format.biWidth > 0 && format.biWidth <= 4096 && format.biHeight != 0 && format.biHeight > -4096 &&
         format.biHeight < 4096 && format.biCompression == BI_RGB &&
         (format.biBitCount == 24 || format.biBitCount == 32);
}

constexpr int kDeepestList = 8;

// Walks the chunks of [begin, end): lists are entered, "strf" and frame chunks taken.
void walk(const Reader& r, size_t begin, size_t end, AviClip& clip, bool& formatSeen, int depth) {
  size_t at = begin;
  while (at + 8 <= end && r.has(at, 8)) {
    const size_t size = r.u32(at + 4);
    const size_t body = at + 8;
    if (!r.has(body, size) || body + size > end) return;
    if (r.is(at, "LIST") && size >= 4) {
      // The 4 bytes skipped are the list's type. A list nested too deep is stepped over, which
      // bounds the recursion.
      if (depth < kDeepestList) walk(r, body + 4, body + size, clip, formatSeen, depth + 1);
    } else if (r.is(at, "strf") && !formatSeen && size >= sizeof(BITMAPINFOHEADER)) {
      std::memcpy(&clip.format, &r.bytes[body], sizeof(BITMAPINFOHEADER));
      formatSeen = true;
    } else if (formatSeen && (r.isStreamChunk(at, "db") || r.isStreamChunk(at, "dc")) &&
               size == frameSize(clip.format)) {
      clip.frames.emplace_back(r.bytes.begin() + long(body), r.bytes.begin() + long(body + size));
    }
    // An odd-sized chunk is followed by a pad byte: size 5 moves on 6 from body.
    at = body + size + (size & 1);
  }
}

}  // namespace

AviClip readAviClip(const std::vector<uint8_t>& bytes) {
  AviClip clip;
  const Reader r{bytes};
  if (!r.is(0, "RIFF") || !r.is(8, "AVI ")) return clip;
  bool formatSeen = false;
  // The RIFF size excludes its own 8-byte header; min keeps an overstated size within the data.
  const size_t end = std::min<size_t>(bytes.size(), size_t(r.u32(4)) + 8);
  walk(r, 12, end, clip, formatSeen, 0);
  if (!formatSeen || !usable(clip.format)) clip.frames.clear();
  return clip;
}

AviClip readAviClipFile(const std::u16string& path) {
  std::ifstream in(tesnav::nativePath(path), std::ios::binary);
  if (!in) return {};
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return readAviClip(bytes);
}

}  // namespace tesnav::media
