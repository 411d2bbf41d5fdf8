/*
 * Subclasses the parent window of a set of property pages, so that OK, Cancel and close on the
 * sheet reach one owner object. attach() stores that object in the window's user data and swaps
 * the window procedure; sheetProc() finds it there, lets it react and passes the message on to the
 * earlier procedure. OK checks and commits the pages directly, while onPageApplied() waits for
 * pageCount_ calls before it reports. Exceptions are swallowed here, since they must not travel
 * through the system's window code.
 */
#include "SheetOwnerHook.h"

#include <stdexcept>

#include "DialogUnitScale.h"

SheetOwnerHook::SheetOwnerHook(MetaDataIF* metaData, std::shared_ptr<LocalStorage> localStorage,
                               std::u16string sheetKind, PropertyCompletion completion, void* completionContext)
    : metaData_(metaData),
      localStorage_(std::move(localStorage)),
      sheetKind_(std::move(sheetKind)),
      completion_(completion),
      completionContext_(completionContext) {}

// The sheet window can outlive its owner: hand it back its own procedure so
// no message reaches a hook that is gone.
SheetOwnerHook::~SheetOwnerHook() { detach(); }

void SheetOwnerHook::addPage(int32_t pageId, std::shared_ptr<PropertyPageIF> page) {
  pages_.emplace(pageId, std::move(page));
  ++pageCount_;
}

int32_t SheetOwnerHook::registerPage(std::shared_ptr<PropertyPageIF> page) {
  // Takes one past the highest id in use, so 0 and 4 give 5; gaps below are not filled.
  const int32_t pageId = pages_.empty() ? 0 : pages_.rbegin()->first + 1;
  addPage(pageId, std::move(page));
  return pageId;
}

void SheetOwnerHook::unregisterPage(int32_t pageId) {
  if (pages_.erase(pageId)) --pageCount_;
}

void SheetOwnerHook::attach(HWND pageWindow) {
  try {
    MeasureDialogUnits(pageWindow);
    HWND sheet = GetParent(pageWindow);
    // Non-zero user data means the sheet is already hooked, so the first page to arrive does the
    // work. A second hook would store sheetProc as its own predecessor and recurse without end.
    if (!sheet || GetWindowLongPtrW(sheet, GWLP_USERDATA) != 0) return;
    sheetWindow_ = sheet;
    previousProcedure_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(sheet, GWLP_WNDPROC));
    // The owner goes in before the procedure, because sheetProc cannot forward a message without
    // it.
    SetWindowLongPtrW(sheet, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SheetOwnerHook::sheetProc));
  } catch (...) {
  }
}

void SheetOwnerHook::detach() {
  try {
    // A destroyed window yields 0 here and is left alone.
    if (!sheetWindow_ || GetWindowLongPtrW(sheetWindow_, GWLP_USERDATA) != reinterpret_cast<LONG_PTR>(this)) return;
    SetWindowLongPtrW(sheetWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProcedure_));
    SetWindowLongPtrW(sheetWindow_, GWLP_USERDATA, 0);
    sheetWindow_ = nullptr;
    previousProcedure_ = nullptr;
  } catch (...) {
  }
}

bool SheetOwnerHook::checkAllPages() {
  for (auto& [id, page] : pages_)
    if (!page || !page->check(0)) return false;
  return true;
}

bool SheetOwnerHook::onOk() {
  try {
    if (applied_) return false;
    // Every page is checked before the first commit, so one refusal leaves all of them
    // uncommitted.
    if (!checkAllPages()) return false;
    for (auto& [id, page] : pages_) {
      page->commit(0);
      page->applied();
    }
    applied_ = 1;
    return true;
  } catch (...) {
    return false;
  }
}

void SheetOwnerHook::onCancel() {
  try {
    if (completion_) completion_(completionContext_, 0);
  } catch (...) {
  }
}

void SheetOwnerHook::onPageApplied() {
  ++appliedCount_;
  // With three pages the first two calls stop here; the third does the work and resets the count
  // for the next round.
  if (appliedCount_ != pageCount_) return;
  try {
    if (metaData_ && !applied_ && checkAllPages()) {
      if (completion_) completion_(completionContext_, 1);
      if (localStorage_) {
        const auto defaults = localStorage_->getDefaultsDocument();
        localStorage_->saveDocument(defaults.first, defaults.second, false);
        localStorage_->saveChangedDocuments();
      }
    }
  } catch (...) {
  }
  appliedCount_ = 0;
}

LRESULT CALLBACK SheetOwnerHook::sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    auto* owner = reinterpret_cast<SheetOwnerHook*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!owner) throw std::runtime_error("owner is NULL.");
    // A zero high word marks a button click or a menu choice.
    if (message == WM_COMMAND && HIWORD(wParam) == 0) {
      if (LOWORD(wParam) == IDOK)
        owner->okResult_ = owner->onOk();
      else if (LOWORD(wParam) == IDCANCEL)
        owner->onCancel();
    } else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
      owner->onCancel();
    }
    if (!owner->previousProcedure_) throw std::runtime_error("owner->m_procedure is NULL.");
    return CallWindowProcW(owner->previousProcedure_, window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}
