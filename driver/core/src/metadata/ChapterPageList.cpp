/*
 * Reads a list of chapter pages, each with a print mode and a tray, and answers which tray and
 * mode a page uses. Parsing also derives a second table that numbers the distinct tray and mode
 * pairs from 1, and findTrayAndMode returns those numbers. Page queries go through rowKeyOfPage,
 * index queries through the derived table.
 */
#include "ChapterPageList.h"

#include "CoreTextHelpers.h"

namespace {
constexpr char16_t kPage[] = u"pagenum";
constexpr char16_t kIndex[] = u"index";
constexpr char16_t kMode[] = u"chapterprintmode";
constexpr char16_t kTray[] = u"trayname";
constexpr char16_t kLeaveBlank[] = u"leaveblank";

bool printedSide(const std::u16string& mode) { return mode == u"oneside" || mode == u"bothsides"; }
}  // namespace

std::unique_ptr<ChapterPageList> ParseChapterPages(const std::u16string& text) {
  try {
    std::unique_ptr<ChapterPageList> list(new ChapterPageList());
    if (!list->parse(text)) return nullptr;
    return list;
  } catch (...) {
    return nullptr;
  }
}

bool ChapterPageList::parse(const std::u16string& text) {
  pages_ = std::make_shared<TableValue>(WideStringList{kPage, kMode, kTray});
  pages_->load(text);
  // A text without rows is a failure, so ParseChapterPages returns null instead of an empty list.
  if (pages_->rows().empty()) return false;
  index_ = std::make_shared<TableValue>(WideStringList{kIndex, kMode, kTray});
  for (const std::u16string& key : pages_->rowKeys())
    addIndexEntry(pages_->getCell(kTray, key), pages_->getCell(kMode, key));
  return true;
}

void ChapterPageList::addIndexEntry(const std::u16string& tray, const std::u16string& mode) {
  // Numbers follow the row count, so they run 1, 2, 3 without gaps, because rows are added or
  // overwritten but not removed.
  const std::u16string next = FormatInt(static_cast<int32_t>(index_->rows().size() + 1));
  if (printedSide(mode)) {
    // Each tray has at most one row per printed mode, however many pages share the pair.
    if (!findIndexKey(tray, mode).empty()) return;
    const std::u16string blank = findIndexKey(tray, kLeaveBlank);
    if (!blank.empty())
      index_->setRow(blank, {blank, mode, tray});
    else
      index_->addRow({next, mode, tray});
  } else if (mode == kLeaveBlank) {
    for (const auto& row : index_->rows())
      if (row.cells[2] == tray && (row.cells[1] == kLeaveBlank || printedSide(row.cells[1]))) return;
    index_->addRow({next, kLeaveBlank, tray});
  }
}

std::u16string ChapterPageList::findIndexKey(const std::u16string& tray, const std::u16string& mode) {
  if (!index_) return std::u16string();
  for (const auto& row : index_->rows())
    if (row.cells[2] == tray && row.cells[1] == mode) return row.key;
  return std::u16string();
}

uint8_t ChapterPageList::findTrayAndMode(const std::u16string& tray, const std::u16string& mode) {
  if (!index_) return 0;
  for (const auto& row : index_->rows()) {
    if (row.cells[2] != tray) continue;
    // A blank page is satisfied by the tray's first printed row, matching the way addIndexEntry
    // folds blank rows into printed ones. 0 means not found, which is free because numbering
    // starts at 1.
    if (row.cells[1] == mode || (mode == kLeaveBlank && printedSide(row.cells[1])))
      return static_cast<uint8_t>(StringToRoundedInt(row.key));
  }
  return 0;
}

// The row of the page: the one keyed by the page's decimal text, else the
// first range row ("1-3", as the chapter page list on screen splits what is
// entered) that holds the page. A page written otherwise ("05") is not found.
std::u16string ChapterPageList::rowKeyOfPage(int32_t page) {
  if (!pages_) return std::u16string();
  const std::u16string key = FormatInt(page);
  if (pages_->findRow(key) != TableValue::kNoRow) return key;
  // This must precede the cast below, which would turn a negative page into a huge unsigned number
  // that an open-ended range could hold.
  if (page <= 0) return std::u16string();
  const uint32_t number = static_cast<uint32_t>(page);
  for (const TableValue::Row& row : pages_->rows()) {
    if (row.key.find(u'-') == std::u16string::npos) continue;
    // With a row keyed "1-3", page 2 has no row "2" of its own and is found here, since 1 <= 2 <=
    // 3.
    for (const NumberRange& range : NumberList::parse(row.key))
      if (range.first <= number && number <= range.last) return row.key;
  }
  return std::u16string();
}

bool ChapterPageList::getTrayName(int32_t page, std::u16string& out) {
  const std::u16string key = rowKeyOfPage(page);
  if (key.empty()) return false;
  // The return value only says that the page has a row; the text itself may be empty.
  out = pages_->getCell(kTray, key);
  return true;
}

bool ChapterPageList::getPrintMode(int32_t page, std::u16string& out) {
  const std::u16string key = rowKeyOfPage(page);
  if (key.empty()) return false;
  out = pages_->getCell(kMode, key);
  return true;
}
