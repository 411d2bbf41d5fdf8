// One page of the printing-preferences or printer-properties sheet: a
// screen whose window is a property-sheet page made from a dialog template
// of the resource module. It validates before the user leaves it, commits
// when it is left, reports its apply to the sheet owner hook and, on a
// printer-properties sheet, disables itself for a user who may not write the
// printer's settings.
#pragma once
#include <cstdint>
#include <memory>

#include "ScreenWindow.h"
#include "SheetOwnerHook.h"
#include "commctrl.h"

class PropertyPage : public ScreenWindow, public PropertyPageIF {
 public:
  PropertyPage(std::u16string name, const GuiContext& context, HMODULE resourceModule,
               const std::shared_ptr<SheetOwnerHook>& hook);
  ~PropertyPage() override;

  bool isThemed() override { return true; }
  bool build(HWND window) override;
  void teardown() override;
  std::u16string getClassName() override { return u"PropertyPage"; }
  bool onOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool pressOk() override;
  void pressCancel() override;

  // The page handle, made once; null when the page cannot be made.
  virtual HPROPSHEETPAGE createPage(HANDLE activationContext);
  virtual void onSetActive();
  virtual bool onKillActive();
  virtual void onApply();

  // What the sheet owner hook asks of its pages.
  bool check(int32_t reason) override;
  void commit(int32_t reason) override;
  void applied() override { onApply(); }
  using ScreenWindow::commit;

  static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool registered() const { return hookPageId_ >= 0; }

 private:
  std::weak_ptr<SheetOwnerHook> hook_;
  HMODULE resourceModule_;
  HPROPSHEETPAGE pageHandle_ = nullptr;
  std::u16string title_;
  std::u16string templateName_;
  // The page's entry in the hook; -1 while it is not registered.
  int32_t hookPageId_ = -1;
};
