// Paths beyond the reach of PCL XL coordinates. The point forms carry
// 16-bit values, so a drawing larger than the coordinate range (a line far
// past the paper, a huge ellipse) cannot be sent as it stands. Such a path
// is flattened into polylines and clipped to the reach, a square well
// outside any paper, so that what lies on the paper prints unchanged; long
// point lists are split into several statements.
#pragma once

#include <cstdint>
#include <vector>

#include "XLServices.h"

// Clipped coordinates lie within this distance of the origin.
constexpr float kXLReach = 32000;
// The most points one LinePoints or BezierPoints statement carries.
constexpr uint32_t kXLMaxPoints = 65535;

struct XLSubpath {
  std::vector<XLPoint> points;  // the first is the move
  bool closed = false;
};

// True when every element can be written as it stands (the cursor being
// where the previous element left it).
bool XL_PathFits(const std::vector<XLPathElement>& path);

// The path as polylines within the reach. A region (a fill or a clip) is
// clipped as closed outlines, lines to be stroked as open ones, so that no
// edge is drawn along the reach inside it.
std::vector<XLSubpath> XL_PathWithinReach(const std::vector<XLPathElement>& path, bool region);
