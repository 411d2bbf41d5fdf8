// The owner hook of a printing-preferences or printer-properties sheet: it
// subclasses the sheet's frame (the parent of the pages), sees OK, Cancel and
// the close box before the sheet does, counts the pages that have applied,
// reports completion to the printer interface module once, and saves the
// local-storage defaults document.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "LocalStorage.h"
#include "windows.h"

class MetaDataIF;

// What the hook asks of a page (the GUI's property page implements it).
class PropertyPageIF {
 public:
  virtual ~PropertyPageIF() = default;
  // Whether the page can apply (argument 0).
  virtual bool check(int32_t reason) = 0;
  // Hands the page's values on (argument 0).
  virtual void commit(int32_t reason) = 0;
  // The page's applied notification (its PSN_APPLY handling): it calls
  // SheetOwnerHook::onPageApplied while the hook lives.
  virtual void applied() = 0;
};

typedef void (*PropertyCompletion)(void* context, int32_t result);

class SheetOwnerHook {
 public:
  SheetOwnerHook(MetaDataIF* metaData, std::shared_ptr<LocalStorage> localStorage, std::u16string sheetKind,
                 PropertyCompletion completion, void* completionContext);
  virtual ~SheetOwnerHook();

  void addPage(int32_t pageId, std::shared_ptr<PropertyPageIF> page);
  // Registers the page under a new id (one above the highest in use) and counts it.
  int32_t registerPage(std::shared_ptr<PropertyPageIF> page);
  // Forgets a registered page and lowers the count once; nothing for an unknown id.
  void unregisterPage(int32_t pageId);
  void attach(HWND pageWindow);
  void detach();
  bool onOk();
  void onCancel();
  void onPageApplied();
  bool checkAllPages();

  bool okResult() const { return okResult_; }
  HWND sheetWindow() const { return sheetWindow_; }
  int32_t pageCount() const { return pageCount_; }
  const std::u16string& sheetKind() const { return sheetKind_; }

 private:
  static LRESULT CALLBACK sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  MetaDataIF* metaData_;
  std::shared_ptr<LocalStorage> localStorage_;
  int32_t pageCount_ = 0;
  int32_t appliedCount_ = 0;
  int32_t applied_ = 0;
  WNDPROC previousProcedure_ = nullptr;
  HWND sheetWindow_ = nullptr;
  std::map<int32_t, std::shared_ptr<PropertyPageIF>> pages_;
  std::u16string sheetKind_;
  PropertyCompletion completion_;
  void* completionContext_;
  bool okResult_ = false;
};
