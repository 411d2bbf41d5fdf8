#include "LayoutError.h"
#include "PageOutput.h"

using layout::check;

RepeatPageOutput::RepeatPageOutput(LayoutSettingsRef settings, int32_t repeatCount)
    : DirectPageOutput(std::move(settings)), repeatCount_(repeatCount) {}

RepeatPageOutput::~RepeatPageOutput() { file_.remove(); }

int32_t RepeatPageOutput::repeats() const {
  // A poster prints each page once per tile of its grid. A tile count the grid
  // table does not know gives a 1 by 1 grid: the page is printed once, not
  // once per asked tile on top of one another.
  if (nup_.mode == 2 && nup_.cells() > 0) return nup_.cells();
  return std::max(0, repeatCount_);
}

bool RepeatPageOutput::StartLogicalPage(const CLogicalPage& logical, const CLogicalPage& sheet) {
  if (logical_) return false;
  try {
    logical_ = std::make_unique<CLogicalPage>(logical);
    sheet_ = std::make_unique<CLogicalPage>(sheet);
    if (!file_.create()) {
      logical_.reset();
      sheet_.reset();
      return false;  // "UTL_CreateFile failed"
    }
    return true;
  } catch (const std::exception&) {
    logical_.reset();
    sheet_.reset();
    return false;
  }
}

bool RepeatPageOutput::Draw(const uint8_t* records, uint32_t size) {
  if (!logical_) return false;
  return file_.append(records, size);  // "UTL_WriteFile failed"
}

bool RepeatPageOutput::EndLogicalPage() {
  if (!logical_) return false;
  bool ok = true;
  try {
    const int32_t count = repeats();
    for (int32_t i = 0; i < count; ++i) check(OutPage(file_, 0, file_.size(), *logical_, *sheet_), "OutPage failed");
  } catch (const std::exception&) {
    ok = false;  // "Flush failed"
  }
  file_.remove();
  logical_.reset();
  sheet_.reset();
  return ok;
}
