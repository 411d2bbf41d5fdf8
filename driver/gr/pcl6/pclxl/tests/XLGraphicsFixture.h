// A graphics context over a memory stream with one editable top element.
#pragma once

#include <gtest/gtest.h>

#include "ResourceSpool.h"
#include "XLStateWriters.h"
#include "XLTestUtil.h"

struct FakeElements : XLElementStack {
  XLElement element;
  const XLElement* top() const override { return &element; }
};

class XLGraphicsFixture : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(ResourceSpool::create(&spool), 1);
    quality.protocolClass = kClass30;
    quality.vectorTreatment = 101;
    quality.textTreatment = 103;
    quality.rasterTreatment = 102;
    g.stream = sink.s;
    g.quality = &quality;
    g.spool = spool;
    g.elements = &elements;
    // The drawing state in the colour space of its gray brush and pen, as
    // the drawing commands keep them.
    elements.element.colourSpace = 0;
    beginPage();
  }
  void TearDown() override { ResourceSpool::destroy(spool); }

  void beginPage() { ASSERT_EQ(XL_BeginPageGraphics(g, 0, 0), 1); }
  XLElement& el() { return elements.element; }

  // A spooled 8x8 pattern of the given colour space (0 gray, 1 BGR).
  void spoolPattern(const std::string& name, int32_t colourSpace, uint32_t width = 8, uint32_t height = 8) {
    std::vector<uint8_t> bytes(size_t(width) * height * (colourSpace == 0 ? 1 : 3), 0x40);
    spoolPatternData(name, width, height, colourSpace, 0, int32_t(height), bytes);
  }

  // A spooled pattern whose size, row padding and data are the caller's:
  // `rows` rows of `bytes` follow the pattern's begin.
  void spoolPatternData(const std::string& name, uint32_t width, uint32_t height, int32_t colourSpace, int32_t pad,
                        int32_t rows, const std::vector<uint8_t>& bytes) {
    SpoolResource* r = RS_BeginResource(spool, name, 0, 2, 0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(ResourceSpool::beginPattern(r, width, height, 0, 4, colourSpace, pad), 1);
    ASSERT_EQ(ResourceSpool::addPatternData(r, 0, rows, uint32_t(bytes.size()), bytes.data()), 1);
    ASSERT_EQ(ResourceSpool::closeResource(spool, r, 0), 1);
  }

  Sink sink;
  PrintQuality quality;
  FakeElements elements;
  ResourceSpool* spool = nullptr;
  XLGraphicsContext g;
};

inline XLPathElement polyline(std::vector<XLPoint> points, bool move = true, bool closes = false) {
  XLPathElement e;
  e.kind = kPolyline;
  e.points = std::move(points);
  e.startsWithMove = move;
  e.closes = closes;
  return e;
}

inline XLPathElement rectangle(XLBox box, bool asShape = true) {
  XLPathElement e;
  e.kind = kRectangle;
  e.box = box;
  e.asShape = asShape;
  return e;
}
