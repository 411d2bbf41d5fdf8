// Baseline JPEG coded as its rows come: the rows of a picture arrive in bands
// of any height, each whole MCU row (16 rows in colour, 8 in gray) is coded
// at once and only the rows of an unfinished one wait. The stream is the one
// JpegEncoder::encode gives for the same rows at once, the frame's height
// being that of the rows taken when the stream is finished. Its coded data
// may be taken out as it grows, so that it waits elsewhere.
#pragma once

#include <memory>
#include <vector>

#include "windows.h"

class JpegBandEncoder {
 public:
  JpegBandEncoder();
  ~JpegBandEncoder();
  JpegBandEncoder(const JpegBandEncoder&) = delete;
  JpegBandEncoder& operator=(const JpegBandEncoder&) = delete;

  // Starts a stream of `width` pixels a row (8 bits per component; colour
  // pixels stored blue, green, red; 1 or 3 components) at the quality, its
  // headers written. False on bad arguments or when the image primitives or
  // their storage are missing; the encoder is then empty.
  bool begin(DWORD width, DWORD rowAlignment, DWORD components, BYTE quality);
  // Codes `count` rows, imageRowBytes(width, rowAlignment, 8, components)
  // apart. False before begin, after finish, past 65535 rows or when a
  // primitive fails; the stream is then unusable.
  bool write(const BYTE* rows, DWORD count);
  // Codes the rows still waiting and ends the stream; false with no rows.
  bool finish();
  // Rows taken so far.
  DWORD rows() const;
  // The stream: whole after a successful finish. Taking it leaves the
  // encoder empty.
  std::vector<BYTE> take();
  // Moves the coded bytes that are complete, after the headers and what
  // was taken before, into part (emptied first). The stream is then the
  // first headerLength() bytes of take(), the parts in the order taken and
  // the rest of take(). False before begin, after finish or a failure.
  bool takeCoded(std::vector<BYTE>& part);
  // The bytes of the headers at the start of the stream (0 before begin).
  size_t headerLength() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
