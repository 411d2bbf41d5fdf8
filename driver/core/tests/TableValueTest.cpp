#include <gtest/gtest.h>

#include <map>

#include "ChapterPageList.h"
#include "TableValue.h"

namespace {

TEST(TableValue, AddSetAndGet) {
  TableValue table({u"key", u"a", u"b"});
  EXPECT_EQ(0, table.addRow({u"k1", u"1", u"2"}));
  EXPECT_EQ(1, table.addRow({u"k2", u"3", u"4"}));
  EXPECT_EQ(-1, table.addRow({u"k1", u"x", u"y"}));  // existing key
  EXPECT_EQ(-1, table.addRow({u"", u"x", u"y"}));    // empty key
  EXPECT_EQ(-1, table.addRow({u"k3", u"x"}));        // one cell too few
  EXPECT_EQ(2u, table.rows().size());

  EXPECT_EQ(-1, table.setRow(u"k1", {u"k2", u"5", u"6"}));  // another row's key
  EXPECT_EQ(-1, table.setRow(u"none", {u"none", u"5", u"6"}));
  EXPECT_EQ(0, table.setRow(u"k1", {u"new", u"5", u"6"}));
  EXPECT_EQ(u"5", table.getCell(u"a", u"k1"));  // still found under its key
  EXPECT_EQ(u"", table.getCell(u"a", u"new"));
  EXPECT_EQ(u"", table.getCell(u"nocolumn", u"k1"));
  EXPECT_EQ(0xFFFF, table.findRow(u"new"));
}

TEST(TableValue, RangeColumnsRefuseOverlaps) {
  TableValue table({u"pagenum", u"mode"});
  table.addRangeColumn(u"pagenum");
  EXPECT_EQ(0, table.addRow({u"1-3", u"x"}));
  EXPECT_EQ(1, table.addRow({u"4", u"x"}));
  EXPECT_EQ(-1, table.addRow({u"3,7", u"x"}));
  EXPECT_EQ(2u, table.rows().size());
  EXPECT_EQ(-1, table.setRow(u"4", {u" 2 - 2", u"y"}));
  EXPECT_EQ(u"x", table.getCell(u"mode", u"4"));  // undone

  // a run of equal values counts once: 5, 5 is fine, 5, 7, 5 is not
  TableValue runs({u"key", u"pages"});
  runs.addRangeColumn(u"pages");
  runs.load(u"a:5;b:5;");
  EXPECT_TRUE(runs.checkRows());
  runs.load(u"a:5;b:7;c:5");
  EXPECT_FALSE(runs.checkRows());
  EXPECT_EQ(3u, runs.rows().size());  // load itself does not check
  runs.load(u"a:5;b:7:extra");
  EXPECT_TRUE(runs.rows().empty());

  TableValue defined = TableValue::fromDefinition(u"x:y:;ignored");
  defined.load(u"1:2");
  EXPECT_EQ(u"2", defined.getCell(u"y", u"1"));
}

TEST(TableValue, NthKey) {
  std::map<std::u16string, int> map{{u"b", 1}, {u"a", 2}};
  std::u16string key;
  EXPECT_TRUE(GetNthKey(map, 0, key));
  EXPECT_EQ(u"a", key);
  EXPECT_TRUE(GetNthKey(map, 1, key));
  EXPECT_EQ(u"b", key);
  EXPECT_FALSE(GetNthKey(map, 2, key));
  EXPECT_FALSE(GetNthKey(std::map<std::u16string, int>(), 0, key));
}

struct IndexRow {
  const char16_t* index;
  const char16_t* mode;
  const char16_t* tray;
};

void expectIndex(const ChapterPageList& list, std::vector<IndexRow> rows) {
  ASSERT_EQ(rows.size(), list.index()->rows().size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& cells = list.index()->rows()[i].cells;
    EXPECT_EQ(rows[i].index, cells[0]);
    EXPECT_EQ(rows[i].mode, cells[1]);
    EXPECT_EQ(rows[i].tray, cells[2]);
  }
}

TEST(ChapterPageList, IndexTable) {
  auto list = ParseChapterPages(u"1:oneside:tray1;4:bothsides:tray1;7:leaveblank:tray2");
  ASSERT_NE(nullptr, list);
  expectIndex(*list, {{u"1", u"oneside", u"tray1"},
                      {u"2", u"bothsides", u"tray1"},
                      {u"3", u"leaveblank", u"tray2"}});
  EXPECT_EQ(2, list->findTrayAndMode(u"tray1", u"bothsides"));
  EXPECT_EQ(0, list->findTrayAndMode(u"tray2", u"oneside"));

  list = ParseChapterPages(u"2:leaveblank:tray1;5:oneside:tray1");
  ASSERT_NE(nullptr, list);
  expectIndex(*list, {{u"1", u"oneside", u"tray1"}});
  EXPECT_EQ(1, list->findTrayAndMode(u"tray1", u"leaveblank"));
  EXPECT_EQ(u"", list->findIndexKey(u"tray1", u"leaveblank"));

  list = ParseChapterPages(u"2:oneside:tray1;5:leaveblank:tray1;9:leadchapterpage:tray3;11:odd:tray4");
  ASSERT_NE(nullptr, list);
  expectIndex(*list, {{u"1", u"oneside", u"tray1"}});
  std::u16string out;
  EXPECT_TRUE(list->getPrintMode(9, out));
  EXPECT_EQ(u"leadchapterpage", out);
  EXPECT_TRUE(list->getTrayName(11, out));
  EXPECT_EQ(u"tray4", out);
  EXPECT_FALSE(list->getTrayName(3, out));
}

TEST(ChapterPageList, RefusedTexts) {
  EXPECT_EQ(nullptr, ParseChapterPages(u""));
  EXPECT_EQ(nullptr, ParseChapterPages(u"3:oneside"));
  EXPECT_EQ(nullptr, ParseChapterPages(u"1:oneside:tray1;3:oneside"));
  auto list = ParseChapterPages(u"05:oneside:tray1");
  ASSERT_NE(nullptr, list);
  std::u16string out;
  EXPECT_FALSE(list->getTrayName(5, out));  // "05" is never found
}

}  // namespace

TEST(TableValue, ReplaceRemoveAndClearRows) {
  TableValue table({u"key", u"a"});
  ASSERT_EQ(table.addRow({u"x", u"1"}), 0);
  ASSERT_EQ(table.addRow({u"y", u"2"}), 1);
  ASSERT_EQ(table.addRow({u"z", u"3"}), 2);
  // A new key keeps the row's place; another row's key is refused.
  EXPECT_EQ(table.replaceRow(u"y", {u"w", u"5"}), 1);
  EXPECT_EQ(table.rowKeys(), (WideStringList{u"x", u"w", u"z"}));
  EXPECT_EQ(table.rowCells(u"w"), (WideStringList{u"w", u"5"}));
  EXPECT_EQ(table.replaceRow(u"w", {u"x", u"6"}), -1);
  EXPECT_EQ(table.replaceRow(u"w", {u"w", u"7"}), 1);
  EXPECT_EQ(table.replaceRow(u"none", {u"n", u"1"}), -1);
  EXPECT_TRUE(table.rowCells(u"none").empty());
  EXPECT_TRUE(table.removeRow(u"x"));
  EXPECT_FALSE(table.removeRow(u"x"));
  EXPECT_EQ(table.rowKeys(), (WideStringList{u"w", u"z"}));
  table.clearRows();
  EXPECT_TRUE(table.rowKeys().empty());
  EXPECT_EQ(table.addRow({u"x", u"1"}), 0);
}
