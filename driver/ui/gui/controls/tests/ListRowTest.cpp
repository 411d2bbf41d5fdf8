// The rows a list view keeps: each key's first row, through appends and
// removals at the end and in the middle.
#include <gtest/gtest.h>

#include "ListRow.h"

namespace {

std::vector<std::u16string> cellsOf(RowStore& rows, const std::u16string& key) { return rows.cellsOf(key); }

TEST(RowStore, EachKeyFindsItsFirstRow) {
  RowStore rows;
  rows.append({u"a", {u"1"}});
  rows.append({u"b", {u"2"}});
  rows.append({u"a", {u"3"}});  // a second row of a key
  rows.append({u"c", {u"4"}});
  EXPECT_EQ(cellsOf(rows, u"a"), std::vector<std::u16string>{u"1"});
  EXPECT_EQ(rows.find(u"x"), nullptr);

  rows.eraseLast();  // c
  EXPECT_EQ(rows.find(u"c"), nullptr);
  rows.eraseLast();  // the second a: the first stays
  EXPECT_EQ(cellsOf(rows, u"a"), std::vector<std::u16string>{u"1"});

  rows.append({u"d", {u"5"}});
  rows.erase(u"a");  // the rows after it move up
  EXPECT_EQ(rows.find(u"a"), nullptr);
  EXPECT_EQ(cellsOf(rows, u"b"), std::vector<std::u16string>{u"2"});
  EXPECT_EQ(cellsOf(rows, u"d"), std::vector<std::u16string>{u"5"});
  rows.find(u"d")->cells = {u"6"};
  EXPECT_EQ(cellsOf(rows, u"d"), std::vector<std::u16string>{u"6"});

  rows.clear();
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(rows.find(u"b"), nullptr);
}

}  // namespace
