// A page printed as raster: the engine's part. For each band the driver asks
// for, the page's items are drawn by the engine into the band's bitmap (the
// page's device positions moved by the band's origin, cut to the band), and
// the driver takes the band with its DrvNextBand.
#pragma once

#include <string>

#include "PageDescription.h"

// Runs the page's bands through the driver's banding hooks (its table in
// device.driver, the band bitmap its device.surface), from DrvStartBanding to
// the DrvNextBand that ends the page; pageHeight is the page's rows, below
// which no band is drawn. An item a band did not draw is counted and told
// once; false with the fault (told with where) when a banding hook fails.
bool printBands(const HostDevice& device, const PageItems& page, size_t pageIndex, const std::string& where,
                LONG pageHeight, int& failures, std::string& fault);
