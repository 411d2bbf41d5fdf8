/*
 * Drives the owner hook with plain windows in place of a real property sheet, so that each message
 * can be sent by hand. The fixture makes a sheet window with two child windows, registers two
 * pages and attaches the hook through the first child. Messages go to the sheet, pass the hook and
 * may reach the sheet's own procedure. Two globals record what the completion callback was told
 * and what that procedure saw; SetUp clears both.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SheetOwnerHook.h"

namespace {

std::vector<int> g_results;
void completion(void*, int32_t result) { g_results.push_back(result); }

std::vector<UINT> g_sheetSaw;
LRESULT CALLBACK sheetFrame(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND || m == WM_SYSCOMMAND) g_sheetSaw.push_back(m);
  // Swallows system commands after recording them: the default handling of SC_CLOSE would close
  // the sheet in the middle of a test.
  if (m == WM_SYSCOMMAND) return 0;
  return DefWindowProcW(h, m, w, l);
}

class Page : public PropertyPageIF {
 public:
  SheetOwnerHook* hook = nullptr;
  bool ok = true;
  int commits = 0;
  bool check(int32_t) override { return ok; }
  void commit(int32_t) override { ++commits; }
  void applied() override { hook->onPageApplied(); }
};

class SheetHook : public ::testing::Test {
 protected:
  void SetUp() override {
    g_results.clear();
    g_sheetSaw.clear();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = sheetFrame;
    wc.lpszClassName = u"SheetFrame";
    RegisterClassExW(&wc);
    sheet = CreateWindowExW(0, u"SheetFrame", u"Sheet", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 2; ++i) {
      pages[i] = std::make_shared<Page>();
      // For a child window the menu argument is its identifier, here 1 and 2.
      windows[i] = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, sheet,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(i + 1)), nullptr, nullptr);
    }
    // Any non-null pointer stands for the session's metadata.
    hook = std::make_unique<SheetOwnerHook>(reinterpret_cast<MetaDataIF*>(this), nullptr, u"documentproperties",
                                            completion, nullptr);
    for (int i = 0; i < 2; ++i) {
      pages[i]->hook = hook.get();
      hook->addPage(i, pages[i]);
    }
    hook->attach(windows[0]);
  }
  // The hook is a fixture member and is destroyed after TearDown, so it still exists while the
  // sheet it has hooked is being destroyed.
  void TearDown() override { DestroyWindow(sheet); }
  HWND sheet = nullptr;
  HWND windows[2] = {};
  std::shared_ptr<Page> pages[2];
  std::unique_ptr<SheetOwnerHook> hook;
};

TEST_F(SheetHook, OkCommitsEachPageOnceAndReportsCompletionOnce) {
  EXPECT_EQ(sheet, hook->sheetWindow());
  SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  EXPECT_TRUE(hook->okResult());
  EXPECT_EQ(1, pages[0]->commits);
  EXPECT_EQ(1, pages[1]->commits);
  // Two pages commit but one result is reported.
  EXPECT_EQ(std::vector<int>{1}, g_results);
  EXPECT_EQ(std::vector<UINT>{WM_COMMAND}, g_sheetSaw);  // the sheet still sees OK
  // The sheet's own PSN_APPLY afterwards reports nothing more.
  pages[0]->applied();
  pages[1]->applied();
  EXPECT_EQ(std::vector<int>{1}, g_results);
  // A second OK does nothing.
  SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  EXPECT_FALSE(hook->okResult());
  EXPECT_EQ(1, pages[0]->commits);
}

TEST_F(SheetHook, RefusingPageStopsOkAndCancelOrCloseReportZero) {
  pages[1]->ok = false;
  SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  EXPECT_FALSE(hook->okResult());
  // The first page agreed, yet it is not committed: one refusal stops the whole OK, so no settings
  // are half applied.
  EXPECT_EQ(0, pages[0]->commits);
  EXPECT_TRUE(g_results.empty());
  EXPECT_EQ(std::vector<UINT>{WM_COMMAND}, g_sheetSaw);
  SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  // The system uses the low four bits of a WM_SYSCOMMAND code itself. The added 2 checks that the
  // hook masks them before it compares with SC_CLOSE.
  SendMessageW(sheet, WM_SYSCOMMAND, SC_CLOSE | 2, 0);
  EXPECT_EQ((std::vector<int>{0, 0}), g_results);
}

TEST_F(SheetHook, ApplyAloneReportsEachTimeAllPagesHaveApplied) {
  for (int round = 0; round < 2; ++round) {
    pages[0]->applied();
    pages[1]->applied();
  }
  // A report comes when both pages have applied, and the count then starts again: two rounds give
  // two reports.
  EXPECT_EQ((std::vector<int>{1, 1}), g_results);
}

TEST_F(SheetHook, DetachRestoresTheSheetAndASecondHookLeavesAnOwnedSheetAlone) {
  SheetOwnerHook other(nullptr, nullptr, u"deviceproperties", nullptr, nullptr);
  other.attach(windows[1]);
  // The hook keeps its mark in the sheet's user data, so a sheet with data there is left as it is.
  EXPECT_EQ(nullptr, other.sheetWindow());  // the sheet already carries user data
  hook->detach();
  EXPECT_EQ(0, GetWindowLongPtrW(sheet, GWLP_USERDATA));
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&sheetFrame), GetWindowLongPtrW(sheet, GWLP_WNDPROC));
  // With the original procedure back in place, Cancel no longer reaches the hook and reports
  // nothing.
  SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  EXPECT_TRUE(g_results.empty());
}

}  // namespace
