// The pattern brushes of a job, by picture file: a picture is read once and
// its brush kept, as an application keeps the brush it paints with again,
// so that the driver realises it once and sends it once, and the memory of
// a job of many pattern pages does not grow with its pages. The pictures
// kept beside the one in use stay within a budget of decoded bytes.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "winddi.h"

struct HostDevice;

class PatternBrushes {
 public:
  // The decoded bytes the pictures kept beside the newest may take.
  static constexpr uint64_t kKeptBytes = 64ull << 20;

  explicit PatternBrushes(uint64_t keptBytes = kKeptBytes) : keptBytes_(keptBytes) {}
  PatternBrushes(const PatternBrushes&) = delete;
  PatternBrushes& operator=(const PatternBrushes&) = delete;
  ~PatternBrushes();

  // The brush of a picture of the description's folder, valid until the
  // next call; null with the reason when the picture cannot be read.
  BRUSHOBJ* get(const HostDevice& device, const std::string& file, std::string& why);
  // Pictures held.
  size_t size() const { return kept_.size(); }

 private:
  struct Kept {
    std::string file;
    HSURF surface;
    BRUSHOBJ* brush;
    uint64_t bytes;
  };
  static void release(Kept& kept);
  // Lets the oldest go until the others and `adding` fit.
  void makeRoom(uint64_t adding);

  uint64_t keptBytes_;
  std::list<Kept> kept_;  // the latest used first
};
