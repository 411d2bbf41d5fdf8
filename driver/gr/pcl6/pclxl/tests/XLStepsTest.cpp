/*
 * Runs the writer's small XL steps and compares what they put on the stream. Steps that depend on
 * their arguments alone go through tables of StepCase rows, which runCases plays one by one into a
 * fresh Sink and compares byte for byte. Steps that remember what was sent last need several calls
 * on one stream, so their tests drive a Sink by hand and read it back as operators. The font cache
 * and the text rotation write nothing and are checked by their return values.
 */
#include <gtest/gtest.h>

#include <functional>

#include "XLAnsiText.h"
#include "XLEncoders.h"
#include "XLSteps.h"
#include "XLTestUtil.h"

namespace {

// One table row. The step may capture locals of its test by reference, and bytes is a borrowed
// pointer, so both must outlive the runCases call.
struct StepCase {
  const char* name;
  std::function<int(XLSR)> step;
  const char* bytes;  // nullptr: refused, nothing written
};

// A new Sink for each row keeps the output of one step out of the next comparison. The row name is
// added to each check, as the loop gives no other hint of which row failed.
void runCases(const std::vector<StepCase>& cases) {
  for (const StepCase& c : cases) {
    Sink sink;
    int result = c.step(sink.s);
    if (c.bytes == nullptr) {
      EXPECT_EQ(result, 0) << c.name;
      // The return value alone would miss a step that writes an attribute first and refuses
      // afterwards, which would leave a stray attribute in front of the next operator.
      EXPECT_TRUE(sink.bytes().empty()) << c.name << ": " << sink.hex();
    } else {
      EXPECT_EQ(result, 1) << c.name;
      EXPECT_EQ(sink.hex(), c.bytes) << c.name;
      // Parses the same bytes with the reader, so a typing error in the expected string that
      // matches an equal error in the step still has a chance to show.
      EXPECT_TRUE(sink.ops().ok()) << c.name;
    }
  }
}

TEST(XLPageSteps, TransformAndStack) {
  // Values go low byte first: -90 is FFA6 and leaves as A6 FF. Origins are truncated, 40000.7 to
  // 40000 (9C40). Both coordinates share one 16-bit form, so -5 with 40000 is refused: the first
  // needs a sign and the second exceeds 32767. 70000 fits neither form.
  runCases({
      {"rotation -90", [](XLSR s) { return XL_SetPageRotation(s, -90); }, "C3 A6 FF F8 29 76"},
      {"scale 1,2", [](XLSR s) { return XL_SetPageScale(s, 1, 2); }, "D5 00 00 80 3F 00 00 00 40 F8 2B 77"},
      {"push", [](XLSR s) { return XL_PushGS(s); }, "61"},
      {"pop", [](XLSR s) { return XL_PopGS(s); }, "60"},
      {"default ctm", [](XLSR s) { return XL_SetPageDefaultCTM(s); }, "74"},
      {"origin 0.9,100", [](XLSR s) { return XL_SetPageOrigin(s, 0.9f, 100); }, "D3 00 00 64 00 F8 2A 75"},
      {"origin 1,1", [](XLSR s) { return XL_SetPageOrigin(s, 1, 1); }, "D1 01 00 01 00 F8 2A 75"},
      {"origin 40000.7,5", [](XLSR s) { return XL_SetPageOrigin(s, 40000.7f, 5); }, "D1 40 9C 05 00 F8 2A 75"},
      {"origin -5,40000", [](XLSR s) { return XL_SetPageOrigin(s, -5, 40000); }, nullptr},
      {"origin 70000,5", [](XLSR s) { return XL_SetPageOrigin(s, 70000, 5); }, nullptr},
  });
}

TEST(XLDrawingState, LinesAndModes) {
  const float dashes[] = {1, 2, 3};
  const float badDash[] = {1, -1};
  // Pen widths are rounded and miter limits truncated: 2.5 gives 3, but 10.9 gives 10. The pen
  // limit applies after rounding, so 65535.4 passes and 65535.5, which would become 65536, is
  // refused. Miter 32767.5 is refused although truncation would bring it into range. The two
  // transparency modes are sent inverted, 0 as 1 and 1 as 0. A dash offset of 0 is left out, while
  // 4 adds its own attribute.
  runCases({
      {"rop", [](XLSR s) { return XL_SetROP(s, 0xF0); }, "C0 F0 F8 2C 7B"},
      {"fill even-odd", [](XLSR s) { return XL_SetFillMode(s, 5); }, "C0 01 F8 46 6E"},
      {"clip nonzero", [](XLSR s) { return XL_SetClipMode(s, 0); }, "C0 00 F8 54 7F"},
      {"null brush", [](XLSR s) { return XL_SetNullBrush(s); }, "C0 00 F8 04 63"},
      {"null pen", [](XLSR s) { return XL_SetNullPen(s); }, "C0 00 F8 05 79"},
      {"solid", [](XLSR s) { return XL_SetSolidLine(s); }, "C0 00 F8 4E 70"},
      {"pattern tx 0", [](XLSR s) { return XL_SetPatternTxMode(s, 0); }, "C0 01 F8 2D 78"},
      {"source tx opaque", [](XLSR s) { return XL_SetSourceTxMode(s, 1); }, "C0 00 F8 2D 7C"},
      {"pen 2.5", [](XLSR s) { return XL_SetPenWidth(s, 2.5f); }, "C1 03 00 F8 4B 7A"},
      {"pen 65535.4", [](XLSR s) { return XL_SetPenWidth(s, 65535.4f); }, "C1 FF FF F8 4B 7A"},
      {"pen 65535.5", [](XLSR s) { return XL_SetPenWidth(s, 65535.5f); }, nullptr},
      {"pen -0.1", [](XLSR s) { return XL_SetPenWidth(s, -0.1f); }, nullptr},
      {"miter 10.9", [](XLSR s) { return XL_SetMiterLimit(s, 10.9f); }, "C1 0A 00 F8 49 73"},
      {"miter 32767.5", [](XLSR s) { return XL_SetMiterLimit(s, 32767.5f); }, nullptr},
      {"miter -1", [](XLSR s) { return XL_SetMiterLimit(s, -1); }, nullptr},
      {"cap 2", [](XLSR s) { return XL_SetLineCap(s, 2); }, "C0 02 F8 47 71"},
      {"cap 3", [](XLSR s) { return XL_SetLineCap(s, 3); }, nullptr},
      {"join 3", [](XLSR s) { return XL_SetLineJoin(s, 3); }, "C0 03 F8 48 72"},
      {"join 4", [](XLSR s) { return XL_SetLineJoin(s, 4); }, nullptr},
      {"dash offset 0", [&](XLSR s) { return XL_SetLineDash(s, 3, 0, dashes); },
       "C9 C1 03 00 01 00 02 00 03 00 F8 4A 70"},
      {"dash offset 4", [&](XLSR s) { return XL_SetLineDash(s, 3, 4, dashes); },
       "C9 C1 03 00 01 00 02 00 03 00 F8 4A C1 04 00 F8 43 70"},
      {"dash negative", [&](XLSR s) { return XL_SetLineDash(s, 2, 0, badDash); }, nullptr},
  });
}

TEST(XLDrawingState, PatternsAreCheckedBeforeTheirPlacement) {
  // The id comes last in the output but has to be checked first, since origin and size are written
  // ahead of it. It travels as a signed 16-bit value, so 40000 is refused. With 0 on one axis of
  // the origin and no size, the placement is dropped and the id goes alone.
  runCases({
      {"brush pattern", [](XLSR s) { return XL_SetBrushPattern(s, 1, 3, 4, 10, 20); },
       "D3 03 00 04 00 F8 0C D1 0A 00 14 00 F8 0D C3 01 00 F8 08 63"},
      {"origin 0 on one axis", [](XLSR s) { return XL_SetPenPattern(s, 0, 0, 5, 0, 0); }, "C3 00 00 F8 08 79"},
      // Refusals leave no PatternOrigin behind.
      {"id 40000", [](XLSR s) { return XL_SetBrushPattern(s, 40000, 3, 4, 0, 0); }, nullptr},
      {"size 70000", [](XLSR s) { return XL_SetPenPattern(s, 1, 3, 4, 70000, 1); }, nullptr},
      {"size negative", [](XLSR s) { return XL_SetPatternPlacement(s, 3, 4, -1, 1); }, nullptr},
  });
}

TEST(XLDrawingState, ColoursAreConverted) {
  const uint8_t bgr[] = {0x10, 0x20, 0x30};
  const uint8_t quad[] = {0x10, 0x20, 0x30, 0x99};
  // The bytes are blue, green, red. 0.114 * 16 + 0.587 * 32 + 0.299 * 48 is 34.96, and with the
  // added half it truncates to 35, hex 23.
  const uint8_t gray = uint8_t(0.114f * 0x10 + 0.587f * 0x20 + 0.299f * 0x30 + 0.5f);
  const std::string grayHex = hexOf(Bytes{gray});
  // Held in a local because the rows keep just its c_str() pointer.
  const std::string monoBrush = "C0 02 F8 0F C8 C0 01 " + grayHex + " F8 0E 63";
  // On colour the three bytes leave reversed, 10 20 30 as 30 20 10. Type 0 sends the first byte as
  // it is, even with the colour flag set.
  runCases({
      {"bgr on colour", [&](XLSR s) { return XL_SetSourceColor(s, 1, 1, bgr, OP_SetBrushSourceColor); },
       "C0 02 F8 0F C8 C0 03 30 20 10 F8 0E 63"},
      {"bgr on mono", [&](XLSR s) { return XL_SetSourceColor(s, 1, 0, bgr, OP_SetBrushSourceColor); },
       monoBrush.c_str()},
      // Four-byte colours lose their fourth byte instead of failing or sending garbage.
      {"quad on colour", [&](XLSR s) { return XL_SetSourceColor(s, 3, 1, quad, OP_SetPenSourceColor); },
       "C0 02 F8 0F C8 C0 03 30 20 10 F8 0E 79"},
      {"quad on mono", [&](XLSR s) { return XL_SetSourceColor(s, 3, 0, quad, OP_SetBrushSourceColor); },
       monoBrush.c_str()},
      {"gray", [&](XLSR s) { return XL_SetSourceColor(s, 0, 1, bgr, OP_SetBrushSourceColor); },
       "C0 02 F8 0F C8 C0 01 10 F8 0E 63"},
      {"type 2", [&](XLSR s) { return XL_SetSourceColor(s, 2, 1, bgr, OP_SetBrushSourceColor); }, nullptr},
  });
}

TEST(XLDrawingState, ColourSpaceAndPaletteCache) {
  Sink sink;
  XLImageOutput image;
  // 256 entries of three equal bytes, the entry's index. The gray weights add up to 1, so entry
  // 200 (bytes 600 to 602) must come out as 200.
  std::vector<uint8_t> palette(768);
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = uint8_t(i / 3);
  }
  // A 256-entry BGR palette on mono: eGray, one gray byte an entry.
  ASSERT_EQ(XL_SetColorSpace(sink.s, image, 1, 4, palette.data(), 0), 1);
  // Kept in a variable because cs below is a pointer obtained from it.
  pclxl::Stream s = sink.ops();
  ASSERT_TRUE(s.ok());
  const pclxl::Operator* cs = s.first("SetColorSpace");
  EXPECT_EQ(cs->num("ColorSpace"), 1);
  ASSERT_EQ(cs->attr("PaletteData")->value.numbers.size(), 256u);
  EXPECT_EQ(cs->num("PaletteData", 200), 200);
  // Three calls after a page start: first uncached, second cached, third skipped.
  sink.clear();
  // What was sent last is remembered in the XLImageOutput, not in the stream, so a new value
  // brings back the state of a page start.
  image = XLImageOutput();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(XL_SetColorSpace(sink.s, image, 1, 4, palette.data(), 1), 1);
  }
  EXPECT_EQ(sink.ops().count("SetColorSpace"), 2u);
  // A palette-less call empties the cache, so the palette goes again.
  ASSERT_EQ(XL_SetColorSpace(sink.s, image, 1, 0, nullptr, 1), 1);
  ASSERT_EQ(XL_SetColorSpace(sink.s, image, 1, 4, palette.data(), 1), 1);
  // The sink was not cleared since the count of 2: the palette-less call and the palette after it
  // add one each.
  EXPECT_EQ(sink.ops().count("SetColorSpace"), 4u);
  // A four-byte palette leaves with three-byte entries on colour.
  sink.clear();
  // Two entries of blue, green, red and a fourth byte 9, which must not appear in the output.
  std::vector<uint8_t> quads = {1, 2, 3, 9, 4, 5, 6, 9};
  ASSERT_EQ(XL_SetColorSpace(sink.s, image, 3, 1, quads.data(), 1), 1);
  EXPECT_EQ(sink.ops().first("SetColorSpace")->attr("PaletteData")->value.numbers,
            (std::vector<double>{3, 2, 1, 6, 5, 4}));
  // A null palette is refused here, whereas the call with 0 in place of 4 accepted it.
  EXPECT_EQ(XL_SetColorSpace(sink.s, image, 1, 4, nullptr, 1), 0);
}

TEST(XLDrawingState, ColourTreatmentSentOnce) {
  Sink sink;
  PrintQuality quality;
  quality.vectorTreatment = 302;
  quality.textTreatment = 999;
  XLGraphicsContext g;
  g.stream = sink.s;
  g.quality = &quality;
  // Forces the first call to send, whatever treatmentCode holds at the start.
  g.sent.treatmentUnknown = true;
  ASSERT_EQ(XL_GraphicsColorTreatment(g), 1);
  ASSERT_EQ(XL_GraphicsColorTreatment(g), 1);
  EXPECT_EQ(sink.hex(), "C0 09 F8 78 58");
  // Graphics and text share one remembered code, so the text value 999 differs from the 302 sent
  // before and goes out.
  ASSERT_EQ(XL_TextColorTreatment(g), 1);
  EXPECT_EQ(sink.hex(), "C0 09 F8 78 58 C0 00 F8 78 58");
  // From here the next write fails. The graphics value 302 differs from the remembered 999, so the
  // step has to try one.
  sink.mem->failAfterWrites(0);
  EXPECT_EQ(XL_GraphicsColorTreatment(g), 0);
  // The code may change after a successful write only. If it already said 302, the next call would
  // skip a treatment the printer has not received.
  EXPECT_EQ(g.sent.treatmentCode, 999);
}

TEST(XLPathSteps, CursorAndShapes) {
  // The cursor takes the smallest form that holds both rounded values: bytes for 10 and 200,
  // unsigned 16-bit once 300.5 becomes 301 (012D), signed when one is negative, as -1.7 + 0.5
  // truncates to -1.
  runCases({
      {"cursor u16", [](XLSR s) { return XL_SetCursor(s, 10.4f, 300.5f); }, "D1 0A 00 2D 01 F8 4C 6B"},
      {"cursor u8", [](XLSR s) { return XL_SetCursor(s, 10.4f, 200.2f); }, "D0 0A C8 F8 4C 6B"},
      {"cursor s16", [](XLSR s) { return XL_SetCursor(s, -1.7f, 3.2f); }, "D3 FF FF 03 00 F8 4C 6B"},
      {"cursor -40000", [](XLSR s) { return XL_SetCursor(s, -40000, 0); }, nullptr},
      {"cursor 70000", [](XLSR s) { return XL_SetCursor(s, 70000, 0); }, nullptr},
      {"rect -0.4",
       [](XLSR s) {
         // -0.4 + 0.5 truncates to 0, so the box still fits the unsigned form.
         return XL_RectanglePath(s, {-0.4f, 0, 10, 10});
       },
       "E1 00 00 00 00 0A 00 0A 00 F8 42 A1"},
      // Rounding adds one half and truncates toward zero: -5 gives -4.
      {"ellipse -5",
       [](XLSR s) {
         return XL_EllipsePath(s, {-5, 0, 10, 10});
       },
       "E3 FC FF 00 00 0A 00 0A 00 F8 42 99"},
      {"box 70000",
       [](XLSR s) {
         return XL_RectanglePath(s, {0, 0, 70000, 10});
       },
       nullptr},
      {"round 255.9",
       [](XLSR s) {
         // Radii are truncated, not rounded: 255.9 gives FF and stays in the byte form.
         return XL_RoundRectanglePath(s, {0, 0, 10, 10}, 255.9f, 10);
       },
       "E1 00 00 00 00 0A 00 0A 00 F8 42 D0 FF 0A F8 44 A3"},
      {"round 256",
       [](XLSR s) {
         // 256 no longer fits a byte, and the other radius widens with it: 10 becomes 0A 00.
         return XL_RoundRectanglePath(s, {0, 0, 10, 10}, 256, 10);
       },
       "E1 00 00 00 00 0A 00 0A 00 F8 42 D1 00 01 0A 00 F8 44 A3"},
      {"round negative",
       [](XLSR s) {
         return XL_RoundRectanglePath(s, {0, 0, 10, 10}, -1, 10);
       },
       nullptr},
      {"round 70000",
       [](XLSR s) {
         return XL_RoundRectanglePath(s, {0, 0, 10, 10}, 70000, 10);
       },
       nullptr},
      {"arc -0.2",
       [](XLSR s) {
         // The start point rounds to 0,1 yet goes out signed, and the end point 5,5 follows it. In
         // the pie row, without a negative coordinate, both points are unsigned.
         return XL_ArcPath(s, {0, 0, 10, 10}, {-0.2f, 1}, {5, 5}, 1);
       },
       "E1 00 00 00 00 0A 00 0A 00 F8 42 D3 00 00 01 00 F8 4F D3 05 00 05 00 F8 45 C0 01 F8 41 91"},
      // A refused start point leaves no BoundingBox behind.
      {"chord bad point",
       [](XLSR s) {
         return XL_ChordPath(s, {0, 0, 10, 10}, {70000, 1}, {5, 5});
       },
       nullptr},
      {"pie",
       [](XLSR s) {
         return XL_PiePath(s, {0, 0, 10, 10}, {1, 1}, {5, 5});
       },
       "E1 00 00 00 00 0A 00 0A 00 F8 42 D1 01 00 01 00 F8 4F D1 05 00 05 00 F8 45 9F"},
      {"clip replace", [](XLSR s) { return XL_SetClipReplace(s); }, "C0 00 F8 53 62"},
  });
}

TEST(XLPathSteps, PointLists) {
  const XLPoint two[] = {{100, 0}, {100, 100}};
  const XLPoint three[] = {{100, 0}, {100, 100}, {100, 300}};
  const XLPoint one[] = {{5, -5}};
  const XLPoint far[] = {{40000, 0}};
  const XLPoint curves[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  runCases({
      {"two small",
       [&](XLSR s) {
         // Points leave as differences from the one before: 100,0 and then 0,100. Both fit signed
         // bytes, so the data is 2 * 2 = 4 bytes long.
         return XL_LinePoints(s, {0, 0}, 2, two);
       },
       "C1 02 00 F8 4D C0 01 F8 50 9D FA 04 00 00 00 64 00 00 64"},
      {"three wide",
       [&](XLSR s) {
         // The last difference is 200, above the 127 of a signed byte, so all three points widen
         // to 16 bits and take 3 * 4 = 12 bytes.
         return XL_LinePoints(s, {0, 0}, 3, three);
       },
       "C1 03 00 F8 4D C0 03 F8 50 9D FA 0C 00 00 00 64 00 00 00 00 00 64 00 00 00 C8 00"},
      {"one point",
       [&](XLSR s) {
         return XL_LinePoints(s, {0, 0}, 1, one);
       },
       "D3 05 00 FC FF F8 45 9D"},  // -5 + 0.5 truncates to -4
      {"one far point",
       [&](XLSR s) {
         // The step from -40000 to 40000 is 80000, beyond 16 bits.
         return XL_LinePoints(s, {-40000, 0}, 1, far);
       },
       nullptr},
      {"bezier 4",
       [&](XLSR s) {
         // Each curve takes three points, so a count of 4 is refused.
         return XL_BezierPoints(s, {0, 0}, 4, curves);
       },
       nullptr},
      {"bezier 3",
       [&](XLSR s) {
         // A single curve goes as three point attributes, without a data block.
         return XL_BezierPoints(s, {0, 0}, 3, curves);
       },
       "D3 01 00 01 00 F8 51 D3 02 00 02 00 F8 52 D3 03 00 03 00 F8 45 95"},
      {"bezier 6",
       [&](XLSR s) {
         // The points of a curve are relative to its start, not to each other. The second curve
         // starts at 3,3, so 4, 5 and 6 are sent as 1, 2 and 3 again.
         return XL_BezierPoints(s, {0, 0}, 6, curves);
       },
       "C1 06 00 F8 4D C0 01 F8 50 95 FA 0C 00 00 00 01 01 02 02 03 03 01 01 02 02 03 03"},
  });
}

TEST(XLCharSteps, FontAndCharacterState) {
  // Names carry a 16-bit length and one byte a character. The rows sit on both sides of the
  // limits: size 32767 passes and 40000 does not, angles of 360 either way pass and 361 does not.
  // Bold 0 is still sent, so it can switch off an earlier value.
  runCases({
      {"font", [](XLSR s) { return XL_SetFont(s, u"Arial", 5, 1.0f, 621); },
       "C8 C1 05 00 41 72 69 61 6C F8 A8 C5 00 00 80 3F F8 A6 C1 6D 02 F8 AA 6F"},
      {"size 32767", [](XLSR s) { return XL_SetFont(s, u"A", 1, 32767, 0); },
       "C8 C1 01 00 41 F8 A8 C5 00 FE FF 46 F8 A6 C1 00 00 F8 AA 6F"},
      {"size -1", [](XLSR s) { return XL_SetFont(s, u"A", 1, -1, 0); }, nullptr},
      {"size 40000", [](XLSR s) { return XL_SetFont(s, u"A", 1, 40000, 0); }, nullptr},
      {"no name", [](XLSR s) { return XL_SetFont(s, u"", 0, 1, 0); }, nullptr},
      {"angle -360", [](XLSR s) { return XL_SetCharAngle(s, -360); }, "C1 98 FE F8 A1 64"},
      {"angle 360", [](XLSR s) { return XL_SetCharAngle(s, 360); }, "C1 68 01 F8 A1 64"},
      {"angle 361", [](XLSR s) { return XL_SetCharAngle(s, 361); }, nullptr},
      {"angle -361", [](XLSR s) { return XL_SetCharAngle(s, -361); }, nullptr},
      {"shear 40000", [](XLSR s) { return XL_SetCharShear(s, 0, 40000); }, nullptr},
      {"bold 0", [](XLSR s) { return XL_SetCharBoldValue(s, 0); }, "C5 00 00 00 00 F8 B1 7D"},
      {"vertical", [](XLSR s) { return XL_SetCharAttributes(s, 1); }, "C0 01 F8 AD 56"},
      {"header", [](XLSR s) { return XL_BeginFontHeader(s, u"Ab"); }, "C8 C1 02 00 41 62 F8 A8 C0 00 F8 A9 4F"},
      {"char", [](XLSR s) { return XL_BeginChar(s, u"Ab"); }, "C8 C1 02 00 41 62 F8 A8 52"},
      {"remove", [](XLSR s) { return XL_RemoveFont(s, u"Ab"); }, "C8 C1 02 00 41 62 F8 A8 55"},
      {"remove empty", [](XLSR s) { return XL_RemoveFont(s, u""); }, nullptr},
  });
}

TEST(XLCharSteps, NamesLeaveInTheThreadCodePage) {
  Sink sink;
  // The accented letter has a one-byte code, E9; the last character has none and becomes a
  // question mark.
  ASSERT_EQ(XL_SetFont(sink.s, u"Caf\u00e9\u4e00", 5, 1, 0), 1);
  EXPECT_EQ(sink.ops().first("SetFont")->attr("FontName")->value.text(), "Caf\xE9?");
  // A conversion that fails refuses the step before anything is written.
  sink.clear();
  XL_SetAnsiConverter([](const std::u16string&, std::string&) { return false; });
  EXPECT_EQ(XL_BeginChar(sink.s, u"Arial"), 0);
  // The converter is shared by later tests, so it must be put back. The check above is an EXPECT,
  // which lets this line run even when it fails.
  XL_SetAnsiConverter(nullptr);
  EXPECT_TRUE(sink.bytes().empty());
  // Text of ASCII alone, cut at a zero unit like any other.
  std::string ansi = "old";
  // The explicit length keeps the zero inside the string: 8 units before it, the zero, 4 after it
  // and the literal's own terminator make 14. The old content of ansi must be replaced, not
  // extended.
  ASSERT_TRUE(XL_WideToAnsi(std::u16string(u"Tab\tAnd~\0rest", 14), ansi));
  EXPECT_EQ(ansi, "Tab\tAnd~");
}

TEST(XLCharSteps, FontCache) {
  XLSentState cache;
  // An empty cache matches nothing, so the first font of a page is sent.
  EXPECT_EQ(XL_FontCache::matches(cache, u"Arial", 5, 1, 1), 0);
  XL_FontCache::store(cache, u"Arial", 5, 1, 1);
  EXPECT_EQ(XL_FontCache::matches(cache, u"Arial", 5, 1, 1), 1);
  // From here each call differs from the stored entry in a single argument. The last two cover a
  // shorter length with the same text and a different letter at the same length.
  EXPECT_EQ(XL_FontCache::matches(cache, u"Arial", 5, 0, 1), 0);
  EXPECT_EQ(XL_FontCache::matches(cache, u"Arial", 5, 1, 2), 0);
  EXPECT_EQ(XL_FontCache::matches(cache, u"Arial", 4, 1, 1), 0);
  EXPECT_EQ(XL_FontCache::matches(cache, u"Ariel", 5, 1, 1), 0);
}

}  // namespace

namespace {

TEST(XLTextRotation, WholeDegreesFromTheSecondRow) {
  // m21 acts as the sine and m22 as the cosine: 0.5 and 0.8660254 give 30. Results stay within 0
  // to 359, so -1,0 is 270 rather than -90, and a zero row gives 0. The decimals are
  // approximations, and their small error must not shift the whole degree.
  const struct {
    float m21, m22;
    int32_t angle;
  } rows[] = {{0, 1, 0},
              {1, 0, 90},
              {-1, 0, 270},
              {0, -1, 180},
              {0.5f, 0.8660254f, 30},
              {0.5f, -0.8660254f, 150},
              {-0.5f, 0.8660254f, 330},
              {-0.5f, -0.8660254f, 210},
              {0.7071068f, 0.7071068f, 45},
              {0, 0, 0}};
  for (const auto& r : rows) {
    XLTextAttributes t;
    t.m21 = r.m21;
    t.m22 = r.m22;
    EXPECT_EQ(XL_TextRotation(t), r.angle) << r.m21 << "," << r.m22;
  }
}

}  // namespace
