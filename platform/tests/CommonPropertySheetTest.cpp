#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TemplateBuilder.h"
#include "commctrl.h"
#include "compstui.h"
#include "tesnav/CommonPropertySheet.h"
#include "tesnav/Windows.h"

namespace {

using tesnav::cpsui::itemRows;

// A caller with three items: a list (paper), a text (name) and a number
// (copies). Choosing "A3" disables the number item.
struct Caller {
  OPTPARAM paperParams[3]{};
  OPTTYPE paperType{};
  OPTPARAM nameParams[2]{};
  OPTTYPE nameType{};
  // The edit box writes into this buffer in place, so its size must agree with the limit of 6 set
  // in nameParams[1].
  WCHAR nameText[6] = u"ab";
  OPTPARAM copiesParams[2]{};
  OPTTYPE copiesType{};
  OPTITEM items[3]{};
  COMPROPSHEETUI ui{};
  std::vector<std::string> calls;
  // The answer to APPLYNOW. CPSUICB_ACTION_NO_APPLY_EXIT makes OK leave the sheet open.
  LONG applyAnswer = CPSUICB_ACTION_NONE;

  // Links items to types, types to params, and ui to the items and to this object, all by raw
  // pointer. A copied Caller would still point into the one it was copied from.
  Caller() {
    const char16_t* papers[] = {u"A4", u"A3", u"Letter"};
    for (int i = 0; i < 3; ++i) {
      paperParams[i].cbSize = sizeof(OPTPARAM);
      paperParams[i].pData = const_cast<LPWSTR>(papers[i]);
    }
    paperParams[2].Flags = OPTPF_DISABLED;
    paperType = {sizeof(OPTTYPE), TVOT_LISTBOX, 0, 3, 0, paperParams, 0, {}, {}};
    nameParams[1].IconID = 6;  // five characters and the terminator
    nameType = {sizeof(OPTTYPE), TVOT_EDITBOX, 0, 2, 0, nameParams, 0, {}, {}};
    // For an up-down item IconID is the lowest value and lParam the highest: copies run from 1 to
    // 9 and start at 2.
    copiesParams[1].IconID = 1;
    copiesParams[1].lParam = 9;
    copiesType = {sizeof(OPTTYPE), TVOT_UDARROW, 0, 2, 0, copiesParams, 0, {}, {}};
    const char16_t* names[] = {u"Paper", u"Name", u"Copies"};
    OPTTYPE* types[] = {&paperType, &nameType, &copiesType};
    for (int i = 0; i < 3; ++i) {
      items[i].cbSize = sizeof(OPTITEM);
      items[i].Level = 1;
      items[i].Flags = OPTIF_CALLBACK;
      items[i].pName = const_cast<LPWSTR>(names[i]);
      items[i].pOptType = types[i];
    }
    items[1].pSel = nameText;
    items[2].Sel = 2;
    ui.cbSize = sizeof ui;
    ui.pfnCallBack = &Caller::callBack;
    ui.UserData = reinterpret_cast<ULONG_PTR>(this);
    ui.pOptItem = items;
    ui.cOptItem = 3;
    ui.pDlgPage = CPSUI_PDLGPAGE_ADVDOCPROP;
  }

  // Logs each call as text. A list or number change gives index, new and old selection, as in
  // "changed:0=1<-0"; the text item gives its whole new text, as in "changed:1=abc".
  static LONG callBack(CPSUICBPARAM* param) {
    auto* self = reinterpret_cast<Caller*>(param->UserData);
    // The position in the item array tells the items apart: 0 paper, 1 name, 2 copies.
    const int index = static_cast<int>(param->pCurItem - param->pOptItem);
    if (param->Reason == CPSUICB_REASON_APPLYNOW) {
      self->calls.push_back("apply");
      return self->applyAnswer;
    }
    std::string call = "changed:" + std::to_string(index);
    if (index == 1) {
      const std::u16string text(param->pCurItem->pSel);
      call += "=" + std::string(text.begin(), text.end());
    } else {
      call += "=" + std::to_string(param->pCurItem->Sel) + "<-" + std::to_string(param->OldSel);
    }
    self->calls.push_back(call);
    if (index == 0) {
      OPTITEM& copies = self->items[2];
      const DWORD flags = param->pCurItem->Sel == 1 ? OPTIF_DISABLED : 0;
      // Marks the number item only when its state really flips. Going from A4 to A3 sets
      // OPTIF_DISABLED and OPTIF_CHANGED; going on from A4 to another enabled option would leave
      // the flags alone.
      if ((copies.Flags & OPTIF_DISABLED) != flags)
        copies.Flags = (copies.Flags & ~OPTIF_DISABLED) | flags | OPTIF_CHANGED;
      // Asks the sheet to read again the items marked OPTIF_CHANGED. Without this answer the
      // Copies row would go on showing its old state.
      return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    return CPSUICB_ACTION_NONE;
  }
};

// The print system's side: a sheet function that adds one plain page and the
// item page, and records the reasons it is called with.
struct Driver {
  Caller* caller = nullptr;
  std::vector<std::string> reasons;
  // A member rather than a local of sheetFunction: a PSP_DLGINDIRECT page refers to the template
  // by pointer, and the dialog is made after INIT has returned.
  TemplateBuilder plain{WS_POPUP | WS_CAPTION, 200, 120, u"General"};
  LONG_PTR itemPage = 0;
  bool addItems = true;
  bool startOnItems = false;
  // Handed over at DESTROY, and arrives in the result argument, not in the return value.
  DWORD setResult = CPSUI_OK;
};
Driver* g_driver = nullptr;

INT_PTR CALLBACK plainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

LONG sheetFunction(PROPSHEETUI_INFO* info, LPARAM lParam) {
  Driver& d = *g_driver;
  // Logged before the switch, so that in DESTROY back() is the entry of this very call.
  d.reasons.push_back(std::to_string(info->Reason));
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      EXPECT_EQ(lParam, info->lParamInit);
      PROPSHEETPAGEW psp{};
      psp.dwSize = sizeof psp;
      psp.dwFlags = PSP_DLGINDIRECT;
      psp.pResource = d.plain.get();
      psp.pfnDlgProc = plainProc;
      const LONG_PTR plain = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                   reinterpret_cast<LPARAM>(CreatePropertySheetPageW(&psp)), 0);
      EXPECT_NE(0, plain);
      // A null page must be refused and must not count; the page count below would be one too high
      // otherwise.
      EXPECT_EQ(0, info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, 0, 0));
      if (d.addItems) {
        DWORD count = 0;
        d.itemPage = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                           reinterpret_cast<LPARAM>(&d.caller->ui), reinterpret_cast<LPARAM>(&count));
        EXPECT_NE(0, d.itemPage);
        // The three items share a single page.
        EXPECT_EQ(1u, count);
        if (d.startOnItems) {
          EXPECT_NE(0, info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_HSTARTPAGE, d.itemPage, 0));
        }
      }
      EXPECT_EQ(d.addItems ? 2 : 1, info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0));
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      // lParam tells how the sheet ended: "2+" after an accepted OK, "2-" after Cancel.
      d.reasons.back() += lParam ? "+" : "-";
      info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, d.setResult);
      return 1;
    default:
      return 1;
  }
}

class CommonSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.caller = &caller;
    g_driver = &driver;
  }
  // Drops scripts that no sheet has used, so that they cannot act on the sheet of a later test.
  void TearDown() override { tesnav::ui::clearModalScripts(); }
  LONG run() {
    // A value no test expects, so a result that is never written shows up.
    result = 77;
    return CommonPropertySheetUIW(nullptr, sheetFunction, 0x55, &result);
  }
  Caller caller;
  Driver driver;
  DWORD result = 0;
};

TEST_F(CommonSheet, UserChangesReachTheItemsAndTheCallbackAndApplyIsReported) {
  driver.startOnItems = true;
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ((std::vector<std::u16string>{u"Paper: A4", u"Name: ab", u"Copies: 2"}), itemRows(page));
    HWND list = GetDlgItem(page, tesnav::cpsui::kListId);
    EXPECT_TRUE(IsWindowVisible(list)) << "the first item is selected at the start";
    EXPECT_EQ((std::vector<std::u16string>{u"A4", u"A3", u"Letter (disabled)"}), tesnav::ui::items(list));
    // A disabled option cannot be chosen; A3 disables the number item.
    tesnav::ui::selectItem(list, 2);
    EXPECT_EQ(0, caller.items[0].Sel);
    tesnav::ui::selectItem(list, 1);
    EXPECT_EQ(1, caller.items[0].Sel);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, IDC_PS_APPLYNOW)));
    EXPECT_EQ((std::vector<std::u16string>{u"Paper: A3", u"Name: ab", u"Copies: 2 (disabled)"}), itemRows(page));
    EXPECT_EQ(0u, caller.items[2].Flags & OPTIF_CHANGED) << "read again and cleared";
    // Clicking a row brings up the control for that item; the list is hidden from here until Paper
    // is clicked again.
    ASSERT_TRUE(tesnav::cpsui::clickItem(page, u"Copies"));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, tesnav::cpsui::kNumberId)));
    tesnav::ui::selectItem(list, 0);  // hidden now; nothing happens
    ASSERT_TRUE(tesnav::cpsui::clickItem(page, u"Paper"));
    // Back to A4, which enables Copies again; the spin control checked next depends on it.
    tesnav::ui::selectItem(list, 0);
    ASSERT_TRUE(tesnav::cpsui::clickItem(page, u"Copies"));
    HWND spin = GetDlgItem(page, tesnav::cpsui::kSpinId);
    ASSERT_TRUE(IsWindowEnabled(spin));
    tesnav::ui::click(spin, 2, 2);  // the upper half: one up
    EXPECT_EQ(3, caller.items[2].Sel);
    // Typing past the limit of the edit box is refused.
    ASSERT_TRUE(tesnav::cpsui::clickItem(page, u"Name"));
    HWND edit = GetDlgItem(page, tesnav::cpsui::kEditId);
    tesnav::ui::click(edit);
    tesnav::ui::key(VK_END);
    // The caret stands after "ab", so "cde" fits and "f" and "g" are refused.
    tesnav::ui::type(u"cdefg");
    EXPECT_EQ(std::u16string(u"abcde"), std::u16string(caller.nameText));
    tesnav::ui::click(GetDlgItem(sheet, IDOK));
  });
  EXPECT_EQ(CPSUI_OK, run());
  EXPECT_EQ(DWORD(CPSUI_OK), result);
  // One call for each accepted change and each accepted character. The disabled option, the hidden
  // list and the two refused characters leave no entry.
  const std::vector<std::string> calls = {"changed:0=1<-0", "changed:0=0<-1",  "changed:2=3<-2", "changed:1=abc",
                                          "changed:1=abcd", "changed:1=abcde", "apply"};
  EXPECT_EQ(calls, caller.calls);
  EXPECT_EQ((std::vector<std::string>{"0", "1", "2+"}), driver.reasons);
}

TEST_F(CommonSheet, CancelReportsNothingToTheItemsAndRefusedApplyKeepsTheSheet) {
  caller.applyAnswer = CPSUICB_ACTION_NO_APPLY_EXIT;
  driver.setResult = CPSUI_CANCEL;
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    // The plain page comes first; the item page is made when it is chosen.
    EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    tesnav::ui::selectItem(GetDlgItem(page, tesnav::cpsui::kListId), 1);
    // The first OK logs "apply" and is refused; the Cancel after it must log nothing more.
    tesnav::ui::click(GetDlgItem(sheet, IDOK));
    EXPECT_TRUE(IsWindow(sheet)) << "the caller refused to apply";
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  EXPECT_EQ(CPSUI_CANCEL, run());
  EXPECT_EQ(DWORD(CPSUI_CANCEL), result);
  EXPECT_EQ((std::vector<std::string>{"changed:0=1<-0", "apply"}), caller.calls);
  EXPECT_EQ((std::vector<std::string>{"0", "1", "2-"}), driver.reasons);
}

TEST_F(CommonSheet, TheMarksOnTheRowsAreExplainedBelowTheTree) {
  const std::u16string warning = u"[warning] Cannot be chosen with the other settings chosen now.";
  const std::u16string stop = u"[stop] Fixed: it cannot be changed.";
  struct Case {
    DWORD first, second;
    std::u16string legend;
  };
  const Case cases[] = {{0, 0, u""},
                        {OPTIF_DISABLED | OPTIF_OVERLAY_WARNING_ICON, 0, warning},
                        {0, OPTIF_DISABLED | OPTIF_OVERLAY_STOP_ICON, stop},
                        {OPTIF_DISABLED | OPTIF_OVERLAY_WARNING_ICON, OPTIF_DISABLED | OPTIF_OVERLAY_STOP_ICON,
                         warning + u"\n" + stop}};
  driver.startOnItems = true;
  for (const Case& c : cases) {
    // Keeps only OPTIF_CALLBACK, so the marks of the previous case do not carry over into this
    // one.
    caller.items[0].Flags = (caller.items[0].Flags & OPTIF_CALLBACK) | c.first;
    caller.items[2].Flags = (caller.items[2].Flags & OPTIF_CALLBACK) | c.second;
    tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
      HWND page = PropSheet_GetCurrentPageHwnd(sheet);
      EXPECT_EQ(c.legend, tesnav::ui::text(GetDlgItem(page, tesnav::cpsui::kLegendId)));
      tesnav::ui::closeBox(sheet);
    });
    run();
  }
}

TEST_F(CommonSheet, HiddenItemsLeaveTheTreeAndBadCallsFail) {
  caller.items[1].Flags |= OPTIF_HIDE;
  caller.items[0].Flags |= OPTIF_DISABLED | OPTIF_OVERLAY_WARNING_ICON;
  driver.startOnItems = true;
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_EQ((std::vector<std::u16string>{u"Paper: A4 (disabled) [warning]", u"Copies: 2"}), itemRows(page));
    EXPECT_FALSE(tesnav::cpsui::clickItem(page, u"Name"));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, tesnav::cpsui::kListId)));
    tesnav::ui::closeBox(sheet);
  });
  // The close box counts as Cancel. The return value says so even though the driver still sets
  // CPSUI_OK as the result.
  EXPECT_EQ(CPSUI_CANCEL, run());
  EXPECT_TRUE(caller.calls.empty());

  // A function whose INIT fails, or that adds no page.
  auto failing = [](PROPSHEETUI_INFO*, LPARAM) -> LONG { return -1; };
  EXPECT_EQ(ERR_CPSUI_GETLASTERROR, CommonPropertySheetUIW(nullptr, failing, 0, &result));
  EXPECT_EQ(ERR_CPSUI_GETLASTERROR, CommonPropertySheetUIW(nullptr, nullptr, 0, &result));
  // Succeeds for every reason but adds no page, which gives an error of its own. It has no switch,
  // so its three bad calls (an item block with cbSize 0, an unknown start page, a foreign sheet
  // handle) are tried at each reason, DESTROY included.
  auto empty = [](PROPSHEETUI_INFO* info, LPARAM) -> LONG {
    g_driver->reasons.push_back(std::to_string(info->Reason));
    COMPROPSHEETUI bad{};
    EXPECT_EQ(
        0, info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&bad), 0));
    EXPECT_EQ(0, info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_HSTARTPAGE, 12345, 0));
    EXPECT_EQ(0, info->pfnComPropSheet(reinterpret_cast<HANDLE>(0x99), CPSFUNC_GET_PAGECOUNT, 0, 0));
    return 1;
  };
  // Forgets the reasons logged by the first sheet of this test. The entries below carry no "+" or
  // "-", since this function does not add one.
  driver.reasons.clear();
  EXPECT_EQ(ERR_CPSUI_NO_PROPSHEETPAGE, CommonPropertySheetUIW(nullptr, empty, 0, &result));
  EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), driver.reasons) << "DESTROY still comes";
}

}  // namespace
