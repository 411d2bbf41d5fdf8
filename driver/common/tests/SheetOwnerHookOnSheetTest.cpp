// The owner hook on a real property sheet: OK, Cancel and the close box as a
// user presses them.
#include <gtest/gtest.h>

#include <vector>

#include "SheetOwnerHook.h"
#include "commctrl.h"
#include "tesnav/Windows.h"

namespace {

// The completion callback is a plain function, so its results are gathered in a global that each
// run clears first.
std::vector<int> g_results;
void completion(void*, int32_t result) { g_results.push_back(result); }

// Agrees to every check and counts two things apart: commits, made by the hook, and notifiedApply,
// raised by the page procedure when the sheet sends PSN_APPLY.
class Page : public PropertyPageIF {
 public:
  SheetOwnerHook* hook = nullptr;
  int commits = 0;
  int notifiedApply = 0;
  bool check(int32_t) override { return true; }
  void commit(int32_t) override { ++commits; }
  void applied() override { hook->onPageApplied(); }
};

struct PageContext {
  SheetOwnerHook* hook;
  Page* page;
};

// WM_INITDIALOG brings the PROPSHEETPAGEW, whose lParam is the PageContext. It is stored in
// DWLP_USER for later messages; those that arrive before it find null there, hence the check on
// context.
INT_PTR CALLBACK pageProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* context = reinterpret_cast<PageContext*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    context->hook->attach(window);
    return TRUE;
  }
  auto* context = reinterpret_cast<PageContext*>(GetWindowLongPtrW(window, DWLP_USER));
  if (message == WM_NOTIFY && context && reinterpret_cast<NMHDR*>(lParam)->code == PSN_APPLY) {
    ++context->page->notifiedApply;
    context->page->applied();
    // A dialog procedure hands back a notification's result through DWLP_MSGRESULT and returns
    // TRUE. PSNRET_NOERROR lets the sheet go on and close.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  return FALSE;
}

// DLGTEMPLATE, no items, 180 x 100 units, caption "Main".
const WORD kPageTemplate[] = {0x00C0, 0x40C0, 0,    0,    0,    0,    0,    180,  100,  0,
                              0,      u'M',   u'a', u'i', u'n', 0,    8,    u'M', u'S', u' ',
                              u'S',   u'h',   u'e', u'l', u'l', u' ', u'D', u'l', u'g', 0};

class HookOnSheet : public ::testing::TestWithParam<int> {};

// 0: OK, 1: Cancel, 2: the close box.
TEST_P(HookOnSheet, CompletionIsReportedOnceWithTheUsersChoice) {
  g_results.clear();
  SheetOwnerHook hook(reinterpret_cast<MetaDataIF*>(&g_results), nullptr, u"documentproperties", completion, nullptr);
  Page pages[2];
  PageContext contexts[2];
  HPROPSHEETPAGE handles[2];
  for (int i = 0; i < 2; ++i) {
    pages[i].hook = &hook;
    // The pages are local objects, so the shared pointer gets a deleter that does nothing.
    hook.addPage(i, std::shared_ptr<PropertyPageIF>(&pages[i], [](PropertyPageIF*) {}));
    contexts[i] = PageContext{&hook, &pages[i]};
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    // With this flag pResource points to a template in memory instead of naming a resource.
    psp.dwFlags = PSP_DLGINDIRECT;
    psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(kPageTemplate);
    psp.pfnDlgProc = pageProc;
    psp.lParam = reinterpret_cast<LPARAM>(&contexts[i]);
    handles[i] = CreatePropertySheetPageW(&psp);
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.pszCaption = u"Preferences";
  header.nPages = 2;
  header.phpage = handles;
  const int choice = GetParam();
  // Registered before PropertySheetW, because that call does not return until the sheet has
  // closed; the script presses the button meanwhile.
  tesnav::ui::onModal(u"Preferences", [&](HWND sheet) {
    EXPECT_EQ(sheet, hook.sheetWindow());
    // A sheet creates a page's dialog when the page is first shown. Selecting the second page
    // makes it exist, so it gets PSN_APPLY too.
    SendMessageW(sheet, PSM_SETCURSEL, 1, 0);  // both pages exist
    if (choice == 0) tesnav::ui::click(GetDlgItem(sheet, IDOK));
    if (choice == 1) tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
    if (choice == 2) tesnav::ui::closeBox(sheet);
  });
  const INT_PTR result = PropertySheetW(&header);
  tesnav::ui::clearModalScripts();
  EXPECT_EQ(choice == 0 ? 1 : 0, result);
  // A single element proves one report per sheet, although both pages call applied().
  EXPECT_EQ(std::vector<int>{choice == 0 ? 1 : 0}, g_results);
  for (const Page& p : pages) {
    EXPECT_EQ(choice == 0 ? 1 : 0, p.commits);
    EXPECT_EQ(choice == 0 ? 1 : 0, p.notifiedApply);  // the sheet's own PSN_APPLY adds nothing
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, HookOnSheet, ::testing::Values(0, 1, 2));

}  // namespace
