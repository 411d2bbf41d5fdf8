/*
 * Pins the exact bytes that the PCL XL encoders write, by running each against a sink that keeps
 * its output and comparing that as hex text. The encoders return 1 when everything was written and
 * 0 otherwise. The failure tests limit how many writes the stream accepts before they call an
 * encoder, so their expected output depends on how the bytes are split into writes as well as on
 * the bytes themselves. An encoder refused midway leaves its earlier bytes in the stream, whereas
 * an XLStatement gathers a statement first and sends nothing if it overflowed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "XLEncoders.h"
#include "XLStatement.h"
#include "XLSteps.h"
#include "XLTestUtil.h"

namespace {

// Not terminated by a zero, so each call passes a length with it. The rows use prefixes too:
// length 5 writes 41 72 69 61 6C, length 2 only 41 72.
const uint8_t kName[] = {'A', 'r', 'i', 'a', 'l'};
// The two bytes of each value differ, so the expected 02 01 04 03 proves that the low byte goes
// first. The empty Text row also passes this array with a count of 0 and still expects a byte
// array (C8), so values beyond the count do not affect the choice of type.
const uint16_t kDash[] = {0x0102, 0x0304};

struct EncoderCase {
  const char* name;
  // A std::function, because some rows capture a data array and others capture nothing, and both
  // kinds must fit in one table.
  std::function<int(XLS)> encode;
  // Compared as text with the sink's hex dump, so upper case and single spaces matter. For
  // example, BeginSession with 600, 600 starts D1 58 02 58 02, since 600 is 0x0258 with its low
  // byte first.
  const char* bytes;
};

// Each encoder's bytes, as its row of the encoding tables gives them.
TEST(XLEncoders, BytesOfEveryEncoder) {
  const uint8_t gray[] = {0x80};
  // Three different values, so a swapped component would show: they are expected in the order
  // given, 30 20 10.
  const uint8_t rgb[] = {0x30, 0x20, 0x10};
  const uint8_t pal[] = {1, 2};
  const uint8_t data[] = {9, 8};
  // Some rows pin a conversion as well as a layout. SetCharScale turns 0, 2, 3, 4 into the floats
  // 2.0 and 5.0, the lengths of the pairs (0, 2) and (3, 4). SetColorTreatmentCode writes 9 for
  // 302 and 0 for 999. ChapterPrintTray adds its second attribute when the first argument is 2 but
  // not when it is 1.
  const EncoderCase cases[] = {
      {"BeginSession", [](XLS s) { return OP_BeginSession(s, 600, 600); },
       "D1 58 02 58 02 F8 89 C0 00 F8 86 C0 03 F8 8F 41"},
      {"EndSession", [](XLS s) { return OP_EndSession(s); }, "42"},
      {"OpenDataSource", [](XLS s) { return OP_OpenDataSource(s); }, "C0 01 F8 82 C0 00 F8 88 48"},
      {"MediaSize", [](XLS s) { return ATTR_MediaSize(s, 2); }, "C0 02 F8 25"},
      {"CustomMediaSize", [](XLS s) { return ATTR_CustomMediaSize(s, 0x0834, 0x0B9A); }, "D1 34 08 9A 0B F8 2F"},
      {"CustomMediaSizeUnits", [](XLS s) { return ATTR_CustomMediaSizeUnits(s); }, "C0 02 F8 30"},
      {"MediaSource", [](XLS s) { return ATTR_MediaSource(s, 5); }, "C0 05 F8 26"},
      {"MediaType", [](XLS s) { return ATTR_MediaType(s, 2, reinterpret_cast<const uint8_t*>("Ab")); },
       "C8 C1 02 00 41 62 F8 27"},
      {"ChapterPrintTray 1", [](XLS s) { return ATTR_ChapterPrintTray(s, 1, 7); }, "C0 01 F8 F0"},
      {"ChapterPrintTray 2", [](XLS s) { return ATTR_ChapterPrintTray(s, 2, 7); }, "C0 02 F8 F0 C0 07 F8 F1"},
      {"BeginPage", [](XLS s) { return OP_BeginPage(s, 1); }, "C0 01 F8 28 43"},
      {"PageCopies", [](XLS s) { return ATTR_PageCopies(s, 0x0203); }, "C1 03 02 F8 31"},
      {"SetHalftoneMethod", [](XLS s) { return OP_SetHalftoneMethod(s, 2, 0, 2); },
       "C0 02 F8 1E 6D C0 00 F8 1F 6D C0 02 F8 20 6D"},
      {"SetNeutralAxis", [](XLS s) { return OP_SetNeutralAxis(s, 1, 2, 0); },
       "C0 01 F8 1E 7E C0 02 F8 1F 7E C0 00 F8 20 7E"},
      {"SetColorTreatment", [](XLS s) { return OP_SetColorTreatment(s, 4); }, "C0 04 F8 78 58"},
      {"SetColorTreatmentCode 302", [](XLS s) { return OP_SetColorTreatmentCode(s, 302); }, "C0 09 F8 78 58"},
      {"SetColorTreatmentCode 999", [](XLS s) { return OP_SetColorTreatmentCode(s, 999); }, "C0 00 F8 78 58"},
      {"SetColorSpace", [](XLS s) { return OP_SetColorSpace(s, 2, 0, nullptr); }, "C0 02 F8 03 6A"},
      {"SetColorSpace palette", [pal](XLS s) { return OP_SetColorSpace(s, 1, 2, pal); },
       "C0 01 F8 03 C0 02 F8 02 C8 C1 02 00 01 02 F8 06 6A"},
      {"SetBrushSourceColor gray", [gray](XLS s) { return OP_SetBrushSourceColor(s, gray, 1); },
       "C0 02 F8 0F C8 C0 01 80 F8 0E 63"},
      {"SetPenSourceColor rgb", [rgb](XLS s) { return OP_SetPenSourceColor(s, rgb, 3); },
       "C0 02 F8 0F C8 C0 03 30 20 10 F8 0E 79"},
      {"SetBrushSourcePattern", [](XLS s) { return OP_SetBrushSourcePattern(s, 1); }, "C3 01 00 F8 08 63"},
      {"SetPenSourcePattern", [](XLS s) { return OP_SetPenSourcePattern(s, 0); }, "C3 00 00 F8 08 79"},
      {"PatternOrigin", [](XLS s) { return ATTR_PatternOrigin(s, -1, 2); }, "D3 FF FF 02 00 F8 0C"},
      {"NewDestinationSize", [](XLS s) { return ATTR_NewDestinationSize(s, 3, 4); }, "D1 03 00 04 00 F8 0D"},
      {"SetPenWidth", [](XLS s) { return OP_SetPenWidth(s, 3); }, "C1 03 00 F8 4B 7A"},
      {"SetLineCap", [](XLS s) { return OP_SetLineCap(s, 1); }, "C0 01 F8 47 71"},
      {"SetLineJoin", [](XLS s) { return OP_SetLineJoin(s, 2); }, "C0 02 F8 48 72"},
      {"SetMiterLimit", [](XLS s) { return OP_SetMiterLimit(s, 10); }, "C1 0A 00 F8 49 73"},
      {"LineDashStyle", [](XLS s) { return ATTR_LineDashStyle(s, 2, kDash); }, "C9 C1 02 00 02 01 04 03 F8 4A"},
      {"DashOffset", [](XLS s) { return ATTR_DashOffset(s, 4); }, "C1 04 00 F8 43"},
      {"SetLineDash", [](XLS s) { return OP_SetLineDash(s); }, "70"},
      {"SetPatternTxMode", [](XLS s) { return OP_SetPatternTxMode(s); }, "78"},
      {"SetSourceTxMode", [](XLS s) { return OP_SetSourceTxMode(s); }, "7C"},
      {"BeginImage", [](XLS s) { return OP_BeginImage(s, 0, 2, 100, 50, 200, 100); },
       "C0 00 F8 64 C0 02 F8 62 C1 64 00 F8 6C C1 32 00 F8 6B D1 C8 00 64 00 F8 67 B0"},
      {"ReadImage", [data](XLS s) { return OP_ReadImage(s, 128, 2, 1, 4, 2, data); },
       "C1 80 00 F8 6D C1 02 00 F8 63 C0 01 F8 65 C0 04 F8 6E C2 02 00 00 00 F8 6F B1 FA 02 00 00 00 09 08"},
      {"BeginRastPattern", [](XLS s) { return OP_BeginRastPattern(s, 1, 0, 8, 8, 8, 8, 1); },
       "C0 01 F8 64 C0 00 F8 62 C1 08 00 F8 6C C1 08 00 F8 6B D1 08 00 08 00 F8 67 C3 01 00 F8 69 C0 00 F8 68 B3"},
      {"ReadRastPattern", [data](XLS s) { return OP_ReadRastPattern(s, 8, 4, 2, data); },
       "C1 00 00 F8 6D C1 08 00 F8 63 C0 00 F8 65 C0 04 F8 6E B4 FA 02 00 00 00 09 08"},
      {"SetCursor s16", [](XLS s) { return OP_SetCursorS16(s, -1, 3); }, "D3 FF FF 03 00 F8 4C 6B"},
      {"SetCursor u16", [](XLS s) { return OP_SetCursorU16(s, 10, 301); }, "D1 0A 00 2D 01 F8 4C 6B"},
      {"SetCursor u8", [](XLS s) { return OP_SetCursorU8(s, 10, 200); }, "D0 0A C8 F8 4C 6B"},
      {"BoundingBox s16", [](XLS s) { return ATTR_BoundingBoxS16(s, -5, 0, 10, 10); },
       "E3 FB FF 00 00 0A 00 0A 00 F8 42"},
      {"BoundingBox u16", [](XLS s) { return ATTR_BoundingBoxU16(s, 0, 0, 10, 10); },
       "E1 00 00 00 00 0A 00 0A 00 F8 42"},
      {"StartEndPoint u16", [](XLS s) { return ATTR_StartEndPointU16(s, 1, 2, 3, 4); },
       "D1 01 00 02 00 F8 4F D1 03 00 04 00 F8 45"},
      {"StartEndPoint s16", [](XLS s) { return ATTR_StartEndPointS16(s, -1, 2, 3, 4); },
       "D3 FF FF 02 00 F8 4F D3 03 00 04 00 F8 45"},
      {"RectanglePath", [](XLS s) { return OP_RectanglePath(s); }, "A1"},
      {"EllipsePath", [](XLS s) { return OP_EllipsePath(s); }, "99"},
      {"ArcPath", [](XLS s) { return OP_ArcPath(s, 1); }, "C0 01 F8 41 91"},
      {"ChordPath", [](XLS s) { return OP_ChordPath(s); }, "97"},
      {"PiePath", [](XLS s) { return OP_PiePath(s); }, "9F"},
      {"RoundRectanglePath u16", [](XLS s) { return OP_RoundRectanglePathU16(s, 256, 10); }, "D1 00 01 0A 00 F8 44 A3"},
      {"RoundRectanglePath u8", [](XLS s) { return OP_RoundRectanglePathU8(s, 255, 10); }, "D0 FF 0A F8 44 A3"},
      {"LineRelPath", [](XLS s) { return OP_LineRelPath(s, 5, -5); }, "D3 05 00 FB FF F8 45 9D"},
      {"BezierRelPath", [](XLS s) { return OP_BezierRelPath(s, 1, 2, 3, 4, 5, 6); },
       "D3 01 00 02 00 F8 51 D3 03 00 04 00 F8 52 D3 05 00 06 00 F8 45 95"},
      {"SetPageOrigin s16", [](XLS s) { return OP_SetPageOriginS16(s, 0, 100); }, "D3 00 00 64 00 F8 2A 75"},
      {"SetPageOrigin u16", [](XLS s) { return OP_SetPageOriginU16(s, 40000, 5); }, "D1 40 9C 05 00 F8 2A 75"},
      {"SetFont", [](XLS s) { return OP_SetFont(s, kName, 5, 1.0f, 621); },
       "C8 C1 05 00 41 72 69 61 6C F8 A8 C5 00 00 80 3F F8 A6 C1 6D 02 F8 AA 6F"},
      {"SetCharScale", [](XLS s) { return OP_SetCharScale(s, 0, 2, 3, 4); }, "D5 00 00 00 40 00 00 A0 40 F8 A4 65"},
      {"SetCharAngle", [](XLS s) { return OP_SetCharAngle(s, 90); }, "C1 5A 00 F8 A1 64"},
      {"SetCharShear", [](XLS s) { return OP_SetCharShear(s, 0, 1); }, "D5 00 00 00 00 00 00 80 3F F8 A5 66"},
      {"Text empty", [](XLS s) { return OP_Text(s, 0, kDash, nullptr, nullptr); }, "C8 C1 00 00 F8 AB A8"},
      {"BeginFontHeader", [](XLS s) { return OP_BeginFontHeader(s, kName, 2); },
       "C8 C1 02 00 41 72 F8 A8 C0 00 F8 A9 4F"},
      {"ReadFontHeader", [data](XLS s) { return OP_ReadFontHeader(s, data, 2); },
       "C1 02 00 F8 A7 50 FA 02 00 00 00 09 08"},
      {"EndFontHeader", [](XLS s) { return OP_EndFontHeader(s); }, "51"},
      {"BeginChar", [](XLS s) { return OP_BeginChar(s, kName, 1); }, "C8 C1 01 00 41 F8 A8 52"},
      {"ReadChar", [data](XLS s) { return OP_ReadChar(s, 0x41, data, 2); },
       "C1 41 00 F8 A2 C2 02 00 00 00 F8 A3 53 FA 02 00 00 00 09 08"},
      {"EndChar", [](XLS s) { return OP_EndChar(s); }, "54"},
      {"RemoveFont", [](XLS s) { return OP_RemoveFont(s, kName, 1); }, "C8 C1 01 00 41 F8 A8 55"},
  };
  for (const EncoderCase& c : cases) {
    // A new sink for each row keeps one encoder's bytes out of the next comparison.
    Sink sink;
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
    // which row failed.
    EXPECT_EQ(c.encode(sink.s), 1) << c.name;
    EXPECT_EQ(sink.hex(), c.bytes) << c.name;
  }
}

TEST(XLEncoders, TextArraysPickTheirType) {
  // 0xFF is the largest value that fits in one byte, so this array must still go out as bytes
  // (C8).
  const uint16_t small[] = {0x41, 0xFF};
  // One value above 0xFF is enough to widen the whole array: 0x41 is then written as 41 00 too.
  const uint16_t wide[] = {0x41, 0x100};
  // 0xFFFF is the 16-bit pattern of -1, and the array is expected with the signed type, CB, as 03
  // 00 FF FF.
  const uint16_t negative[] = {3, 0xFFFF};
  Sink sink;
  ASSERT_EQ(OP_Text(sink.s, 2, small, small, negative), 1);
  // The three arrays choose their types independently: two byte arrays and a signed one stand in
  // the same statement.
  EXPECT_EQ(sink.hex(), "C8 C1 02 00 41 FF F8 AB C8 C1 02 00 41 FF F8 AF CB C1 02 00 03 00 FF FF F8 B0 A8");
  sink.clear();
  ASSERT_EQ(OP_Text(sink.s, 2, wide, nullptr, nullptr), 1);
  // Null for the two optional arrays leaves their attributes out, so the operator A8 directly
  // follows the text data.
  EXPECT_EQ(sink.hex(), "C9 C1 02 00 41 00 00 01 F8 AB A8");
  pclxl::Stream s = sink.ops();
  ASSERT_TRUE(s.ok());
  // Parsing the bytes back gives the original codes, 65 and 256, which checks the element type and
  // byte order by a second route.
  EXPECT_EQ(s.first("Text")->attr("TextData")->value.numbers, (std::vector<double>{0x41, 0x100}));
}

TEST(XLEncoders, RefusalsAndFailedWrites) {
  const uint8_t four[] = {1, 2, 3, 4};
  Sink sink;
  // Component counts other than 1 and 3 write nothing.
  EXPECT_EQ(OP_SetBrushSourceColor(sink.s, four, 4), 0);
  EXPECT_EQ(OP_SetPenSourceColor(sink.s, four, 2), 0);
  // A successful call begins with C0 02 F8 0F, so an empty sink shows that the count is checked
  // before the first write.
  EXPECT_TRUE(sink.bytes().empty());
  // An empty name or an empty character fails at the refused empty write.
  EXPECT_EQ(OP_SetFont(sink.s, kName, 0, 1.0f, 621), 0);
  EXPECT_EQ(sink.hex(), "C8 C1 00 00");
  sink.clear();
  EXPECT_EQ(OP_ReadChar(sink.s, 1, four, 0), 0);
  // The 18 bytes are 5 for the character code, 7 for the size, 1 for the operator and 5 for the
  // data length header. Only the empty data write after them fails.
  EXPECT_EQ(sink.bytes().size(), 18u);
  sink.clear();
  EXPECT_EQ(ATTR_MediaType(sink.s, 0, four), 0);
  // A null pointer with a nonzero length must also give 0. Just the results are checked here, not
  // what reached the sink.
  EXPECT_EQ(ATTR_MediaType(sink.s, 2, nullptr), 0);
  // A refused write ends the encoder; what came before stays.
  sink.clear();
  // An array's header is a single write, so allowing one write lets C9 C1 01 00 through and
  // refuses the element 0x100.
  sink.mem->failAfterWrites(1);
  const uint16_t wideCode[] = {0x100};
  EXPECT_EQ(OP_Text(sink.s, 1, wideCode, nullptr, nullptr), 0);
  EXPECT_EQ(sink.hex(), "C9 C1 01 00");
  sink.clear();
  // With no write allowed, encoders of several parts must report failure from their very first
  // one.
  sink.mem->failAfterWrites(0);
  EXPECT_EQ(ATTR_ChapterPrintTray(sink.s, 2, 1), 0);
  EXPECT_EQ(OP_BeginSession(sink.s, 1, 1), 0);
}

// The data arrays write their header and then one element per write, so a
// stream that refuses a write mid-array keeps the elements before it. The
// dash style writes all its lengths at once: an empty list fails at that
// write of no bytes, and no SetLineDash follows.
TEST(XLEncoders, ArraysStopAtTheRefusedWrite) {
  // The middle value does not fit in a byte: DATA_UByteArray keeps its low byte, 42, while the
  // 16-bit arrays write both bytes. The caller must therefore choose the width, as OP_Text does.
  const uint16_t three[] = {0x41, 0x142, 0x43};
  // C++ has no arrays of length zero, so one unused element stands behind the empty list.
  const float none[] = {0};
  struct Case {
    const char* name;
    // The header counts as one write, so 3 admits the header and two byte elements, giving C8 C1
    // 03 00 41 42.
    int64_t writesAllowed;  // -1: every write is accepted
    std::function<int(XLS)> encode;
    int result;
    const char* bytes;
  } cases[] = {
      {"UByteArray", -1, [&](XLS s) { return DATA_UByteArray(s, 3, three); }, 1, "C8 C1 03 00 41 42 43"},
      {"UByteArray, third element refused", 3, [&](XLS s) { return DATA_UByteArray(s, 3, three); }, 0,
       "C8 C1 03 00 41 42"},
      {"UInt16Array, second element refused", 2, [&](XLS s) { return DATA_UInt16Array(s, 3, three); }, 0,
       "C9 C1 03 00 41 00"},
      {"SInt16Array, header refused", 0, [&](XLS s) { return DATA_SInt16Array(s, 3, three); }, 0, ""},
      {"UByteArray empty", -1, [&](XLS s) { return DATA_UByteArray(s, 0, three); }, 1, "C8 C1 00 00"},
      {"LineDashStyle empty", -1, [&](XLS s) { return ATTR_LineDashStyle(s, 0, three); }, 0, "C9 C1 00 00"},
      {"LineDashStyle, lengths refused", 1, [&](XLS s) { return ATTR_LineDashStyle(s, 3, three); }, 0, "C9 C1 03 00"},
      {"SetLineDash empty", -1, [&](XLS s) { return XL_SetLineDash(s, 0, 0, none); }, 0, "C9 C1 00 00"},
  };
  for (const Case& c : cases) {
    Sink sink;
    // Must be set before the encoder runs, since the limit decides where its output stops.
    sink.mem->failAfterWrites(c.writesAllowed);
    EXPECT_EQ(c.encode(sink.s), c.result) << c.name;
    EXPECT_EQ(sink.hex(), c.bytes) << c.name;
  }
}

}  // namespace

// A statement holds its fixed buffer and no more: a put that does not fit is
// dropped, and the whole statement is refused instead of written short.
TEST(XLStatementBuffer, OverflowRefusesTheStatement) {
  uint8_t fill[XLStatement::kCapacity] = {};
  Sink sink;
  XLStatement full;
  full.bytes(fill, sizeof fill);
  // Filling the buffer to its last byte is still allowed; overflow begins with the first byte
  // beyond it.
  EXPECT_FALSE(full.overflowed());
  EXPECT_EQ(full.send(sink.s), 1);
  EXPECT_EQ(sink.bytes().size(), XLStatement::kCapacity);

  sink.clear();
  XLStatement over;
  // One byte is left after the fill. The two-byte put does not fit, but the single byte after it
  // does, so later puts can still land once one was dropped.
  over.bytes(fill, sizeof fill - 1).u16(0x0102).byte(7);
  EXPECT_TRUE(over.overflowed());
  // The size equals that of the exactly full statement above, so it cannot reveal the loss. Only
  // overflowed() does, and it stays set after the later put that fits.
  EXPECT_EQ(over.size(), XLStatement::kCapacity);
  EXPECT_EQ(over.send(sink.s), 0);
  EXPECT_TRUE(sink.bytes().empty());
}
