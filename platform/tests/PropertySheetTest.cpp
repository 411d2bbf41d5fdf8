/*
 * Runs property sheets with simulated clicks and keys and compares what the pages were told with
 * an expected sequence. The three pages share one dialog procedure, which logs the notifications
 * it knows with the page's index and answers them from g_answers; the page callback fills a second
 * log. A modal test registers its steps with onModal before it calls PropertySheetW, which returns
 * once the sheet has closed, so the logs are compared after that call. The last test checks the
 * rectangle arithmetic of the tab control alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TemplateBuilder.h"
#include "commctrl.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"

namespace {

// Entries read "NAME:index", with a "+" when the notification's lParam is not zero: "APPLY:0+"
// comes from OK, "APPLY:0" from the Apply button.
std::vector<std::string> g_log;
// What each page answers: PSN_KILLACTIVE refusal, PSN_APPLY result, PSN_QUERYCANCEL.
struct PageAnswers {
  bool refuseLeave = false;
  LRESULT applyResult = PSNRET_NOERROR;
  bool refuseCancel = false;
};
// Indexed by the page's lParam and read at each notification, so a script can change an answer
// while the sheet is open.
PageAnswers g_answers[3];

// An empty result makes pageProc leave the notification unhandled and unlogged, so other codes do
// not disturb the expected sequences.
std::string code(UINT c) {
  switch (c) {
    case PSN_SETACTIVE:
      return "SETACTIVE";
    case PSN_KILLACTIVE:
      return "KILLACTIVE";
    case PSN_APPLY:
      return "APPLY";
    case PSN_RESET:
      return "RESET";
    case PSN_QUERYCANCEL:
      return "QUERYCANCEL";
    case PSN_HELP:
      return "HELP";
    default:
      return "";
  }
}

// Returning TRUE only says that the message was handled; the answer itself has to be put in
// DWLP_MSGRESULT, where the sheet looks for it.
INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    // Only WM_INITDIALOG brings the page's structure, so the index is kept in the window for the
    // messages that follow.
    SetWindowLongPtrW(page, DWLP_USER, psp->lParam);
    g_log.push_back("INIT:" + std::to_string(psp->lParam));
    return TRUE;
  }
  const int index = static_cast<int>(GetWindowLongPtrW(page, DWLP_USER));
  if (message == WM_COMMAND && LOWORD(wParam) == 100 && HIWORD(wParam) == BN_CLICKED) {
    PropSheet_Changed(GetParent(page), page);
    return TRUE;
  }
  if (message == PSM_QUERYSIBLINGS) {
    g_log.push_back("QUERY:" + std::to_string(index));
    // A query goes from page to page until one answers other than zero: page 0 lets it pass, and
    // page 1 ends it with 7.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, index == 1 ? 7 : 0);
    return TRUE;
  }
  if (message == WM_HELP) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    g_log.push_back("WM_HELP:" + std::to_string(index) + ":" + std::to_string(info->iCtrlId));
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
  const std::string c = code(n->hdr.code);
  if (c.empty()) return FALSE;
  g_log.push_back(c + ":" + std::to_string(index) + (n->lParam ? "+" : ""));
  // Zero accepts, which is the answer for the codes not singled out below, such as PSN_SETACTIVE.
  LRESULT answer = 0;
  if (n->hdr.code == PSN_KILLACTIVE) answer = g_answers[index].refuseLeave;
  if (n->hdr.code == PSN_APPLY) answer = g_answers[index].applyResult;
  if (n->hdr.code == PSN_QUERYCANCEL) answer = g_answers[index].refuseCancel;
  SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
  return TRUE;
}

std::vector<std::string> g_callbacks;
// The result counts when a page is about to be created: zero would refuse it, so 1 is returned
// throughout.
UINT CALLBACK pageCallback(HWND, UINT message, PROPSHEETPAGEW* psp) {
  g_callbacks.push_back(std::to_string(message) + ":" + std::to_string(psp->lParam));
  return 1;
}

// Builds three pages, whose lParam equals their position, and a header that refers to them. The
// templates are members because the pages are made from memory that must stay valid as long as a
// page can still be created.
class Sheet : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_callbacks.clear();
    for (auto& a : g_answers) a = PageAnswers{};
    const char16_t* titles[] = {u"General", u"Paper", u"Advanced"};
    for (int i = 0; i < 3; ++i) {
      templates.emplace_back(WS_POPUP | WS_CAPTION, 200, 120, titles[i]);
      templates.back()
          .item(u"Button", u"Changed", 100, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 80, 12)
          .item(u"Static", std::u16string(u"Page ") + titles[i], -1, SS_LEFT, 10, 30, 120, 10)
          .item(u"Edit", u"", 101, WS_BORDER | WS_TABSTOP, 10, 50, 100, 14);
    }
    // A second loop, since adding to the vector may move the builders; pointers are taken only
    // once all three are in place.
    for (int i = 0; i < 3; ++i) {
      PROPSHEETPAGEW psp{};
      psp.dwSize = sizeof psp;
      psp.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK;
      psp.pResource = templates[i].get();
      psp.pfnDlgProc = pageProc;
      psp.pfnCallback = pageCallback;
      psp.lParam = i;
      pages[i] = CreatePropertySheetPageW(&psp);
      ASSERT_NE(nullptr, pages[i]);
    }
    header.dwSize = sizeof header;
    header.dwFlags = PSH_NOCONTEXTHELP;
    header.pszCaption = u"Printing Preferences";
    header.nPages = 3;
    header.phpage = pages;
  }
  // A script whose sheet never opened would otherwise wait for the next sheet with the same
  // caption.
  void TearDown() override { tesnav::ui::clearModalScripts(); }

  std::vector<TemplateBuilder> templates;
  HPROPSHEETPAGE pages[3] = {};
  PROPSHEETHEADERW header{};
};

TEST_F(Sheet, OkAppliesEveryCreatedPageAfterKillActiveAndSavesASnapshot) {
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    ASSERT_NE(nullptr, tab);
    EXPECT_EQ(3, SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(static_cast<LRESULT>(0),
              SendMessageW(sheet, PSM_HWNDTOINDEX, (WPARAM)PropSheet_GetCurrentPageHwnd(sheet), 0));
    HWND apply = GetDlgItem(sheet, IDC_PS_APPLYNOW);
    EXPECT_FALSE(IsWindowEnabled(apply));
    // A click on the "Paper" tab.
    RECT r;
    SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_TRUE(tesnav::ui::click(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    HWND paper = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_EQ(1, SendMessageW(sheet, PSM_HWNDTOINDEX, (WPARAM)paper, 0));
    EXPECT_TRUE(IsWindowVisible(paper));
    // The page left behind is hidden, not destroyed, so its window can still be found by index.
    EXPECT_FALSE(IsWindowVisible(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, 0, 0))));
    EXPECT_EQ(nullptr, reinterpret_cast<HWND>(SendMessageW(sheet, PSM_INDEXTOHWND, 2, 0)));  // never shown
    // A user's change enables Apply.
    EXPECT_TRUE(tesnav::ui::click(GetDlgItem(paper, 100)));
    EXPECT_TRUE(IsWindowEnabled(apply));
    EXPECT_EQ(7, PropSheet_QuerySiblings(sheet, 0, 0));
    tesnav::ui::pumpUntilIdle();
    // The environment variable lets the picture be kept at a chosen place; otherwise it goes to
    // the test's temporary folder.
    EXPECT_TRUE(
        tesnav::ui::savePng(sheet, (std::getenv("TESNAV_SHEET_PNG") ? std::string(std::getenv("TESNAV_SHEET_PNG"))
                                                                    : tesnav::testing::tempFolder() + "/sheet.png")));
    EXPECT_TRUE(tesnav::ui::click(GetDlgItem(sheet, IDOK)));
  });
  EXPECT_EQ(1, PropertySheetW(&header));
  // OK asks only the active page 1 whether it may be left, then applies pages 0 and 1 in order.
  // Page 2 was never created and hears nothing.
  const std::vector<std::string> want = {"INIT:0",  "SETACTIVE:0", "KILLACTIVE:0", "INIT:1",   "SETACTIVE:1",
                                         "QUERY:0", "QUERY:1",     "KILLACTIVE:1", "APPLY:0+", "APPLY:1+"};
  EXPECT_EQ(want, g_log);
  // Add-ref at creation, create before each page's window, release at the end.
  const std::vector<std::string> callbacks = {"0:0", "0:1", "0:2", "2:0", "2:1", "1:0", "1:1", "1:2"};
  EXPECT_EQ(callbacks, g_callbacks);
}

TEST_F(Sheet, KillActiveRefusalKeepsThePageAndInvalidApplyKeepsTheSheetOpen) {
  g_answers[0].refuseLeave = true;
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    HWND general = PropSheet_GetCurrentPageHwnd(sheet);
    tesnav::ui::key(VK_RIGHT);  // nothing focused on the tab yet: use the click
    RECT r;
    SendMessageW(tab, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    tesnav::ui::click(tab, r.left + 3, r.top + 3);
    EXPECT_EQ(general, PropSheet_GetCurrentPageHwnd(sheet));
    EXPECT_EQ(0, SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    // The message reports the refusal by returning zero, and page 0 is asked again, which adds
    // another KILLACTIVE to the log.
    EXPECT_FALSE(SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
    // OK is refused too, by the same page.
    tesnav::ui::click(GetDlgItem(sheet, IDOK));
    EXPECT_TRUE(IsWindow(sheet));
    g_answers[0].refuseLeave = false;
    EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 2, 0));
    // Page 0 finds its values invalid at apply: it comes back to the front.
    g_answers[0].applyResult = PSNRET_INVALID;
    // Page 2 agrees to be left, then page 0 answers its APPLY with invalid. That stops the round
    // before page 2 is asked to apply.
    tesnav::ui::click(GetDlgItem(sheet, IDOK));
    EXPECT_EQ(general, PropSheet_GetCurrentPageHwnd(sheet));
    g_answers[0].applyResult = PSNRET_NOERROR;
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  // Zero, because no apply succeeded before the sheet was cancelled.
  EXPECT_EQ(0, PropertySheetW(&header));
  // The first three KILLACTIVE:0 are the tab click, PSM_SETCURSEL and OK, all refused; the fourth
  // is accepted and leads to page 2. Cancelling sends no KILLACTIVE, only the query and a reset
  // for each created page.
  const std::vector<std::string> want = {"INIT:0",        "SETACTIVE:0",  "KILLACTIVE:0",
                                         "KILLACTIVE:0",  "KILLACTIVE:0",                 // refusals
                                         "KILLACTIVE:0",  "INIT:2",       "SETACTIVE:2",  // page change
                                         "KILLACTIVE:2",  "APPLY:0+",     "SETACTIVE:0",  // invalid apply
                                         "QUERYCANCEL:0", "RESET:0",      "RESET:2"};
  EXPECT_EQ(want, g_log);
}

TEST_F(Sheet, ApplyThenCancelReportsSavedAndCloseBoxResetsWithFlag) {
  g_answers[0].refuseCancel = true;
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    tesnav::ui::click(GetDlgItem(page, 100));
    tesnav::ui::click(GetDlgItem(sheet, IDC_PS_APPLYNOW));
    // A successful apply leaves nothing to save, so the button is disabled again.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDC_PS_APPLYNOW)));
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));  // refused by QUERYCANCEL
    EXPECT_TRUE(IsWindow(sheet));
    g_answers[0].refuseCancel = false;
    // The close box asks QUERYCANCEL just as Cancel does, but the reset that follows carries the
    // flag, logged as "RESET:0+".
    tesnav::ui::closeBox(sheet);
  });
  // The sheet was cancelled in the end, but the earlier Apply had saved something, so the result
  // is 1.
  EXPECT_EQ(1, PropertySheetW(&header));
  const std::vector<std::string> want = {"INIT:0",      "SETACTIVE:0",   "KILLACTIVE:0",  "APPLY:0",
                                         "SETACTIVE:0", "QUERYCANCEL:0", "QUERYCANCEL:0", "RESET:0+"};
  EXPECT_EQ(want, g_log);
}

TEST_F(Sheet, ModelessSheetStaysUntilDestroyedAndBadInputFails) {
  header.dwFlags |= PSH_MODELESS;
  header.nStartPage = 1;
  // A modeless sheet returns its window at once instead of waiting, so the test drives it directly
  // and needs no script.
  HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
  ASSERT_TRUE(IsWindow(sheet));
  EXPECT_EQ(1, SendMessageW(sheet, PSM_HWNDTOINDEX, (WPARAM)PropSheet_GetCurrentPageHwnd(sheet), 0));
  PropSheet_PressButton(sheet, PSBTN_OK);
  EXPECT_EQ(nullptr, PropSheet_GetCurrentPageHwnd(sheet));  // closed: the owner destroys it
  EXPECT_EQ(1, SendMessageW(sheet, PSM_GETRESULT, 0, 0));
  DestroyWindow(sheet);
  // Only the start page was created, which makes seven calls: three add-refs, one create and three
  // releases. The count is taken after DestroyWindow because the releases belong to the end of the
  // sheet.
  EXPECT_EQ(3u + 1u + 3u, g_callbacks.size());  // add-refs, one create, releases

  PROPSHEETPAGEW small{};
  // Eight bytes are too few for the structure, and the call must reject it by its size.
  small.dwSize = 8;
  SetLastError(0);
  EXPECT_EQ(nullptr, CreatePropertySheetPageW(&small));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_EQ(-1, PropertySheetW(nullptr));
}

TEST_F(Sheet, HelpFollowsThePagesHasHelpAndTheCaptionButtonAsksForHelp) {
  // Page 1 has help: the sheet shows Help, enabled while that page is active.
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  psp.dwFlags = PSP_DLGINDIRECT | PSP_HASHELP;
  psp.pResource = templates[1].get();
  psp.pfnDlgProc = pageProc;
  psp.lParam = 1;
  // The page made in SetUp never reaches a sheet once its handle is replaced, so it has to be
  // released here.
  DestroyPropertySheetPage(pages[1]);
  pages[1] = CreatePropertySheetPageW(&psp);
  header.dwFlags = 0;  // with the caption's "?" button
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    HWND help = GetDlgItem(sheet, IDC_PS_HELP);
    ASSERT_NE(nullptr, help);
    EXPECT_FALSE(IsWindowEnabled(help));
    tesnav::ui::selectItem(PropSheet_GetTabControl(sheet), 1);
    EXPECT_TRUE(IsWindowEnabled(help));
    EXPECT_TRUE(tesnav::ui::click(help));
    HWND paper = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_TRUE(tesnav::ui::clickHelpButton(sheet));
    // After the "?" button the next click picks a control to explain: the edit field gets WM_HELP
    // with its id, logged as "WM_HELP:1:101".
    EXPECT_TRUE(tesnav::ui::click(GetDlgItem(paper, 101)));
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  PropertySheetW(&header);
  const std::vector<std::string> want = {"INIT:0", "SETACTIVE:0",   "KILLACTIVE:0",  "INIT:1",  "SETACTIVE:1",
                                         "HELP:1", "WM_HELP:1:101", "QUERYCANCEL:1", "RESET:0", "RESET:1"};
  EXPECT_EQ(want, g_log);
}

TEST_F(Sheet, CtrlTabAndCtrlPageKeysTurnThePagesWrapping) {
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    // The focus is put in a field of the page, so the keys have to reach the sheet from inside a
    // child dialog.
    SetFocus(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 101));
    tesnav::ui::key(VK_TAB, tesnav::ui::Keys::Ctrl);
    EXPECT_EQ(1, SendMessageW(sheet, PSM_HWNDTOINDEX, (WPARAM)PropSheet_GetCurrentPageHwnd(sheet), 0));
    tesnav::ui::key(VK_NEXT, tesnav::ui::Keys::Ctrl);
    tesnav::ui::key(VK_TAB, tesnav::ui::Keys::Ctrl);  // past the last page: the first
    EXPECT_EQ(0, SendMessageW(sheet, PSM_HWNDTOINDEX, (WPARAM)PropSheet_GetCurrentPageHwnd(sheet), 0));
    // With Shift the order is reversed and wraps as well: from page 0 back to page 2.
    tesnav::ui::key(VK_TAB, tesnav::ui::Keys::Ctrl | tesnav::ui::Keys::Shift);
    EXPECT_EQ(2, SendMessageW(sheet, PSM_HWNDTOINDEX, (WPARAM)PropSheet_GetCurrentPageHwnd(sheet), 0));
    EXPECT_EQ(2, SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETCURSEL, 0, 0));
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  PropertySheetW(&header);
  // Each page has one INIT, at its first showing; the later returns to pages 0 and 2 bring
  // SETACTIVE alone.
  const std::vector<std::string> want = {"INIT:0",        "SETACTIVE:0",  "KILLACTIVE:0", "INIT:1",
                                         "SETACTIVE:1",   "KILLACTIVE:1", "INIT:2",       "SETACTIVE:2",
                                         "KILLACTIVE:2",  "SETACTIVE:0",  "KILLACTIVE:0", "SETACTIVE:2",
                                         "QUERYCANCEL:2", "RESET:0",      "RESET:1",      "RESET:2"};
  EXPECT_EQ(want, g_log);
}

TEST_F(Sheet, AltAndTheLetterOfATabTitleTurnsToThatPage) {
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  // PSP_USETITLE puts pszTitle in place of the template's title, which has no "&" and so no letter
  // for Alt to match.
  psp.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  psp.pResource = templates[2].get();
  psp.pfnDlgProc = pageProc;
  psp.pszTitle = u"A&dvanced";
  psp.lParam = 2;
  DestroyPropertySheetPage(pages[2]);
  pages[2] = CreatePropertySheetPageW(&psp);
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    SetFocus(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 101));
    tesnav::ui::key('D', tesnav::ui::Keys::Alt);
    EXPECT_EQ(2, SendMessageW(sheet, PSM_HWNDTOINDEX, (WPARAM)PropSheet_GetCurrentPageHwnd(sheet), 0));
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  PropertySheetW(&header);
}

TEST_F(Sheet, ApplyThatDisablesItselfHandsTheFocusToOk) {
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    // Apply starts disabled, so a change is made first; otherwise the click on it would do
    // nothing.
    tesnav::ui::click(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 100));
    HWND apply = GetDlgItem(sheet, IDC_PS_APPLYNOW);
    tesnav::ui::click(apply);
    EXPECT_FALSE(IsWindowEnabled(apply));
    // A disabled button cannot take keys, so the focus must move on for the keyboard to keep
    // working in the sheet.
    EXPECT_EQ(GetDlgItem(sheet, IDOK), GetFocus());
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  PropertySheetW(&header);
}

}  // namespace

namespace {

TEST(Tab, AdjustRectUsesTheFixedRowAndMargins) {
  // Registers the tab control's class, without which the second CreateWindowExW would fail.
  InitCommonControls();
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", 0x50010000u, 0, 0, 300, 200, frame, nullptr, nullptr, nullptr);
  RECT r{0, 0, 300, 200};
  // FALSE turns the control's rectangle into the area for the page: 4 off the left, right and
  // bottom and 24 off the top, so 300 by 200 becomes 4, 24, 296, 196.
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(24, r.top);
  EXPECT_EQ(4, r.left);
  EXPECT_EQ(296, r.right);
  EXPECT_EQ(196, r.bottom);
  // TRUE goes the other way from the result just obtained: 24 - 24 gives 0 and 196 + 4 gives 200.
  SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(200, r.bottom);
  // The tab control is a child of the frame and is destroyed with it.
  DestroyWindow(frame);
}

}  // namespace
