// The fixed geometry of the drawing commands: unit factors, origin
// transforms, CTM concatenation, device boxes and whole-degree rotation.
#include "CgmGraphicsState.h"

#include <algorithm>

namespace {

// Carries page coordinates to the device with row-vector matrices, where a point is multiplied by
// a, b, c, d and then moved by tx, ty. Nothing here keeps state; results depend only on the
// arguments and two constant tables. Device boxes come from two transformed corners, so
// CgmIsAxisAligned has to hold for a box to describe the real shape. Rotation works on the four
// linear terms alone and takes sine and cosine from the one cosine table.
const float kUnitFactors[3][3] = {
    {1.0f, 25.4f, 2.54f},
    {0.03937f, 1.0f, 0.1f},
    {0.3937f, 10.0f, 1.0f},
};

}  // namespace

// Cosines of 0 to 90 degrees inclusive; the 91st entry is needed because the sine is read as t[90
// - r], which is t[90] when r is 0.
const float kCgmCosTable[91] = {
    1.0,    0.9998, 0.9994, 0.9986, 0.9976, 0.9962, 0.9945, 0.9925, 0.9903, 0.9877, 0.9848, 0.9816, 0.9781,
    0.9744, 0.9703, 0.9659, 0.9613, 0.9563, 0.9511, 0.9455, 0.9397, 0.9336, 0.9272, 0.9205, 0.9135, 0.9063,
    0.8988, 0.891,  0.8829, 0.8746, 0.866,  0.8572, 0.848,  0.8387, 0.829,  0.8192, 0.809,  0.7986, 0.788,
    0.7771, 0.766,  0.7547, 0.7431, 0.7314, 0.7193, 0.7071, 0.6947, 0.682,  0.6691, 0.6561, 0.6428, 0.6293,
    0.6157, 0.6018, 0.5878, 0.5736, 0.5592, 0.5446, 0.5299, 0.515,  0.5,    0.4848, 0.4695, 0.454,  0.4384,
    0.4226, 0.4067, 0.3907, 0.3746, 0.3584, 0.342,  0.3256, 0.309,  0.2924, 0.2756, 0.2588, 0.2419, 0.225,
    0.2079, 0.1908, 0.1736, 0.1564, 0.1392, 0.1219, 0.1045, 0.0872, 0.0698, 0.0523, 0.0349, 0.0175, 0.0,
};

float CgmUnitFactor(int32_t from, int32_t to) {
  // Row is the source unit, column the target: from 0 to 1 gives 25.4. An unknown code gives 0,
  // which a caller must not divide by.
  if (from < 0 || from > 2 || to < 0 || to > 2) {
    return 0.0f;
  }
  return kUnitFactors[from][to];
}

CgmMatrix CgmOriginTransform(int32_t originXor, float width, float height) {
  CgmMatrix m;
  switch (originXor) {
    case 1:
      m.d = -1;
      m.ty = height;
      break;
    case 2:
      m.a = -1;
      m.tx = width;
      break;
    case 3:
      m.a = -1;
      m.d = -1;
      m.tx = width;
      m.ty = height;
      break;
    default:
      break;
  }
  return m;
}

void CgmConcat(CgmMatrix& ctm, const CgmMatrix& m) {
  // The copy is needed because each line below still reads old values. m acts first, then the old
  // CTM: with a = 2 and tx = 10, an m that moves x by 5 gives tx = 5 * 2 + 10 = 20.
  const CgmMatrix o = ctm;
  ctm.a = m.a * o.a + m.b * o.c;
  ctm.b = m.a * o.b + m.b * o.d;
  ctm.c = m.c * o.a + m.d * o.c;
  ctm.d = m.c * o.b + m.d * o.d;
  ctm.tx = m.tx * o.a + m.ty * o.c + o.tx;
  ctm.ty = m.tx * o.b + m.ty * o.d + o.ty;
}

bool CgmIsAxisAligned(const CgmMatrix& m) { return (m.a == 0 && m.d == 0) || (m.b == 0 && m.c == 0); }

CgmRect CgmDeviceBox(const CgmMatrix& m, const CgmRect& r) {
  const CgmPointF p = CgmTransform(m, r.x0, r.y0);
  const CgmPointF q = CgmTransform(m, r.x1, r.y1);
  // A mirroring matrix swaps the corners, so min and max put them back in order.
  return CgmRect{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

CgmRect CgmImageBox(const CgmMatrix& m, float x, float y, float width, float height) {
  return CgmDeviceBox(m, CgmRect{x, y, x + width, y + height});
}

void CgmRotate(float m[4], int32_t degrees, int32_t origin) {
  // 360 (and any multiple) is a whole turn: quadrant 4 has no row.
  int32_t a = degrees % 360;
  // The remainder keeps the sign of its operand: -90 becomes 270, quadrant 3.
  if (a < 0) {
    a += 360;
  }
  const int32_t q = a / 90;
  const int32_t r = a % 90;
  const float* t = kCgmCosTable;
  float cosA = 0, sinA = 0;
  // 120 degrees is q = 1, r = 30, so cosA = -t[60] = -0.5 and sinA = t[30] = 0.866.
  switch (q) {
    case 0:
      cosA = t[r];
      sinA = t[90 - r];
      break;
    case 1:
      cosA = -t[90 - r];
      sinA = t[r];
      break;
    case 2:
      cosA = -t[r];
      sinA = -t[90 - r];
      break;
    default:
      cosA = t[90 - r];
      sinA = -t[r];
      break;
  }
  const float ma = m[0], mb = m[1], mc = m[2], md = m[3];
  // Origins 1 and 2 use the same product with the sine negated, which turns the other way.
  if (origin == 1 || origin == 2) {
    m[0] = cosA * ma + sinA * mc;
    m[1] = cosA * mb + sinA * md;
    m[2] = cosA * mc - sinA * ma;
    m[3] = cosA * md - sinA * mb;
  } else {
    m[0] = cosA * ma - sinA * mc;
    m[1] = cosA * mb - sinA * md;
    m[2] = sinA * ma + cosA * mc;
    m[3] = sinA * mb + cosA * md;
  }
}
