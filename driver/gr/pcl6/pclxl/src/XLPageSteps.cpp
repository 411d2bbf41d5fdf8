// Page transform and graphics-state stack steps.
#include <cmath>

#include "XLEncoders.h"
#include "XLStatement.h"
#include "XLSteps.h"

using namespace xl;

// Each step sends its own statement to the stream; only the page origin checks its values first,
// returning 0 before anything is written when they do not fit.
int XL_SetPageDefaultCTM(XLSR s) { return OP_Single(s, SetPageDefaultCTM); }

int XL_SetPageScale(XLSR s, float sx, float sy) {
  return XLStatement().real32XY(sx, sy).attr(PageScale).op(SetPageScale).send(s);
}

int XL_SetPageRotation(XLSR s, int32_t angle) {
  return XLStatement().sint16(int16_t(angle)).attr(PageAngle).op(SetPageRotation).send(s);
}

int XL_PushGS(XLSR s) { return OP_Single(s, PushGS); }
int XL_PopGS(XLSR s) { return OP_Single(s, PopGS); }

int XL_SetPageOrigin(XLSR s, float x, float y) {
  int64_t ix, iy;
  if (!XL_Truncate(x, ix) || !XL_Truncate(y, iy)) {
    return 0;
  }
  // The unsigned form needs both truncated values at least 1; otherwise the pair must fit sint16,
  // so (40000, 1) is sent but (40000, 0.9) is refused.
  if (ix >= 1 && iy >= 1) {
    if (ix > 65535 || iy > 65535) {
      return 0;
    }
    return OP_SetPageOriginU16(s, uint16_t(ix), uint16_t(iy));
  }
  if (ix < -32768 || ix > 32767 || iy < -32768 || iy > 32767) {
    return 0;
  }
  return OP_SetPageOriginS16(s, int16_t(ix), int16_t(iy));
}
