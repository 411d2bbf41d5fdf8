// The figures of an engine path. All its points lie in one array in the
// order the path gives them: each subpath's start point, then the points of
// its runs of lines or Béziers. A record of the path's enumeration is so a
// stretch of that array as it lies, and emptying a path for its next use
// keeps the array's room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "winddi.h"

namespace tesnav::ddi::detail {

struct PathShape {
  struct Run {
    bool beziers = false;
    uint32_t first = 0, count = 0;  // of points
    bool operator==(const Run& o) const { return beziers == o.beziers && first == o.first && count == o.count; }
  };
  // Its runs follow its start point in the array, one after another.
  struct Subpath {
    uint32_t start = 0;  // the start point's place in points
    boost::container::small_vector<Run, 2> runs;
    bool closed = false;
    bool operator==(const Subpath& o) const { return start == o.start && closed == o.closed && runs == o.runs; }
  };
  // A record of the enumeration: a stretch of points and its PD_ flags.
  struct Record {
    uint32_t first = 0, count = 0;
    FLONG flags = 0;
  };

  std::vector<POINTFIX> points;
  boost::container::small_vector<Subpath, 1> subpaths;

  void moveTo(POINTFIX point);
  // Lines, or Béziers of three points each, from the end of the last figure
  // (a closed one starts a new figure at its start point).
  void add(bool beziers, const POINTFIX* given, size_t count);
  void close();
  // A closed figure of the rectangle's corners, clockwise from its top left.
  void rectangle(const RECTL& rect);

  // Record k of subpath s: a separate start point record where its first
  // run holds Béziers (or it has none), then one per run; the last has
  // PD_ENDSUBPATH.
  Record record(size_t s, size_t k) const;

  // Curves (lines, or Béziers of three points) and whether any is a Bézier.
  ULONG curves(bool& beziers) const;
  bool operator==(const PathShape& o) const;
  // Empty, the room of a usual path kept.
  void clear();

 private:
  Subpath& open();
};

}  // namespace tesnav::ddi::detail
