// Brush realisation: palettes, the white background of transparent hatches,
// the copy of patterns the records cannot carry, and names that never repeat.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Document.h"
#include "tesnav/Ddi.h"

namespace {
// Checks BrushRealizer by reading back the RealizedBrush it leaves in pvRbrush, and checks how
// background modes are derived from rop4 and mix values. Target supplies the locked device surface
// that the brushes are realised for and takes it down in reverse order: unlock, delete surface,
// delete device. Patterns and translation tables are made by each test and must outlive the
// brushes built on them.
struct Target {
  DRVENABLEDATA ded{0x30000, 0, nullptr};
  HDEV dev = tesnav::ddi::createDevice(ded, reinterpret_cast<DHPDEV>(1));
  HSURF s = EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, BMF_24BPP);
  SURFOBJ* so;
  Target() {
    EngAssociateSurface(s, dev, HOOK_BITBLT);
    so = EngLockSurface(s);
  }
  ~Target() {
    EngUnlockSurface(so);
    EngDeleteSurface(s);
    tesnav::ddi::deleteDevice(dev);
  }
};
}  // namespace

TEST(BrushRealizerTest, PalettesNamesAndCopies) {
  Target target;
  BrushRealizer realizer(nullptr);
  HSURF one = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* pattern = EngLockSurface(one);
  XLATEOBJ* xlate = tesnav::ddi::createTableXlate({0x112233, 0x445566});
  std::set<std::string> names;
  for (BYTE background : {1, 2}) {
    BRUSHOBJ* brush = tesnav::ddi::createPatternBrush(one, xlate, target.so);
    ASSERT_TRUE(realizer.realize(brush, target.so, pattern, nullptr, xlate, HS_CROSS, background));
    auto* rb = static_cast<RealizedBrush*>(brush->pvRbrush);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->hatched, 1);
    EXPECT_EQ(rb->paletteSize, 6u);
    // Entries are three bytes, low colour byte first. A transparent background (1) turns entry 0
    // white, while an opaque one (2) keeps 0x112233 and so starts with 0x33. Entry 1 begins at
    // byte 3 with 0x66 either way.
    EXPECT_EQ(rb->palette[0], background == 1 ? 0xFF : 0x33);
    EXPECT_EQ(rb->palette[3], 0x66);
    EXPECT_EQ(rb->format, static_cast<DWORD>(BMF_1BPP));
    names.insert(rb->name);
    EXPECT_EQ(std::string(rb->name).rfind("DB", 0), 0u);
    EXPECT_NE(std::string(rb->name).find("_8_8_1"), std::string::npos);
    tesnav::ddi::deleteBrush(brush);
  }
  EXPECT_EQ(names.size(), 2u);  // realised within one tick, still two names

  // A bottom-up 32-bit pattern is copied into a top-down 24-bit one.
  HSURF wide = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{2, 2}, 0, BMF_32BPP, 0, nullptr));
  SURFOBJ* ws = EngLockSurface(wide);
  tesnav::ddi::setPixel(ws, 0, 0, 0x00ABCDEF);
  BRUSHOBJ* brush = tesnav::ddi::createPatternBrush(wide, nullptr, target.so);
  ASSERT_TRUE(realizer.realize(brush, target.so, ws, nullptr, nullptr, 0xFFFFFFFF, 2));
  auto* rb = static_cast<RealizedBrush*>(brush->pvRbrush);
  EXPECT_EQ(rb->format, static_cast<DWORD>(BMF_24BPP));
  EXPECT_EQ(rb->paletteSize, 0u);
  EXPECT_EQ(rb->hatched, 0);
  // Pixel (0,0) lies in the last row of the bottom-up source, so finding it at the start of the
  // bits shows that the rows were turned. Its bytes are stored blue first: EF, CD, AB.
  EXPECT_EQ(rb->bits[0], 0xEF);
  EXPECT_EQ(rb->bits[2], 0xAB);
  // Without a target surface nothing is realised.
  EXPECT_FALSE(realizer.realize(brush, nullptr, ws, nullptr, nullptr, 0, 2));
  tesnav::ddi::deleteBrush(brush);
  EngUnlockSurface(ws);
  EngDeleteSurface(wide);
  tesnav::ddi::deleteXlate(xlate);
  EngUnlockSurface(pattern);
  EngDeleteSurface(one);
}

// The high byte describes the background. 0xAA as a raster operation and 0x0B as a mix both leave
// the destination alone, which gives 1, transparent; a background that is painted gives 2, opaque.
TEST(BrushRealizerTest, BackgroundModes) {
  EXPECT_EQ(backgroundModeFromRop4(0xAAF0), 1);
  EXPECT_EQ(backgroundModeFromRop4(0xCCCC), 2);
  EXPECT_EQ(backgroundModeFromMix(0x0B0D), 1);
  EXPECT_EQ(backgroundModeFromMix(0x0D0D), 2);
}
