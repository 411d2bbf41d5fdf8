// The drawing table as plug-ins see it: its entries and the objects its
// creating functions make.
#include <gtest/gtest.h>

#include <cstring>

#include "PluginContext.h"
#include "PluginHost.h"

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
  const void* entries[] = {reinterpret_cast<void*>(table.TDCreatePen),   reinterpret_cast<void*>(table.TDCreateBrush),
                           reinterpret_cast<void*>(table.TDCreateBezier), reinterpret_cast<void*>(table.TDCreatePolyline),
                           reinterpret_cast<void*>(table.TDCreateRoundRect), reinterpret_cast<void*>(table.TDCreateEllipse),
                           reinterpret_cast<void*>(table.TDStrokeAndFillPath), reinterpret_cast<void*>(table.TDCreateFont),
                           reinterpret_cast<void*>(table.TDTextOut),     reinterpret_cast<void*>(table.reserved120),
                           reinterpret_cast<void*>(table.TDGetSetting),  reinterpret_cast<void*>(table.TDConvertUnit)};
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
  TdObject made[] = {t.TDCreatePen(5, 2.0f, rgb, 10), t.TDCreateBrush(rgb, 11), t.TDCreatePolyline(points, 2),
                     t.TDCreateBezier(points, 2),     t.TDCreateRoundRect(0, 0, 5, 5, 1, 1),
                     t.TDCreateEllipse(0, 0, 5, 5),   t.TDCreateFont(u"DejaVu Sans", 12, 0, 1, 0)};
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

}  // namespace
