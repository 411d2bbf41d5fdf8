/*
 * Holds back a booklet's pages until their number is known, then replays them in imposition order.
 * Each page's drawing records go to a page file, while font records of all pages are pooled in a
 * font file; entries_ and sheets_ remember where each page lies and what sheet it asked for. The
 * flush asks the strategy for an order and sends each index through the base class, which does the
 * real layout.
 */
#include "DrawCommand.h"
#include "LayoutError.h"
#include "PageOutput.h"

using layout::check;

namespace {
const char16_t kSameAsOriginal[] = u"sameasoriginalsize";
}

BookletPageOutput::BookletPageOutput(LayoutSettingsRef settings, const std::string& imposition)
    : DirectPageOutput(std::move(settings)), strategy_(makeBookletOrder(imposition)) {}

// The flush comes first because it may leave a sheet partly filled, which finish then ends.
BookletPageOutput::~BookletPageOutput() {
  flush();
  finish();
}

bool BookletPageOutput::StartLogicalPage(const CLogicalPage& logical, const CLogicalPage& sheet) {
  if (currentEntry_) return false;
  try {
    check(openPageAndFontFiles(pageFile_, fontFile_), "InitializeFaceAttr failed");
    auto entry = std::make_unique<Entry>();
    entry->page = logical;
    // The page's records start at the current end of the file, and its size grows as Draw appends.
    entry->offset = pageFile_.size();
    entry->size = 0;
    auto current = std::make_unique<CLogicalPage>(sheet);
    // The first page fixes the base sheet for the whole booklet, so that later pages cannot change
    // it.
    if (!haveBase_) {
      CLogicalPage base = sheet;
      if (sheet.paperName == kSameAsOriginal) {
        base = logical;
        base.changeResolution(sheet.unitCode, sheet.xResolution, sheet.yResolution);
      }
      basePhysical_ = std::make_unique<CLogicalPage>(base);
      haveBase_ = true;
    }
    if (current->paperName == kSameAsOriginal) {
      CLogicalPage s = logical;
      s.changeResolution(sheet.unitCode, sheet.xResolution, sheet.yResolution);
      *current = s;
    }
    currentEntry_ = std::move(entry);
    currentSheet_ = std::move(current);
    return true;
  } catch (const std::exception&) {
    pageFile_.remove();
    fontFile_.remove();
    return false;
  }
}

bool BookletPageOutput::Draw(const uint8_t* records, uint32_t size) {
  if (!currentEntry_) return false;
  return storeSplitRecords(records, size, pageFile_, currentEntry_->size, fontFile_, fontBytes_);
}

bool BookletPageOutput::EndLogicalPage() {
  if (!currentEntry_) return false;
  entries_.push_back(std::move(*currentEntry_));
  // entries_ and sheets_ grow together, because flush uses one index for both.
  sheets_.push_back(*currentSheet_);
  currentEntry_.reset();
  currentSheet_.reset();
  if (strategy_ && strategy_->isFullSheet(int32_t(entries_.size()))) return flush();
  return true;
}

bool BookletPageOutput::flush() {
  bool ok = true;
  try {
    check(!entries_.empty(), "vecLogicalPages empty");
    check(strategy_ != nullptr, "OutPage failed");
    const int32_t cells = std::max(1, nup_.cells());
    // With two cells a block is 1 page and a sheet takes 4, two on each side.
    strategy_->blockSize = std::max(1, cells / 2);
    strategy_->sheetSize = 2 * cells;
    const int32_t n = int32_t(entries_.size());
    strategy_->generate(n);
    for (int32_t index : strategy_->order) {
      // The order is padded to whole sheets: with 5 pages, indexes 5 to 7 come out as blank pages.
      if (index < 0 || index >= n) {
        check(OutBlankPage(entries_.front().page, sheets_.front()), "OutBlankPage failed");
      } else if (fontBytes_ > 0) {
        const Entry& e = entries_[size_t(index)];
        check(OutPageWithFont(pageFile_, e.offset, e.size, e.page, sheets_[size_t(index)], fontFile_, fontBytes_),
              "OutPage failed");
        // The pooled fonts are played once, ahead of the first real page, and serve the pages
        // after it.
        fontBytes_ = 0;
      } else {
        const Entry& e = entries_[size_t(index)];
        check(OutPage(pageFile_, e.offset, e.size, e.page, sheets_[size_t(index)]), "OutPage failed");
      }
    }
  } catch (const std::exception&) {
    ok = false;
  }
  // Everything stored is dropped on success and on failure alike, so the next page starts a new
  // booklet.
  if (strategy_) strategy_->order.clear();
  entries_.clear();
  sheets_.clear();
  fontBytes_ = 0;
  pageFile_.remove();
  fontFile_.remove();
  return ok;
}
