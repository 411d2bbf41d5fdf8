// The drawing table as plug-ins see it: its entries and the objects its
// creating functions make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "PluginContext.h"
#include "PluginHost.h"
#include "PrintMode.h"

namespace {

TdApi filledTable() {
  TdApi table;
  std::memset(&table, 0xAB, sizeof table);
  FillPluginDrawingTable(table);
  return table;
}

TEST(PluginTable, SizeFirstAndTheEightAnd144EntriesNeverSet) {
  TdApi table = filledTable();
  EXPECT_EQ(table.size, 152u);
  EXPECT_EQ(table.unused8, nullptr);
  EXPECT_EQ(table.unused144, nullptr);
  const void* entries[] = {
      reinterpret_cast<void*>(table.TDCreatePen),         reinterpret_cast<void*>(table.TDCreateBrush),
      reinterpret_cast<void*>(table.TDCreateBezier),      reinterpret_cast<void*>(table.TDCreatePolyline),
      reinterpret_cast<void*>(table.TDCreateRoundRect),   reinterpret_cast<void*>(table.TDCreateEllipse),
      reinterpret_cast<void*>(table.TDStrokeAndFillPath), reinterpret_cast<void*>(table.TDCreateFont),
      reinterpret_cast<void*>(table.TDTextOut),           reinterpret_cast<void*>(table.reserved120),
      reinterpret_cast<void*>(table.TDGetSetting),        reinterpret_cast<void*>(table.TDConvertUnit)};
  for (const void* entry : entries) EXPECT_NE(entry, nullptr);
  // One delete function at all four places.
  EXPECT_EQ(table.TDDeletePen, table.TDDeleteBrush);
  EXPECT_EQ(table.TDDeletePen, table.TDDeletePath);
  EXPECT_EQ(table.TDDeletePen, table.TDDeleteFont);
  EXPECT_EQ(table.reserved120(), 0);
}

// Refused creations answer no object (nothing is thrown into the plug-in).
TEST(PluginTable, CreatingFunctionsRefuseBadArguments) {
  TdApi t = filledTable();
  const BYTE rgb[3] = {1, 2, 3};
  const float points[4] = {0, 0, 10, 10};
  struct Case {
    const char* what;
    TdObject object;
  } cases[] = {
      {"pen without colour", t.TDCreatePen(1, 1.0f, nullptr, 11)},
      {"pen style 0", t.TDCreatePen(0, 1.0f, rgb, 11)},
      {"pen style 6", t.TDCreatePen(6, 1.0f, rgb, 11)},
      {"pen colour kind 12", t.TDCreatePen(1, 1.0f, rgb, 12)},
      {"brush without colour", t.TDCreateBrush(nullptr, 11)},
      {"brush colour kind 9", t.TDCreateBrush(rgb, 9)},
      {"polyline without points", t.TDCreatePolyline(nullptr, 2)},
      {"bezier without points", t.TDCreateBezier(nullptr, 2)},
      {"font without face", t.TDCreateFont(nullptr, 10, 0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.object, nullptr) << c.what;
  TdObject made[] = {t.TDCreatePen(5, 2.0f, rgb, 10),
                     t.TDCreateBrush(rgb, 11),
                     t.TDCreatePolyline(points, 2),
                     t.TDCreateBezier(points, 2),
                     t.TDCreateRoundRect(0, 0, 5, 5, 1, 1),
                     t.TDCreateEllipse(0, 0, 5, 5),
                     t.TDCreateFont(u"DejaVu Sans", 12, 0, 1, 0)};
  for (TdObject object : made) {
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(t.TDDeletePen(object), 1);
  }
  EXPECT_EQ(t.TDDeletePen(nullptr), 0);
}

TEST(PluginTable, ConvertUnitUsesThePageResolution) {
  TdApi t = filledTable();
  PluginContext context;
  EXPECT_EQ(t.TDConvertUnit(&context, 1.0f, 4), 0.0f);  // before the first page event
  context.yResolution = 600;
  context.xResolution = 300;
  EXPECT_FLOAT_EQ(t.TDConvertUnit(&context, 1.0f, 4), 600.0f);
  EXPECT_FLOAT_EQ(t.TDConvertUnit(&context, 25.4f, 2), 600.0f);
  EXPECT_FLOAT_EQ(t.TDConvertUnit(&context, 2.54f, 3), 600.0f);
  EXPECT_FLOAT_EQ(t.TDConvertUnit(&context, 7.5f, 1), 7.5f);
  EXPECT_EQ(t.TDConvertUnit(&context, 1.0f, 5), 0.0f);
  EXPECT_EQ(t.TDConvertUnit(nullptr, 1.0f, 1), 0.0f);
}

// Asked without a buffer for the length, then with a buffer of that many
// characters plus the terminator; page 0 is the job's value, page n the value
// of the n-th page's own layer.
TEST(PluginTable, GetSettingInTwoCallsByJobAndPage) {
  TdApi t = filledTable();
  PMS::PrintMode printMode;
  ASSERT_TRUE(printMode.set(0, 1, R"({"drawframeborder": "off", "stamp": "Confidential"})"));
  ASSERT_TRUE(printMode.set(2, 1, R"({"drawframeborder": "on"})"));
  ASSERT_TRUE(printMode.set(2, 2, R"({"other": "x"})"));
  PluginContext context;
  context.printMode = &printMode;

  struct Case {
    const char16_t* name;
    int32_t page;
    const char16_t* value;  // null: not found
  } cases[] = {
      {u"stamp", 0, u"Confidential"},   {u"drawframeborder", 0, u"off"},  {u"drawframeborder", 1, u"on"},
      {u"drawframeborder", 2, nullptr}, {u"drawframeborder", 7, nullptr}, {u"missing", 0, nullptr},
  };
  for (const Case& c : cases) {
    uint64_t length = 12345;
    const int32_t found = t.TDGetSetting(&context, c.name, nullptr, &length, c.page);
    if (!c.value) {
      EXPECT_EQ(found, 0);
      EXPECT_EQ(length, 12345u);  // untouched
      continue;
    }
    ASSERT_EQ(found, 1);
    const std::u16string expected = c.value;
    EXPECT_EQ(length, expected.size());
    // The room as a count with the terminator, and the length given back
    // with a buffer one longer, as a plug-in asks.
    for (const uint64_t given : {length + 1, length}) {
      std::vector<WCHAR> buffer(length + 2, u'#');
      uint64_t capacity = given;
      ASSERT_EQ(t.TDGetSetting(&context, c.name, buffer.data(), &capacity, c.page), 1) << given;
      EXPECT_EQ(std::u16string(buffer.data()), expected);
      EXPECT_EQ(capacity, length);
      EXPECT_EQ(buffer[length + 1], u'#');  // nothing written beyond the terminator
    }
    // Less room than the value is refused, not overrun.
    if (length > 0) {
      std::vector<WCHAR> buffer(length + 2, u'#');
      uint64_t capacity = length - 1;
      EXPECT_EQ(t.TDGetSetting(&context, c.name, buffer.data(), &capacity, c.page), 0);
      EXPECT_EQ(buffer[0], u'#');
    }
  }
  uint64_t length = 0;
  EXPECT_EQ(t.TDGetSetting(nullptr, u"stamp", nullptr, &length, 0), 0);
  EXPECT_EQ(t.TDGetSetting(&context, nullptr, nullptr, &length, 0), 0);
  EXPECT_EQ(t.TDGetSetting(&context, u"stamp", nullptr, nullptr, 0), 0);
}

}  // namespace
