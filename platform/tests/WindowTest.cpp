/*
 * Exercises windows, dialogs, controls and painting by creating real windows and comparing what
 * their procedures receive with the expected sequence. The procedures append to file-level vectors
 * that outlive a test, so a test clears the one it reads before the step it examines. The
 * tesnav::ui helpers play the user, and pumpUntilIdle lets pending painting and messages run
 * before a check. A modal dialog blocks its caller, so its script is registered by title
 * beforehand and runs inside the dialog's loop.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

// Entries from logProc as "NAME:control id" or "COMMAND:id:code". Children of the TestFrame class
// write here as well as the frame, and so does the destruction at the end of a test.
std::vector<std::string> g_log;

// An empty result means "do not log": painting, activation and other unlisted messages stay out,
// so whole sequences can be compared exactly.
std::string name(UINT m) {
  switch (m) {
    case WM_NCCREATE:
      return "NCCREATE";
    case WM_NCCALCSIZE:
      return "NCCALCSIZE";
    case WM_CREATE:
      return "CREATE";
    case WM_SIZE:
      return "SIZE";
    case WM_MOVE:
      return "MOVE";
    case WM_SHOWWINDOW:
      return "SHOWWINDOW";
    case WM_PARENTNOTIFY:
      return "PARENTNOTIFY";
    case WM_DESTROY:
      return "DESTROY";
    case WM_NCDESTROY:
      return "NCDESTROY";
    case WM_INITDIALOG:
      return "INITDIALOG";
    case WM_SETFONT:
      return "SETFONT";
    default:
      return "";
  }
}

// Logs before handing the message on, so messages that the default procedure sends in turn appear
// after the one that caused them. A frame has no control id and shows as 0.
LRESULT CALLBACK logProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  const std::string n = name(m);
  if (!n.empty()) g_log.push_back(n + ":" + std::to_string(GetDlgCtrlID(h)));
  // The low word is the control's id and the high word its notification code, so a click on button
  // 2 reads "COMMAND:2:0".
  if (m == WM_COMMAND) g_log.push_back("COMMAND:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
  return DefWindowProcW(h, m, w, l);
}

HWND makeParent() {
  // A class name can be registered only once in a process, while many tests call this; a failed
  // attempt leaves the flag false and is tried again.
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = logProc;
    wc.lpszClassName = u"TestFrame";
    // A system colour stands for a brush as its index plus one, which keeps colour 0 apart from a
    // null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    registered = RegisterClassExW(&wc) != 0;
  }
  // The name differs in case from the registered "TestFrame", since class names match without
  // regard to case. The frame has no border and sits at 0,0, so its client and screen coordinates
  // agree, which several tests rely on.
  return CreateWindowExW(0, u"testframe", u"Frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                         nullptr);
}

TEST(Window, CreationAndDestructionSendWindowsOrder) {
  g_log.clear();
  HWND frame = makeParent();
  ASSERT_TRUE(frame);
  EXPECT_EQ((std::vector<std::string>{"NCCREATE:0", "NCCALCSIZE:0", "CREATE:0", "SIZE:0", "MOVE:0", "SHOWWINDOW:0"}),
            g_log);
  // For a child window the menu argument carries the control id, here 7, which then marks its log
  // entries.
  HWND child = CreateWindowExW(0, u"TestFrame", u"c", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, frame,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
  // The parent hears of a visible child before it is shown.
  ASSERT_GE(g_log.size(), 2u);
  EXPECT_EQ("PARENTNOTIFY:0", g_log[g_log.size() - 2]);
  EXPECT_EQ("SHOWWINDOW:7", g_log.back());
  g_log.clear();
  DestroyWindow(frame);
  // WM_DESTROY runs from parent to child and WM_NCDESTROY from child to parent, so a parent can
  // still reach its children in its own WM_DESTROY.
  EXPECT_EQ((std::vector<std::string>{"DESTROY:0", "DESTROY:7", "NCDESTROY:7", "NCDESTROY:0"}), g_log);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_FALSE(IsWindow(child));
}

LRESULT CALLBACK refuseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Answering FALSE here stops the creation, and CreateWindowExW returns null to the caller.
  if (m == WM_NCCREATE) return FALSE;
  return DefWindowProcW(h, m, w, l);
}

TEST(Window, FalseAnswerToNcCreateAbortsAndUnknownClassFails) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = refuseProc;
  wc.lpszClassName = u"Refuser";
  ASSERT_NE(0, RegisterClassExW(&wc));
  EXPECT_EQ(nullptr, CreateWindowExW(0, u"Refuser", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(nullptr, CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  // Belongs to the unknown class, the last call that failed, so no other API call may come
  // between.
  EXPECT_EQ(1407u, GetLastError());
}

TEST(Window, DataRelationsAndGeometry) {
  HWND frame = makeParent();
  // The edge and the scroll bar take room from the client area, which the size checks below depend
  // on.
  HWND child = CreateWindowExW(WS_EX_CLIENTEDGE, u"Static", u"x", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 20, 100, 50,
                               frame, reinterpret_cast<HMENU>(42), nullptr, nullptr);
  EXPECT_EQ(frame, GetParent(child));
  EXPECT_EQ(42, GetWindowLongPtrW(child, GWLP_ID));
  SetWindowLongPtrW(child, GWLP_USERDATA, 1234);
  EXPECT_EQ(1234, GetWindowLongPtrW(child, GWLP_USERDATA));
  // The call returns the previous value, 0 in a fresh window, and not the 99 being stored.
  EXPECT_EQ(0, SetWindowLongPtrW(child, 0, 99));  // Static keeps 8 bytes at 0
  EXPECT_EQ(99, GetWindowLongPtrW(child, 0));
  RECT client;
  GetClientRect(child, &client);
  EXPECT_EQ(100 - 4 - 17, client.right);  // two 2-px edges, a 17-px bar
  EXPECT_EQ(50 - 4, client.bottom);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(10, r.left);
  EXPECT_EQ(17, GetSystemMetrics(SM_CXVSCROLL));
  // The child's client origin lies inside its 2-pixel edge: 10 + 2 = 12 across and 20 + 2 = 22
  // down in the frame.
  POINT p{0, 0};
  MapWindowPoints(child, frame, &p, 1);
  EXPECT_EQ(12, p.x);
  EXPECT_EQ(22, p.y);
  // A pop-up cannot be owned by a child window, so the system takes the child's top-level window,
  // the frame, as owner.
  HWND popup = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, child, nullptr, nullptr, nullptr);
  EXPECT_EQ(frame, GetParent(popup));  // the owner of an owned pop-up
  DestroyWindow(frame);
  // Destroying an owner also destroys the pop-ups it owns.
  EXPECT_FALSE(IsWindow(popup));
}

std::vector<UINT> g_hooked;
// Kept at file level because hookProc needs the handle both to remove itself and to pass the call
// on.
HHOOK g_hook;
// This kind of hook runs after the window procedure has handled the message, and l points to a
// record of the finished call.
LRESULT CALLBACK hookProc(int code, WPARAM w, LPARAM l) {
  auto* cwp = reinterpret_cast<CWPRETSTRUCT*>(l);
  g_hooked.push_back(cwp->message);
  // Removes the hook while it is running. WM_CREATE is recorded first, so it must stay the last
  // entry whatever the window receives later.
  if (cwp->message == WM_CREATE) UnhookWindowsHookEx(g_hook);
  return CallNextHookEx(g_hook, code, w, l);
}

TEST(Window, CallWndProcRetHookSeesCreationMessagesAndMayUnhookItself) {
  g_hooked.clear();
  // A null module with this thread's id limits the hook to windows of the current thread.
  g_hook = SetWindowsHookExW(WH_CALLWNDPROCRET, hookProc, nullptr, GetCurrentThreadId());
  HWND frame = makeParent();
  ASSERT_GE(g_hooked.size(), 3u);
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), g_hooked[0]);
  EXPECT_EQ(static_cast<UINT>(WM_CREATE), g_hooked.back());
  DestroyWindow(frame);
  // Destruction sends further messages; an unchanged last entry shows that the removed hook no
  // longer sees them.
  EXPECT_EQ(static_cast<UINT>(WM_CREATE), g_hooked.back());
}

// A DLGTEMPLATEEX as the resource module lays it out: 52 bytes, no items.
std::vector<BYTE> pageTemplate() {
  // Zeros already say what is not written below: no items, position 0,0, no menu, the default
  // class and an empty title.
  std::vector<BYTE> t(52, 0);
  auto put16 = [&](size_t at, WORD v) { std::memcpy(&t[at], &v, 2); };
  auto put32 = [&](size_t at, DWORD v) { std::memcpy(&t[at], &v, 4); };
  // Version 1 followed by 0xFFFF marks the extended layout; a classic template has its style in
  // these four bytes.
  put16(0, 1);
  put16(2, 0xFFFF);
  put32(12, 0x50000048);
  // Width and height are in dialog units, not pixels; the test works out the pixel size from them.
  put16(22, 440);
  put16(24, 260);
  put16(32, 8);
  put16(34, 400);
  t[37] = 1;
  const char16_t face[] = u"Tahoma";
  // The face name starts at 38 and takes 7 characters of 2 bytes with its terminator: 38 + 14 =
  // 52, the exact size of the vector. A longer name needs a larger one.
  std::memcpy(&t[38], face, sizeof face);
  return t;
}

std::vector<std::string> g_dlg;
// Serves modal and modeless dialogs alike. TRUE for WM_INITDIALOG lets the dialog manager set the
// first focus, and FALSE for other messages leaves them to the default dialog handling.
INT_PTR CALLBACK dlgProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  const std::string n = name(m);
  if (!n.empty()) g_dlg.push_back(n);
  if (m == WM_INITDIALOG) {
    g_dlg.push_back("param=" + std::to_string(l));
    return TRUE;
  }
  if (m == WM_COMMAND) {
    g_dlg.push_back("COMMAND:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
    // The id becomes the result of a modal call, so OK returns IDOK and Escape returns IDCANCEL.
    if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) EndDialog(h, LOWORD(w));
    return TRUE;
  }
  (void)h;
  return FALSE;
}

TEST(Dialog, ChildPageFromExtendedTemplateMeasuresInDialogUnits) {
  HWND frame = makeParent();
  auto t = pageTemplate();
  g_dlg.clear();
  HWND page = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), frame, dlgProc, 77);
  ASSERT_TRUE(page);
  // The font arrives before WM_INITDIALOG, so a dialog procedure can already measure with it
  // there.
  EXPECT_EQ((std::vector<std::string>{"NCCREATE", "NCCALCSIZE", "CREATE", "SIZE", "MOVE", "SETFONT", "INITDIALOG",
                                      "param=77", "SHOWWINDOW"}),
            g_dlg);
  RECT r;
  GetClientRect(page, &r);
  EXPECT_EQ(660, r.right);   // 440 * 6 / 4
  EXPECT_EQ(423, r.bottom);  // 260 * 13 / 8, rounded
  // Horizontal units are quarters and vertical units eighths of the base size: 100 * 6 / 4 = 150,
  // and 100 * 13 / 8 = 162.5, rounded to 163.
  RECT du{0, 0, 100, 100};
  MapDialogRect(page, &du);
  EXPECT_EQ(150, du.right);
  EXPECT_EQ(163, du.bottom);
  EXPECT_TRUE(SendMessageW(page, WM_GETFONT, 0, 0));
  DestroyWindow(frame);
  // With base units of 8 by 16, 100 units give 100 * 8 / 4 = 200 across and 100 * 16 / 8 = 200
  // down. A new page is made to measure with them.
  tesnav::ui::setDialogBaseUnits(8, 16);
  frame = makeParent();
  page = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), frame, dlgProc, 0);
  // MapDialogRect converts in place, so the rectangle has to be set to dialog units again.
  du = RECT{0, 0, 100, 100};
  MapDialogRect(page, &du);
  EXPECT_EQ(200, du.right);
  EXPECT_EQ(200, du.bottom);
  DestroyWindow(frame);
}

// A classic template with a push button, an auto check box and an edit.
std::vector<BYTE> formTemplate() {
  // Built by appending, because a classic template has no fixed offsets after its title: each
  // string moves what follows.
  std::vector<BYTE> t;
  auto w16 = [&](WORD v) {
    t.push_back(static_cast<BYTE>(v));
    t.push_back(static_cast<BYTE>(v >> 8));
  };
  // The low word goes first, which together with w16 gives little-endian order.
  auto w32 = [&](DWORD v) {
    w16(static_cast<WORD>(v));
    w16(static_cast<WORD>(v >> 16));
  };
  auto str = [&](const char16_t* s) {
    while (*s) w16(*s++);
    w16(0);
  };
  // Each item must start on a 4-byte boundary counted from the start of the template. The header
  // ends at 48 and needs no padding; the OK button ends at 78, so two zero bytes bring the next
  // item to 80.
  auto align = [&]() {
    while (t.size() % 4) t.push_back(0);
  };
  // DS_SETFONT promises a point size and face name after the title; without those fields the items
  // would be read from the wrong place.
  w32(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  w32(0);
  // The item count, which must match the number of entries in its[].
  w16(3);
  w16(0);
  w16(0);
  w16(200);
  w16(100);
  // No menu, then no class name, which selects the standard dialog class.
  w16(0);
  w16(0);
  str(u"Form");
  w16(8);
  str(u"Tahoma");
  struct It {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    // Number of a predefined window class: 0x80 is a button, 0x81 an edit.
    WORD atom;
    const char16_t* title;
  };
  // The order here is the creation order and so the Tab order, which puts OK first although it is
  // drawn lowest.
  const It its[] = {{WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 70, 50, 14, IDOK, 0x80, u"OK"},
                    {WS_TABSTOP | BS_AUTOCHECKBOX, 10, 10, 80, 10, 101, 0x80, u"Check"},
                    {WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 30, 80, 12, 102, 0x81, u""}};
  for (const It& i : its) {
    align();
    w32(i.style | WS_CHILD | WS_VISIBLE);
    w32(0);
    w16(i.x);
    w16(i.y);
    w16(i.cx);
    w16(i.cy);
    w16(i.id);
    // 0xFFFF announces that the class follows as a number and not as a string.
    w16(0xFFFF);
    w16(i.atom);
    str(i.title);
    // Length of the creation data, of which there is none.
    w16(0);
  }
  return t;
}

TEST(Dialog, ModalLoopRunsScriptsAndControlsNotifyInWindowsOrder) {
  auto t = formTemplate();
  g_dlg.clear();
  std::vector<std::string> seen;
  // Must be registered before the dialog call, which does not return until the script's last key
  // has ended the dialog.
  tesnav::ui::onModal(u"Form", [&](HWND dlg) {
    HWND check = GetDlgItem(dlg, 101);
    EXPECT_TRUE(tesnav::ui::click(check));
    EXPECT_TRUE(tesnav::ui::checked(check));  // toggled before BN_CLICKED
    HWND edit = GetDlgItem(dlg, 102);
    SetFocus(edit);
    // With a limit of 3 the "d" of "abcd" is refused, which produces the maximum-text notification
    // instead of another change.
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    tesnav::ui::type(u"abcd");
    EXPECT_EQ(u"abc", tesnav::ui::text(edit));
    tesnav::ui::key(VK_RETURN);  // the default button
  });
  const INT_PTR r = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, dlgProc, 5);
  EXPECT_EQ(IDOK, r);
  // g_dlg also holds creation and destruction messages, so only the commands are picked out for
  // comparison.
  const std::vector<std::string> commands = [&] {
    std::vector<std::string> c;
    for (auto& s : g_dlg)
      if (s.rfind("COMMAND", 0) == 0) c.push_back(s);
    return c;
  }();
  // The check box's click; the edit's focus, 3 x (update, change), max text;
  // OK; the edit losing the focus as the dialog goes.
  const std::vector<std::string> want = {"COMMAND:101:0",    "COMMAND:102:256", "COMMAND:102:1024", "COMMAND:102:768",
                                         "COMMAND:102:1024", "COMMAND:102:768", "COMMAND:102:1024", "COMMAND:102:768",
                                         "COMMAND:102:1281", "COMMAND:1:0",     "COMMAND:102:512"};
  EXPECT_EQ(want, commands);
  // The next test opens a dialog with the same title and needs it to have no script.
  tesnav::ui::clearModalScripts();
}

TEST(Dialog, ModalLoopThatNothingEndsFailsInsteadOfHanging) {
  auto t = formTemplate();
  std::vector<std::string> reported;
  // Collects the report here so that the test can inspect it; the message has to name the dialog
  // by its title.
  tesnav::ui::setFailureHandler([&](const std::string& s) { reported.push_back(s); });
  EXPECT_EQ(-1, DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, dlgProc, 0));
  ASSERT_EQ(1u, reported.size());
  EXPECT_NE(std::string::npos, reported[0].find("Form"));
  // The handler refers to the local vector, so it is removed before that vector goes out of scope.
  tesnav::ui::setFailureHandler(nullptr);
}

TEST(Dialog, EscapeAnswersCancelAndTabWalksTheTabStops) {
  auto t = formTemplate();
  tesnav::ui::onModal(u"Form", [](HWND dlg) {
    EXPECT_EQ(GetDlgItem(dlg, IDOK), GetFocus());  // WM_INITDIALOG answered TRUE
    tesnav::ui::key(VK_TAB);
    EXPECT_EQ(GetDlgItem(dlg, 101), GetFocus());
    tesnav::ui::key(VK_TAB);
    EXPECT_EQ(GetDlgItem(dlg, 102), GetFocus());
    // The template has no Cancel button; Escape still sends IDCANCEL as a command, and dlgProc
    // ends the dialog with it.
    tesnav::ui::key(VK_ESCAPE);
  });
  EXPECT_EQ(IDCANCEL,
            DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, dlgProc, 0));
  tesnav::ui::clearModalScripts();
}

TEST(Controls, RadioGroupsListsCombosAndScrollBars) {
  HWND frame = makeParent();
  // WS_EX_NOPARENTNOTIFY keeps creation and destruction of these controls from adding PARENTNOTIFY
  // entries to g_log.
  auto make = [&](const char16_t* cls, DWORD style, int id, int y) {
    return CreateWindowExW(WS_EX_NOPARENTNOTIFY, cls, u"item", WS_CHILD | WS_VISIBLE | style, 0, y, 100, 20, frame,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  };
  // WS_GROUP opens a radio group that lasts until the next control with that style: r1 and r2
  // belong together and r3 starts its own.
  HWND r1 = make(u"Button", WS_GROUP | BS_AUTORADIOBUTTON, 1, 0);
  HWND r2 = make(u"Button", BS_AUTORADIOBUTTON, 2, 20);
  HWND r3 = make(u"Button", WS_GROUP | BS_AUTORADIOBUTTON, 3, 40);
  g_log.clear();
  SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(r3, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(g_log.empty());  // programmatic changes notify nobody
  // A simulated user click does what BM_SETCHECK did not: it clears r1 in the same group and
  // notifies the parent.
  tesnav::ui::click(r2);
  EXPECT_FALSE(tesnav::ui::checked(r1));
  EXPECT_TRUE(tesnav::ui::checked(r2));
  EXPECT_TRUE(tesnav::ui::checked(r3));  // another group
  EXPECT_EQ("COMMAND:2:0", g_log.back());

  HWND list = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"ListBox", u"", 0x503301C1, 0, 60, 100, 80, frame,
                              reinterpret_cast<HMENU>(10), nullptr, nullptr);
  for (const char16_t* s : {u"b", u"a", u"c"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ((std::vector<std::u16string>{u"b", u"a", u"c"}), tesnav::ui::items(list));  // no LBS_SORT
  // Item data is a value of the caller's own, stored with the entry at that index.
  SendMessageW(list, LB_SETITEMDATA, 1, 55);
  EXPECT_EQ(55, SendMessageW(list, LB_GETITEMDATA, 1, 0));
  g_log.clear();
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  EXPECT_TRUE(g_log.empty());
  // Acts as the user and so notifies, unlike LB_SETCURSEL above. It also gives the list the focus,
  // which the combo box check below depends on.
  tesnav::ui::selectItem(list, 2);
  EXPECT_EQ(2, SendMessageW(list, LB_GETCURSEL, 0, 0));
  EXPECT_EQ("COMMAND:10:1", g_log.back());

  HWND combo = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 150,
                               100, 200, frame, reinterpret_cast<HMENU>(11), nullptr, nullptr);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"two"));
  g_log.clear();
  // Taking the focus from the list makes the first entry come from control 10; the others come
  // from the combo box, 11.
  tesnav::ui::selectItem(combo, 1);
  EXPECT_EQ(u"two", tesnav::ui::text(combo));
  // The list loses the focus (LBN_KILLFOCUS), the combo drops down, selects, closes.
  EXPECT_EQ((std::vector<std::string>{"COMMAND:10:5", "COMMAND:11:3", "COMMAND:11:7", "COMMAND:11:1", "COMMAND:11:9",
                                      "COMMAND:11:8"}),
            g_log);

  HWND bar = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 300, 0, 17, 200,
                             frame, reinterpret_cast<HMENU>(12), nullptr, nullptr);
  // Asks for position 500 in a range of 0 to 99 with a page of 10; the call returns the position
  // really set, 99 - 10 + 1 = 90.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
  EXPECT_EQ(90, SetScrollInfo(bar, SB_CTL, &si, TRUE));  // nMax - nPage + 1
  DestroyWindow(frame);
}

TEST(Painting, SavedDialogShowsItsControls) {
  auto t = formTemplate();
  HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, dlgProc, 0);
  ASSERT_TRUE(dlg);
  const std::string path = tesnav::testing::tempFolder() + "/form.png";
  EXPECT_TRUE(tesnav::ui::savePng(dlg, path));
  EXPECT_FALSE(tesnav::testing::readFile(path).empty());
  // The dialog face and the edit's white field.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), tesnav::ui::pixel(dlg, 2, 2));
  HWND edit = GetDlgItem(dlg, 102);
  // Point 3,3 is taken inside the field so that its border is not what gets sampled.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), tesnav::ui::pixel(edit, 3, 3));
  EXPECT_TRUE(LockWindowUpdate(dlg));
  // Only one window can be locked at a time, so the second request fails and the dialog stays the
  // locked one.
  EXPECT_FALSE(LockWindowUpdate(edit));
  EXPECT_EQ(dlg, tesnav::ui::lockedWindow());
  // Null releases the lock; left in place it would make later lock requests fail.
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  DestroyWindow(dlg);
}

TEST(Painting, ChildrenUnderAPanelsUpdateBoxPaintAgainOverItsBackground) {
  // A window that clips its children, holding a panel that does not, as a
  // property sheet holds its pages.
  HWND frame = makeParent();
  // Keeps the frame from painting over the panel, so whatever is painted over the edits comes from
  // the panel.
  SetWindowLongW(frame, GWL_STYLE, GetWindowLongW(frame, GWL_STYLE) | WS_CLIPCHILDREN);
  HWND panel = CreateWindowExW(0, u"testframe", u"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr, nullptr,
                               nullptr);
  auto edit = [panel](int x, int y) {
    return CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, x, y, 30, 30, panel, nullptr, nullptr, nullptr);
  };
  HWND topLeft = edit(10, 10), middle = edit(150, 120), bottomRight = edit(300, 220);
  // The first painting must be complete, or the later checks could pass on its account.
  tesnav::ui::pumpUntilIdle();
  ASSERT_EQ(GetSysColor(COLOR_WINDOW), tesnav::ui::pixel(middle, 5, 5));
  // Two small areas far apart, as when two controls hide: the panel's update
  // box spans the middle field too, which neither names.
  RECT a, b;
  // These are screen coordinates, while InvalidateRect expects client ones. They agree here only
  // because frame and panel both sit at 0,0 without borders.
  GetWindowRect(topLeft, &a);
  GetWindowRect(bottomRight, &b);
  // The two areas are 10,10 to 40,40 and 300,220 to 330,250. Their common box, 10,10 to 330,250,
  // covers the middle field at 150,120 to 180,150.
  InvalidateRect(panel, &a, TRUE);
  InvalidateRect(panel, &b, TRUE);
  tesnav::ui::pumpUntilIdle();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), tesnav::ui::pixel(panel, 100, 100));
  // The panel does not clip its children, so erasing the box covers this field too; it is white
  // again only if it was repainted afterwards.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), tesnav::ui::pixel(middle, 5, 5));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), tesnav::ui::pixel(topLeft, 5, 5));
  DestroyWindow(frame);
}

std::vector<std::string> g_parent;
// Records the requests that controls pass up to their parent and answers them itself, so none of
// the three goes on to the default procedure.
LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    // The state is masked to the focus bit, so the entry reads 16 with focus and 0 without,
    // whatever other state bits are set.
    g_parent.push_back("DRAWITEM:" + std::to_string(d->CtlType) + ":" + std::to_string(d->itemState & ODS_FOCUS));
    return TRUE;
  }
  if (m == WM_HELP) {
    g_parent.push_back("HELP:" +
                       std::to_string(GetDlgCtrlID(static_cast<HWND>(reinterpret_cast<HELPINFO*>(l)->hItemHandle))));
    return TRUE;
  }
  if (m == WM_MOUSEWHEEL) {
    g_parent.push_back("WHEEL");
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

TEST(Window, DefaultProcedureForwardsHelpAndWheelAndOwnerDrawnControlsPaintThroughTheParent) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = parentProc;
  wc.lpszClassName = u"OwnerDrawParent";
  RegisterClassExW(&wc);
  HWND frame = CreateWindowExW(0, u"OwnerDrawParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  HWND picture = CreateWindowExW(0, u"Static", u"", 0x5002020D, 10, 10, 40, 40, frame, reinterpret_cast<HMENU>(5),
                                 nullptr, nullptr);
  HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 60, 10, 40, 40, frame,
                                reinterpret_cast<HMENU>(6), nullptr, nullptr);
  // Creation only marks the windows for painting; the WM_DRAWITEM requests arrive while the queue
  // is pumped.
  tesnav::ui::pumpUntilIdle();
  // Siblings paint from the bottom of the z-order up (the first created is on top).
  EXPECT_EQ((std::vector<std::string>{"DRAWITEM:4:0", "DRAWITEM:5:0"}), g_parent);
  g_parent.clear();
  SetFocus(button);  // the focus change draws at once, with ODS_FOCUS
  EXPECT_EQ(std::vector<std::string>{"DRAWITEM:4:16"}, g_parent);
  g_parent.clear();
  InvalidateRect(frame, nullptr, TRUE);  // no WS_CLIPCHILDREN: the children repaint too
  tesnav::ui::pumpUntilIdle();
  // The button still has the focus from SetFocus, hence 16 again and not 0.
  EXPECT_EQ((std::vector<std::string>{"DRAWITEM:4:16", "DRAWITEM:5:0"}), g_parent);
  g_parent.clear();
  // Neither control handles help or the wheel itself, so both entries show the default procedure
  // passing the message to the parent.
  tesnav::ui::requestHelp(picture);
  tesnav::ui::wheel(button, -120);
  EXPECT_EQ((std::vector<std::string>{"HELP:5", "WHEEL"}), g_parent);
  // A Static without SS_NOTIFY is transparent to the mouse.
  EXPECT_EQ(HTTRANSPARENT, SendMessageW(picture, WM_NCHITTEST, 0, MAKELPARAM(15, 15)));
  // Locked: drawing is collected and repainted at the unlock.
  ASSERT_TRUE(LockWindowUpdate(frame));
  g_parent.clear();
  InvalidateRect(picture, nullptr, TRUE);
  tesnav::ui::pumpUntilIdle();
  // The parent is asked to draw while the lock is still held, since this check comes before the
  // unlock.
  EXPECT_EQ(std::vector<std::string>{"DRAWITEM:5:0"}, g_parent);
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  EXPECT_EQ(nullptr, tesnav::ui::lockedWindow());
  DestroyWindow(frame);
}

// Ends the dialog before its loop has started; the call must then return 42 without needing a
// script or reporting a hang.
INT_PTR CALLBACK endAtInit(HWND h, UINT m, WPARAM, LPARAM) {
  if (m == WM_INITDIALOG) {
    EndDialog(h, 42);
    return TRUE;
  }
  return FALSE;
}

TEST(Dialog, EndDialogDuringInitDialogAndTheDialogDefaults) {
  auto t = formTemplate();
  EXPECT_EQ(42, DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, endAtInit, 0));
  HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, dlgProc, 0);
  // The answer packs the default button's id into the low word and a flag saying that there is one
  // into the high word.
  EXPECT_EQ(MAKELRESULT(IDOK, DC_HASDEFID), SendMessageW(dlg, DM_GETDEFID, 0, 0));
  EXPECT_EQ(0u, IsDlgButtonChecked(dlg, 101));
  g_dlg.clear();
  SendMessageW(dlg, WM_CLOSE, 0, 0);  // becomes IDCANCEL
  // Lets the command arrive even if closing posts it instead of sending it directly.
  tesnav::ui::pumpUntilIdle();
  EXPECT_EQ("COMMAND:2:0", g_dlg.back());
  // A DLGPROC answer travels through DWLP_MSGRESULT.
  SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 7);
  // dlgProc answers TRUE to a command, so 7 can only come from the stored result. Id 500 is
  // neither OK nor Cancel and does not end the dialog.
  EXPECT_EQ(7, SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(500, 0), 0));
  DestroyWindow(dlg);
}

TEST(Controls, EditSetTextNotifiesFocusOrderAndReadOnlyRefusesTyping) {
  g_log.clear();
  HWND frame = makeParent();
  HWND a = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, frame,
                           reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND b = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Edit", u"x", WS_CHILD | WS_VISIBLE | ES_READONLY, 0, 30, 100, 20,
                           frame, reinterpret_cast<HMENU>(2), nullptr, nullptr);
  g_log.clear();
  // An edit reports text set by the program, unlike the check and selection messages that leave
  // the parent unnotified.
  SetWindowTextW(a, u"12,5");
  EXPECT_EQ((std::vector<std::string>{"COMMAND:1:1024", "COMMAND:1:768"}), g_log);  // EN_UPDATE, EN_CHANGE
  SetFocus(a);
  // Drops the notification from the first SetFocus so that only the move from a to b is compared.
  g_log.clear();
  SetFocus(b);
  EXPECT_EQ((std::vector<std::string>{"COMMAND:1:512", "COMMAND:2:256"}), g_log);  // EN_KILLFOCUS, EN_SETFOCUS
  tesnav::ui::type(u"yz");
  EXPECT_EQ(u"x", tesnav::ui::text(b));
  // One beep for each of the two refused characters.
  EXPECT_EQ(2, tesnav::ui::beepCount());
  // 0 and -1 select the whole text; for "12,5" this reads back as 0 to 4.
  SendMessageW(a, EM_SETSEL, 0, -1);
  // Values other than the expected ones prove that EM_GETSEL writes both.
  DWORD start = 9, end = 9;
  SendMessageW(a, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(0u, start);
  EXPECT_EQ(4u, end);
  DestroyWindow(frame);
}

// Pairs of scroll request and thumb position, from the low and high word of WM_VSCROLL.
std::vector<std::pair<int, int>> g_scrolls;
// Only records: it never sets a new position, which lets the test show that the bar does not do so
// by itself.
LRESULT CALLBACK scrollParent(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VSCROLL) g_scrolls.push_back({LOWORD(w), HIWORD(w)});
  return DefWindowProcW(h, m, w, l);
}

TEST(Controls, ScrollBarReportsUserActionsWithoutMovingItsThumbAndPeekWithoutRemoveKeepsTheMessage) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = scrollParent;
  wc.lpszClassName = u"ScrollParent";
  RegisterClassExW(&wc);
  HWND frame = CreateWindowExW(0, u"ScrollParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                               nullptr, nullptr);
  HWND bar = CreateWindowExW(0, u"ScrollBar", u"", 0x50000000 | SBS_VERT, 280, 0, 17, 200, frame,
                             reinterpret_cast<HMENU>(3), nullptr, nullptr);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 300, 100, 0, 0};
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  tesnav::ui::scroll(bar, SB_CTL, SB_THUMBTRACK, 150);
  // The bar is 17 wide and 200 high, so 8,190 falls near its lower end. Releasing the arrow adds
  // SB_ENDSCROLL after the line step.
  tesnav::ui::click(bar, 8, 190);  // the lower arrow
  EXPECT_EQ((std::vector<std::pair<int, int>>{{SB_THUMBTRACK, 150}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}), g_scrolls);
  SCROLLINFO got{sizeof got, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, SB_CTL, &got);
  EXPECT_EQ(0, got.nPos);  // the owner moves the thumb, not the bar
  // The tracked position is kept apart from nPos, so an owner can read where the user dragged
  // before deciding to move the thumb.
  EXPECT_EQ(150, got.nTrackPos);
  PostMessageW(frame, WM_USER + 5, 0, 0);
  MSG msg;
  // The flags lack PM_REMOVE, so the message is copied out but stays queued, and the second call
  // must find it again.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOYIELD));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 5), msg.message);
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOYIELD));  // still there
  DestroyWindow(frame);
}

}  // namespace
