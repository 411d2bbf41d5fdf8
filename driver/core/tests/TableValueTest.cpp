/*
 * Tests tables held as text, with ":" between cells and ";" after rows, and two things that work
 * with such text. TableValue finds rows by the key in the first column and can treat a column as
 * page ranges that must not overlap. ChapterPageList parses rows of page, mode and tray and
 * derives an index table of the mode and tray pairs in use. NumberList parses, formats, compares
 * and merges page ranges.
 */
#include <gtest/gtest.h>

#include <map>

#include "ChapterPageList.h"
#include "TableValue.h"

namespace {

TEST(TableValue, AddSetAndGet) {
  TableValue table({u"key", u"a", u"b"});
  // addRow answers the index of the new row, or -1 when it refuses; a refused row leaves the table
  // as it was.
  EXPECT_EQ(0, table.addRow({u"k1", u"1", u"2"}));
  EXPECT_EQ(1, table.addRow({u"k2", u"3", u"4"}));
  EXPECT_EQ(-1, table.addRow({u"k1", u"x", u"y"}));  // existing key
  EXPECT_EQ(-1, table.addRow({u"", u"x", u"y"}));    // empty key
  EXPECT_EQ(-1, table.addRow({u"k3", u"x"}));        // one cell too few
  EXPECT_EQ(2u, table.rows().size());

  EXPECT_EQ(-1, table.setRow(u"k1", {u"k2", u"5", u"6"}));  // another row's key
  EXPECT_EQ(-1, table.setRow(u"none", {u"none", u"5", u"6"}));
  // Without a true third argument the row takes the new cells but not a new key, so lookups go on
  // using "k1".
  EXPECT_EQ(0, table.setRow(u"k1", {u"new", u"5", u"6"}));
  EXPECT_EQ(u"5", table.getCell(u"a", u"k1"));  // still found under its key
  EXPECT_EQ(u"", table.getCell(u"a", u"new"));
  EXPECT_EQ(u"", table.getCell(u"nocolumn", u"k1"));
  // 0xFFFF is the answer for a key that is not there.
  EXPECT_EQ(0xFFFF, table.findRow(u"new"));
}

TEST(TableValue, RangeColumnsRefuseOverlaps) {
  TableValue table({u"pagenum", u"mode"});
  // From here on cells of this column are compared as sets of pages, not as text: "3,7" is a new
  // key, but page 3 already lies in "1-3".
  table.addRangeColumn(u"pagenum");
  EXPECT_EQ(0, table.addRow({u"1-3", u"x"}));
  EXPECT_EQ(1, table.addRow({u"4", u"x"}));
  EXPECT_EQ(-1, table.addRow({u"3,7", u"x"}));
  EXPECT_EQ(2u, table.rows().size());
  // The spaces are ignored, so this is page 2, which belongs to the row "1-3".
  EXPECT_EQ(-1, table.setRow(u"4", {u" 2 - 2", u"y"}));
  EXPECT_EQ(u"x", table.getCell(u"mode", u"4"));  // undone

  // a run of equal values counts once: 5, 5 is fine, 5, 7, 5 is not
  TableValue runs({u"key", u"pages"});
  runs.addRangeColumn(u"pages");
  runs.load(u"a:5;b:5;");
  EXPECT_TRUE(runs.checkRows());
  // The 7 separates the two 5s, so the second 5 starts a new run and clashes with the first.
  runs.load(u"a:5;b:7;c:5");
  EXPECT_FALSE(runs.checkRows());
  EXPECT_EQ(3u, runs.rows().size());  // load itself does not check
  // One row with three cells for two columns spoils the whole load: the good row "a:5" is dropped
  // too, and so are the rows from before.
  runs.load(u"a:5;b:7:extra");
  EXPECT_TRUE(runs.rows().empty());

  // The definition ends at the first ";", and the ":" before it adds no third column.
  TableValue defined = TableValue::fromDefinition(u"x:y:;ignored");
  defined.load(u"1:2");
  EXPECT_EQ(u"2", defined.getCell(u"y", u"1"));
}

TEST(TableValue, NthKey) {
  // Positions follow the sorted order of the map, so "a" is key 0 although "b" was listed first.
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
  // The size is asserted first because the loop indexes both lists by the expected rows.
  ASSERT_EQ(rows.size(), list.index()->rows().size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& cells = list.index()->rows()[i].cells;
    EXPECT_EQ(rows[i].index, cells[0]);
    EXPECT_EQ(rows[i].mode, cells[1]);
    EXPECT_EQ(rows[i].tray, cells[2]);
  }
}

TEST(ChapterPageList, IndexTable) {
  // Three different pairs of mode and tray give three index rows, numbered from 1 in order of
  // appearance. findTrayAndMode answers that number, or 0 for a pair without a match.
  auto list = ParseChapterPages(u"1:oneside:tray1;4:bothsides:tray1;7:leaveblank:tray2");
  ASSERT_NE(nullptr, list);
  expectIndex(*list, {{u"1", u"oneside", u"tray1"}, {u"2", u"bothsides", u"tray1"}, {u"3", u"leaveblank", u"tray2"}});
  EXPECT_EQ(2, list->findTrayAndMode(u"tray1", u"bothsides"));
  EXPECT_EQ(0, list->findTrayAndMode(u"tray2", u"oneside"));

  // A leaveblank entry gets no index row when another row already uses its tray, even if that row
  // comes later in the text. The number lookup then answers 1, the row of tray1, while the key
  // lookup for the exact pair stays empty. In the first text tray2 had no other row, so leaveblank
  // got its own.
  list = ParseChapterPages(u"2:leaveblank:tray1;5:oneside:tray1");
  ASSERT_NE(nullptr, list);
  expectIndex(*list, {{u"1", u"oneside", u"tray1"}});
  EXPECT_EQ(1, list->findTrayAndMode(u"tray1", u"leaveblank"));
  EXPECT_EQ(u"", list->findIndexKey(u"tray1", u"leaveblank"));

  // leadchapterpage and the unknown mode "odd" get no index row either, but the lookups by page
  // still find both.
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

// The list on screen keeps a range of pages as one row: each of its pages
// starts a chapter; a page's own row comes first.
TEST(ChapterPageList, PagesOfARangeRow) {
  // Page 2 is in the range "1-3" and also has its own row, so it must give tray1 although the
  // range stands first.
  auto list = ParseChapterPages(u"1-3:bothsides:tray2;2:oneside:tray1;5:leaveblank:tray3;7-7:oneside:tray4");
  ASSERT_NE(nullptr, list);
  const struct {
    int32_t page;
    const char16_t* tray;  // null: no row
    const char16_t* mode;
  } cases[] = {{1, u"tray2", u"bothsides"},  {3, u"tray2", u"bothsides"}, {2, u"tray1", u"oneside"},
               {5, u"tray3", u"leaveblank"}, {7, u"tray4", u"oneside"},   {4, nullptr, nullptr},
               {0, nullptr, nullptr},        {-1, nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    std::u16string tray, mode;
    EXPECT_EQ(c.tray != nullptr, list->getTrayName(c.page, tray));
    EXPECT_EQ(c.mode != nullptr, list->getPrintMode(c.page, mode));
    // A null pointer cannot be compared with a string, so the texts are checked just for pages
    // that have a row.
    if (c.tray) {
      EXPECT_EQ(c.tray, tray);
    }
    if (c.mode) {
      EXPECT_EQ(c.mode, mode);
    }
  }
  EXPECT_EQ(1, list->findTrayAndMode(u"tray2", u"bothsides"));
}

TEST(ChapterPageList, RefusedTexts) {
  EXPECT_EQ(nullptr, ParseChapterPages(u""));
  EXPECT_EQ(nullptr, ParseChapterPages(u"3:oneside"));
  // One row without a tray refuses the whole text, including the complete row before it.
  EXPECT_EQ(nullptr, ParseChapterPages(u"1:oneside:tray1;3:oneside"));
  auto list = ParseChapterPages(u"05:oneside:tray1");
  ASSERT_NE(nullptr, list);
  std::u16string out;
  EXPECT_FALSE(list->getTrayName(5, out));  // "05" is never found
}

}  // namespace

TEST(TableValue, NewKeysDeleteAndClearRows) {
  // The numbers are the most rows the table takes, 5, and the fewest that deleteRow leaves, 1.
  TableValue table({u"key", u"a"}, 5, 1);
  ASSERT_EQ(table.addRow({u"x", u"1"}), 0);
  ASSERT_EQ(table.addRow({u"y", u"2"}), 1);
  ASSERT_EQ(table.addRow({u"z", u"3"}), 2);
  // A new key keeps the row's place; another row's key is refused.
  EXPECT_EQ(table.setRow(u"y", {u"w", u"5"}, true), 1);
  EXPECT_EQ(table.rowKeys(), (WideStringList{u"x", u"w", u"z"}));
  EXPECT_EQ(table.cellsOfRow(u"w"), (WideStringList{u"w", u"5"}));
  EXPECT_EQ(table.setRow(u"w", {u"x", u"6"}, true), -1);
  // Keeping the row's own key is no clash, even when a new key is allowed.
  EXPECT_EQ(table.setRow(u"w", {u"w", u"7"}, true), 1);
  EXPECT_EQ(table.setRow(u"none", {u"n", u"1"}, true), -1);
  EXPECT_TRUE(table.cellsOfRow(u"none").empty());
  EXPECT_TRUE(table.deleteRow(u"x"));
  EXPECT_FALSE(table.deleteRow(u"x"));
  EXPECT_TRUE(table.deleteRow(u"w"));
  EXPECT_FALSE(table.deleteRow(u"z"));  // the minimum of one row
  EXPECT_EQ(table.toText(), u"z:3;");
  // clearRows does not keep the minimum that stopped deleteRow just above.
  table.clearRows();
  EXPECT_TRUE(table.rowKeys().empty());
  EXPECT_EQ(table.addRow({u"x", u"1"}), 0);

  // With a maximum of 0 even the first row is refused.
  TableValue none({u"key"}, 0);
  EXPECT_EQ(none.addRow({u"x"}), -1);
}

TEST(TableValue, LoadAndWriteValueText) {
  struct Case {
    const char16_t* text;
    const char16_t* written;  // after load; "" for an empty table
  };
  const Case cases[] = {
      {u"", u""},          {u"a:b", u"a:b;"}, {u"a:b;c:d;", u"a:b;c:d;"},
      {u"a:b;;c:d;", u""},                                                 // an empty piece is one empty cell
      {u"a:b:c;", u""},    {u"a:;", u"a:;"},  {u"a:1;a:2;", u"a:1;a:2;"},  // duplicate keys are kept as stored
  };
  for (const Case& c : cases) {
    TableValue table({u"page", u"tray"});
    table.load(c.text);
    // toText ends each row with ";", so "a:b" comes back as "a:b;".
    EXPECT_EQ(table.toText(), c.written) << WideToUtf8(c.text);
  }
  TableValue table({u"page", u"tray"});
  table.load(u"a:1;a:2;");
  // load lets a key appear twice; a lookup then finds the first of the two rows.
  EXPECT_EQ(table.cellsOfRow(u"a"), (WideStringList{u"a", u"1"}));
  EXPECT_EQ(table.rowCells().size(), 2u);
  // One trailing ":" adds no column, but an empty name between two others is kept.
  EXPECT_EQ(TableValue::columnsOfDefinition(u"page:tray:;x:y"), (WideStringList{u"page", u"tray"}));
  EXPECT_EQ(TableValue::columnsOfDefinition(u"a::b"), (WideStringList{u"a", u"", u"b"}));
}

TEST(TableValue, ClashingRanges) {
  TableValue table({u"page", u"tray"});
  table.addRangeColumn(u"page");
  EXPECT_EQ(table.addRow({u"1-3", u"t"}), 0);
  EXPECT_EQ(table.addRow({u"4-6", u"t"}), 1);
  EXPECT_EQ(table.addRow({u"6", u"t"}), -1);
  EXPECT_EQ(table.addRow({u"5-2", u"t"}), -1);  // counts as 2 to 5
  EXPECT_EQ(table.addRow({u"7-9", u"t"}), 2);
  // load accepts the repeated 1. columnValues then counts neighbours with the same value once: 1,
  // 1, 2, 1 becomes 1, 2, 1.
  table.load(u"1:a;1:b;2:c;1:d;");
  EXPECT_EQ(table.columnValues(u"page"), (WideStringList{u"1", u"2", u"1"}));
}

TEST(NumberList, ParseAndFormat) {
  struct Case {
    const char16_t* text;
    const char16_t* formatted;
  };
  // A piece that is no number or simple range is dropped by itself, and so is one that contains 0
  // or does not fit in 32 bits. A later piece that overlaps an earlier one is dropped as well: "1,
  // 1-5" leaves 1. The rest is sorted, and a reversed range is turned round.
  const Case cases[] = {
      {u"", u""},
      {u",", u""},
      {u"abc", u""},
      {u" 7 ", u"7"},
      {u"1 - 3", u"1-3"},
      {u"3-1", u"1-3"},
      {u"5, 1", u"1, 5"},
      {u"1, 1-5", u"1"},
      {u"1-5, 3", u"1-5"},
      {u"0, 2", u"2"},
      {u"0-4", u""},
      {u"4-0", u""},
      {u"1-3-5", u""},
      {u"-3", u""},
      {u"1,,2", u"1, 2"},
      {u"007", u"7"},
      {u"+3", u""},
      {u"4294967296, 4", u"4"},
      {u"4294967295", u"4294967295"},
      {u"1-3, 4-5", u"1-3, 4-5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberList::format(NumberList::parse(c.text)), c.formatted) << WideToUtf8(c.text);
}

TEST(NumberList, OverlapsAndMerge) {
  const auto list = [](const char16_t* text) { return NumberList::parse(text); };
  EXPECT_TRUE(NumberList::overlaps(list(u"1-3"), list(u"3")));
  EXPECT_TRUE(NumberList::overlaps(list(u"2, 8"), list(u"1-10")));
  EXPECT_FALSE(NumberList::overlaps(list(u"1-3"), list(u"4-6")));
  // An empty list overlaps nothing.
  EXPECT_FALSE(NumberList::overlaps(list(u""), list(u"1-6")));

  struct Case {
    const char16_t* a;
    const char16_t* b;
    const char16_t* merged;
  };
  // The order of the arguments matters. An added range extends one that ends right before it, so
  // 1-4 with 5-6 becomes 1-6; but 5-6 with 1-4 stays as two, because the added range is not joined
  // to one that starts after it.
  const Case cases[] = {
      {u"5-6", u"1-4", u"1-4, 5-6"},
      {u"1-4", u"5-6", u"1-6"},
      {u"1, 9", u"2-3, 5", u"1-3, 5, 9"},
      {u"", u"2", u"2"},
  };
  for (const Case& c : cases) {
    NumberList::Ranges a = list(c.a);
    NumberList::merge(a, list(c.b));
    EXPECT_EQ(NumberList::format(a), c.merged) << WideToUtf8(c.a) << " + " << WideToUtf8(c.b);
  }
}
