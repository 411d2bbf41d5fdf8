// The state records of the page played last: a drawing block that only
// repeats one of them would leave what is drawn as it is and write nothing,
// so it is answered as played without going to the document manager.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "windows.h"

class CDocManagerIF;

class PlayedStates {
 public:
  // Hands the records (a drawing block's payload) to the manager's Draw and
  // answers its answer, unless they are one state record equal to the one
  // of its kind played last and still in force: that answers true. What
  // was played is noted: a state record becomes the one of its kind; a
  // record that changes a kept state by other means drops it; a record of a
  // kind not known to leave the kept states alone, records not well formed
  // and a refusal drop them all.
  bool draw(CDocManagerIF& manager, const BYTE* records, DWORD length) {
    return repeats(records, length) || played(manager, records, length);
  }
  // Drops every kept record: at every job, document and page event, and
  // after any failure, since the drawing state may then be another.
  void forget();

  // The longest record kept (a palette record of a few entries or none).
  static constexpr DWORD kMaxRecord = 64;

  // What playing a record of one kind does to the kept states: the slot it
  // sets, the slot it makes stale, or all of them.
  struct Action {
    int8_t keeps = -1;
    int8_t drops = -1;
    bool all = true;
  };

 private:
  struct Kept {
    DWORD length = 0;  // 0: none in force
    BYTE bytes[kMaxRecord];
  };
  // One state record equal, byte for byte, to the one of its kind kept.
  bool repeats(const BYTE* records, DWORD length) const;
  // Hands the records to the manager's Draw; notes each of them when they
  // were played.
  bool played(CDocManagerIF& manager, const BYTE* records, DWORD length);
  void apply(const Action& action);
  // The slot of each kept kind by code (every code is below 256), or -1.
  static const std::array<int8_t, 256> kSlotOf;
  // The kept kinds: raster operation, fill mode, line cap, line join, miter
  // limit, line width, palette, empty brush, default clip (a repeated one
  // only numbers the same empty clip anew, which the writer sends as it
  // sent the first).
  std::array<Kept, 9> kept_{};
};

// The test every drawing block takes, where the parser makes it.
inline bool PlayedStates::repeats(const BYTE* records, DWORD length) const {
  // The usual state block is one short record of a code below 256.
  if (length < 8 || length > kMaxRecord || records[1] != 0) return false;
  const int8_t slot = kSlotOf[records[0]];
  if (slot < 0 || kept_[size_t(slot)].length != length) return false;
  const BYTE* kept = kept_[size_t(slot)].bytes;
  // Eight bytes at a time (the header's length among them); the last eight
  // may overlap the ones before.
  uint64_t x, y;
  DWORD i = 0;
  for (; i + 8 <= length; i += 8) {
    std::memcpy(&x, kept + i, 8);
    std::memcpy(&y, records + i, 8);
    if (x != y) return false;
  }
  if (i == length) return true;
  std::memcpy(&x, kept + length - 8, 8);
  std::memcpy(&y, records + length - 8, 8);
  return x == y;
}
