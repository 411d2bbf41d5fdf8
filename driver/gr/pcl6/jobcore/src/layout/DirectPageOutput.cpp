/*
 * Sends logical pages straight to a layout, which puts them into the cells of physical sheets and
 * drives the draw target. SetNupParam must come before the first page, as it creates the layout.
 * Each page then runs through StartLogicalPage, Draw and EndLogicalPage, and a new sheet is opened
 * when none is open or the page cannot go on the current one. The OutPage family runs the same
 * sequence for records replayed from a file.
 */
#include <algorithm>
#include <new>

#include "DrawCommand.h"
#include "DriverLog.h"
#include "LayoutError.h"
#include "PageOutput.h"

using layout::check;
using layout::fail;

namespace {

const char16_t kSameAsOriginal[] = u"sameasoriginalsize";

}  // namespace

DirectPageOutput::DirectPageOutput(LayoutSettingsRef settings) : settings_(std::move(settings)) {}

DirectPageOutput::~DirectPageOutput() { finish(); }

// Ends a sheet that still has empty cells, as no further page will complete it.
void DirectPageOutput::finish() {
  if (layout_ && layout_->hasSheet()) layout_->EndPhisicalPage();
}

bool DirectPageOutput::SetNupParam(const NupParam& param) {
  try {
    nup_ = param;
    // Mode 2 spreads one page over several sheets; other modes put one or more pages on a sheet. A
    // new layout knows no target, so the stored one is handed over again.
    if (param.mode == 2)
      layout_ = std::make_unique<CPosterLayout>(settings_);
    else
      layout_ = std::make_unique<CLayout>(settings_);
    layout_->SetNupParam(param);
    layout_->SetDrawCommand(target_);
    return layout_->Initialize();
  } catch (const std::bad_alloc&) {
    layout_.reset();
    return false;  // "Bad Allocation : CLayout."
  }
}

bool DirectPageOutput::SetDrawCommand(DrawCommand* target) {
  target_ = target;
  if (layout_) layout_->SetDrawCommand(target);
  return true;
}

bool DirectPageOutput::StartLogicalPage(const CLogicalPage& logical, const CLogicalPage& sheet) {
  if (current_) return false;
  try {
    check(layout_ != nullptr, "StartLogicalPage failed");
    current_ = std::make_unique<CLogicalPage>(logical);
    // The old sheet must end before the test below, which then opens a new one for this page.
    if (layout_->hasSheet() && layout_->IsNewSheetNeeded(logical)) layout_->EndPhisicalPage();
    if (!layout_->hasSheet()) {
      // The first sheet is kept as the reference for the resolution and orientation of later ones.
      if (!basePhysical_) basePhysical_ = std::make_unique<CLogicalPage>(sheet);
      BookBindingRecord binding;
      check(settings_ && settings_->bookBinding(binding), "getVariable failed");
      CLogicalPage s;
      // With a binding, each sheet takes the first sheet's format, whatever this page asks for.
      if (binding.kind != 0) {
        s = *basePhysical_;
      } else if (sheet.paperName == kSameAsOriginal) {
        s = logical;
        s.changeResolution(basePhysical_->unitCode, basePhysical_->xResolution, basePhysical_->yResolution);
      } else {
        s = sheet;
      }
      // A copy is adjusted, so the grid as set is still there for the next sheet.
      NupParam nup = nup_;
      if (nup.cells() > 1 && s.orientation != basePhysical_->orientation) s.turn();
      // An uneven grid needs the sheet turned for its cells to keep the page's shape: 1 row by 2
      // columns on a portrait sheet becomes a landscape sheet with two portrait halves. If the
      // turned sheet has orientation 1, the grid is transposed too, giving 2 rows by 1 column.
      if (nup.rows != nup.columns) {
        s.turn();
        if (s.orientation == 1) std::swap(nup.rows, nup.columns);
      }
      layout_->SetNupParam(nup);
      check(layout_->SetPhisicalPage(s), "SetPhisicalPage failed");
      if (log_) log_->countPaper(s.paperName);
    }
    check(layout_->SetLogicalPage(*current_), "SetLogicalPage failed");
    if (log_) log_->countEvent();
    return true;
  } catch (const std::exception&) {
    // Left set, current_ would make the next StartLogicalPage refuse its page.
    current_.reset();
    return false;
  }
}

bool DirectPageOutput::EndLogicalPage() {
  bool ok = current_ && layout_ && layout_->EndLogicalPage(*current_);
  current_.reset();
  return ok;  // "EndLogicalPage failed"
}

bool DirectPageOutput::DrawText(const records::TextRun& run) { return layout_ && layout_->DrawText(run); }
bool DirectPageOutput::DrawImageRows(const records::ImageRows& rows) { return layout_ && layout_->DrawImageRows(rows); }

bool DirectPageOutput::Draw(const uint8_t* records, uint32_t size) {
  return layout_ && layout_->Draw(records, size);  // "Draw failed"
}

// The qualified call draws through this class even when a derived class's Draw stores records
// instead.
bool DirectPageOutput::drawFromFile(PageStoreFile& file, uint64_t offset, uint64_t size) {
  return file.play(offset, size, [this](const uint8_t* bytes, uint32_t n) { return DirectPageOutput::Draw(bytes, n); });
}

bool DirectPageOutput::OutPage(PageStoreFile& file, uint64_t offset, uint64_t size, const CLogicalPage& logical,
                               const CLogicalPage& sheet) {
  if (!DirectPageOutput::StartLogicalPage(logical, sheet)) return false;  // "StartLogicalPage failed"
  bool drawn = false;
  try {
    drawn = drawFromFile(file, offset, size);  // "Draw failed"
  } catch (const std::bad_alloc&) {
    drawn = false;  // "UTL_malloc failed"
  }
  // The page is ended even if drawing failed, which clears current_ for the next page.
  bool ended = DirectPageOutput::EndLogicalPage();
  return drawn && ended;
}

// A blank page passes through start and end like a drawn one, so it takes up a cell and keeps the
// following pages in place.
bool DirectPageOutput::OutBlankPage(const CLogicalPage& logical, const CLogicalPage& sheet) {
  CLogicalPage blank = logical;
  blank.blank = 1;
  if (!DirectPageOutput::StartLogicalPage(blank, sheet)) return false;
  return DirectPageOutput::EndLogicalPage();
}

bool DirectPageOutput::OutPageWithFont(PageStoreFile& file, uint64_t offset, uint64_t size, const CLogicalPage& logical,
                                       const CLogicalPage& sheet, PageStoreFile& fontFile, uint64_t fontSize) {
  if (!DirectPageOutput::StartLogicalPage(logical, sheet)) return false;
  bool drawn = false;
  try {
    // Fonts go first, since the page's text records may use them.
    drawn = drawFromFile(fontFile, 0, fontSize) && drawFromFile(file, offset, size);
  } catch (const std::bad_alloc&) {
    drawn = false;
  }
  bool ended = DirectPageOutput::EndLogicalPage();
  return drawn && ended;
}
