// The page description the print host reads (JSON): job settings and pages
// of drawing items in points (1/72 inch) from the top-left of the paper.
#pragma once

#include <json/json.h>

#include <string>

#include "winddi.h"

struct HostDevice {
  const DRVENABLEDATA* driver = nullptr;
  SURFOBJ* surface = nullptr;
  HPALETTE palette = nullptr;
  double dotsPerPoint = 600.0 / 72.0;
  POINTL offset{0, 0};  // the printable area's offset on the paper, in dots
  std::string baseFolder;  // native folder of the description (for image files)
};

// Runs one page's items through the hooks; failures of single items are
// reported on stderr and counted, the page goes on.
int drawPage(const HostDevice& device, const Json::Value& page);
