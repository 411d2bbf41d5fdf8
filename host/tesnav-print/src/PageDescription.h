// The page description the print host reads (JSON): job settings and pages
// of drawing items in points (1/72 inch) from the top-left of the paper; an
// optional "repeat" count prints the page list that many times over.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <functional>
#include <tuple>
#include <vector>

#include "PageItems.h"
#include "winddi.h"

namespace tesnav {
namespace ddi {
struct FontRequest;
}
}  // namespace tesnav

// x to the nearest whole number, halves away from zero, as std::lround
// gives it (points become dots this way), without its library call.
long nearestWhole(double x);

// A point of the page (x, y in points) on the device in 28.4 fixed point:
// (point * dotsPerPoint - offset) * 16, each to the nearest whole as
// nearestWhole rounds it.
POINTFIX devicePoint(const double* point, double dotsPerPoint, POINTL offset);

// The fonts a job realised, by face, size and style: each is realised once
// and used by every text of the job, as the engine keeps a realised font.
class HostFonts {
 public:
  HostFonts() = default;
  HostFonts(const HostFonts&) = delete;
  HostFonts& operator=(const HostFonts&) = delete;
  ~HostFonts();
  // Null when the font cannot be realised.
  FONTOBJ* get(const tesnav::ddi::FontRequest& request);

 private:
  // Looked up without a copy of the request's face.
  std::map<std::tuple<std::u16string, LONG, LONG, bool, bool>, FONTOBJ*, std::less<>> fonts_;
};

struct DriverTime;
class BandPictures;
class KeptPictures;
class PatternBrushes;

struct HostDevice {
  const DRVENABLEDATA* driver = nullptr;
  SURFOBJ* surface = nullptr;
  HPALETTE palette = nullptr;
  double dotsPerPoint = 600.0 / 72.0;
  POINTL offset{0, 0};         // the printable area's offset on the paper, in dots
  std::string baseFolder;      // native folder of the description (for image files)
  HostFonts* fonts = nullptr;  // the job's realised fonts; null: one per text
  DriverTime* time = nullptr;  // where the time inside the driver's hooks goes; null: not timed
  // A raster page's items that a band did not draw: each is counted and told
  // once a page. Null: every time.
  std::vector<bool>* notDrawn = nullptr;
  // The characters of the texts that no installed face has (printed as the
  // face's empty box), each once in the order met; null: not noted.
  std::u32string* notPrinted = nullptr;
  POINTL* brushOrigin = nullptr;         // where patterns start on the surface; null: its corner
  BandPictures* bandPictures = nullptr;  // a raster page's pictures, read on from band to band
  PatternBrushes* patterns = nullptr;    // the job's pattern brushes; null: each item's own
  KeptPictures* keptPictures = nullptr;  // the pictures the description check decoded; null: none
};

// The places ("pages[0].items[3] at (700, 96)") of the page's texts whose
// start lies off a paper of that size in points.
std::vector<std::string> textsOffThePaper(const PageItems& page, size_t pageIndex, double width, double height);

// Runs one page's items through the hooks; failures of single items are
// reported on stderr with the item's place in the description (the page's
// index there) and the reason, and counted; the page goes on.
int drawPage(const HostDevice& device, const PageItems& page, size_t pageIndex);
