// The chapter page list of chapter printing, parsed from the setting
// "chapterpages_setting" ("3:oneside:tray2;10:leaveblank:tray3"): the page
// table (page, chapter print mode, tray) and the index table that numbers each
// tray and printed mode in use 1, 2, 3 in order of first appearance.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "TableValue.h"

class ChapterPageList {
 public:
  // The tray and mode of the row of the page: the row keyed by the page
  // number, else the first range row ("1-3") that holds it; false when none.
  bool getTrayName(int32_t page, std::u16string& out);
  bool getPrintMode(int32_t page, std::u16string& out);
  // The index of the first row for the tray whose mode is the mode (or, for
  // "leaveblank", a printed-side mode); 0 when none.
  uint8_t findTrayAndMode(const std::u16string& tray, const std::u16string& mode);
  // The key of the first index row of exactly that tray and mode; "" when none.
  std::u16string findIndexKey(const std::u16string& tray, const std::u16string& mode);

  const std::shared_ptr<TableValue>& pages() const { return pages_; }
  const std::shared_ptr<TableValue>& index() const { return index_; }

 private:
  friend std::unique_ptr<ChapterPageList> ParseChapterPages(const std::u16string& text);
  bool parse(const std::u16string& text);
  void addIndexEntry(const std::u16string& tray, const std::u16string& mode);
  std::u16string rowKeyOfPage(int32_t page);

  std::shared_ptr<TableValue> pages_;
  std::shared_ptr<TableValue> index_;
};

// Null when the text gives no row (empty, or a row without exactly three cells).
std::unique_ptr<ChapterPageList> ParseChapterPages(const std::u16string& text);
