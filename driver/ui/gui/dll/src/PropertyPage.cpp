/*
 * Runs a screen as one page of a Windows property sheet. createPage hands the system a page record
 * whose lParam carries this object; dialogProc picks it up in WM_INITDIALOG, stores it in the
 * window's user data and sends messages on to ScreenWindow::handleMessage. Sheet notifications
 * come back through onOtherMessage, where leaving a page validates and commits it. The hook shared
 * by the pages is held weakly and is told when the sheet attaches, applies and is destroyed.
 */
#include "PropertyPage.h"

#include <new>
#include <stdexcept>

#include "ControlIdPool.h"
#include "DriverInfo.h"
#include "FeatureAccess.h"
#include "MakeShared.h"
#include "Wordings.h"

namespace {

constexpr DWORD kPageFlags = PSP_USETITLE | PSP_HASHELP | PSP_USEFUSIONCONTEXT;  // 0x4028
constexpr UINT kPageRecordSize = 104;                                            // the whole v4 record
static_assert(sizeof(PROPSHEETPAGEW) == kPageRecordSize, "PROPSHEETPAGEW v4, 64-bit");

}  // namespace

PropertyPage::PropertyPage(std::u16string name, const GuiContext& context, HMODULE resourceModule,
                           const std::shared_ptr<SheetOwnerHook>& hook)
    : ScreenWindow(std::move(name), context, ScreenType::kPropertyPage, false),
      hook_(hook),
      resourceModule_(resourceModule) {}

PropertyPage::~PropertyPage() { hook_.reset(); }

HPROPSHEETPAGE PropertyPage::createPage(HANDLE activationContext) {
  try {
    // A page is created once; after a failure the handle is still null, so a later call tries
    // again.
    if (pageHandle_) return pageHandle_;
    title_ = wordingOf(metaData(), getName(), getName());
    std::shared_ptr<SheetOwnerHook> hook = hook_.lock();
    // The sheet kind also serves as the name of the dialog template in the resource module.
    templateName_ = hook ? hook->sheetKind() : u"documentproperties";
    PROPSHEETPAGEW page{};
    page.dwSize = kPageRecordSize;
    page.dwFlags = kPageFlags;
    page.hInstance = resourceModule_;
    page.pszTemplate = templateName_.c_str();
    page.pszTitle = title_.c_str();
    page.pfnDlgProc = &PropertyPage::dialogProc;
    // This is a raw pointer that the page window keeps using, so the object must live until the
    // window is destroyed.
    page.lParam = reinterpret_cast<LPARAM>(this);
    page.hActCtx = activationContext;
    pageHandle_ = CreatePropertySheetPageW(&page);
    // The handler below catches this, so the caller sees a null handle.
    if (!pageHandle_) throw std::runtime_error("CreatePropertuSheetPage() is failed.");
    return pageHandle_;
  } catch (...) {
    return nullptr;
  }
}

INT_PTR CALLBACK PropertyPage::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  try {
    if (message == WM_INITDIALOG) {
      const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      auto* page = record ? reinterpret_cast<PropertyPage*>(record->lParam) : nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page));
      // The first page to be initialised attaches the hook to the sheet; later pages find a sheet
      // window already set.
      if (page)
        if (auto hook = page->hook_.lock())
          if (!hook->sheetWindow()) hook->attach(window);
    }
    auto* page = reinterpret_cast<PropertyPage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before WM_INITDIALOG find no pointer and get the default handling.
    if (!page) return 0;
    if (message == WM_DESTROY)
      if (auto hook = page->hook_.lock()) hook->detach();
    page->handleMessage(window, message, wParam, lParam, result);
  } catch (...) {
  }
  return result;
}

bool PropertyPage::build(HWND window) {
  try {
    // This has to precede ScreenWindow::build, which attaches the page's access to the data model
    // and hands it to the child screens.
    if (!pageFeatureAccess() && sessionFeatureAccess())
      setPageFeatureAccess(makeShared(new FeatureAccess(sessionFeatureAccess()->getMetaDataAdapter())));
    // Without a pool ScreenWindow::build would return true and build nothing.
    if (!controlIdPool()) setControlIdPool(makeShared(new ControlIdPool(1000, 0x7FFF, -1)));
    if (!ScreenWindow::build(window)) return false;
    if (auto hook = hook_.lock())
      if (hookPageId_ < 0) hookPageId_ = hook->registerPage(std::static_pointer_cast<PropertyPage>(shared_from_this()));
    return true;
  } catch (...) {
    teardown();
    return false;
  }
}

// A page leaves the hook's count once, and only when it was registered.
void PropertyPage::teardown() {
  try {
    if (hookPageId_ >= 0)
      if (auto hook = hook_.lock()) hook->unregisterPage(hookPageId_);
    hookPageId_ = -1;
  } catch (...) {
  }
  ScreenWindow::teardown();
}

bool PropertyPage::onOtherMessage(HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  if (message != WM_NOTIFY || !lParam) return false;
  try {
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
      case PSN_SETACTIVE:
        onSetActive();
        result = 0;
        return true;
      case PSN_KILLACTIVE:
        // The nonzero result becomes the dialog procedure's return value, which makes the sheet
        // read the answer that onKillActive left in DWLP_MSGRESULT.
        result = onKillActive() ? 0 : PSNRET_INVALID_NOCHANGEPAGE;
        (void)window;
        return true;
      case PSN_APPLY:
        onApply();
        result = 0;
        return true;
      case PSN_HELP:
        help();
        return true;
      default:
        return false;
    }
  } catch (...) {
    return false;
  }
}

bool PropertyPage::pressOk() {
  try {
    const bool valid = validate(true);
    // The parent of a page is the sheet, so this has the same effect as pressing its OK button.
    if (valid) SendMessageW(GetParent(getWindow()), WM_COMMAND, IDOK, 0);
    return valid;
  } catch (...) {
    return false;
  }
}

void PropertyPage::pressCancel() {
  try {
    SendMessageW(GetParent(getWindow()), WM_COMMAND, IDCANCEL, 0);
  } catch (...) {
  }
}

void PropertyPage::onSetActive() {
  try {
    auto hook = hook_.lock();
    if (!hook || hook->sheetKind() != u"deviceproperties") return;
    // On a device properties sheet a user who may not write sees the page with its controls
    // disabled.
    if (driverInfo() && !driverInfo()->checkUiWritable()) disableAll();
  } catch (...) {
  }
}

bool PropertyPage::onKillActive() {
  try {
    if (!validate(true)) {
      // A dialog procedure cannot return a notification's answer directly; the sheet reads it from
      // this window value and stays on the page.
      SetWindowLongPtrW(getWindow(), DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
      return false;
    }
    SetWindowLongPtrW(getWindow(), DWLP_MSGRESULT, 0);
    // The strings are committed only after validation passed, so invalid text stays pending.
    ScreenWindow::commit(true);
    return true;
  } catch (...) {
    return false;
  }
}

void PropertyPage::onApply() {
  try {
    if (auto hook = hook_.lock()) hook->onPageApplied();
  } catch (...) {
  }
}

// This validates without a message box, unlike onKillActive and pressOk; the argument is not used.
bool PropertyPage::check(int32_t) { return validate(false); }

void PropertyPage::commit(int32_t) { ScreenWindow::commit(true); }
