/*
 * Plays the user's steps on a page and records what the process showed meanwhile. A step goes to
 * the page's controls first and, for a click, then to the sheet's own buttons; a failed one leaves
 * its reason in the error text. Key names pass through one parser, both when they are only checked
 * and when they are pressed. Dialogs are caught by a message hook that writes to variables shared
 * by the whole file, so only one recorder may live at a time. The closing report joins those
 * titles with the logs of opened addresses and help calls.
 */
#include "UserSteps.h"

#include "SheetPages.h"
#include "commctrl.h"
#include "tesnav/HtmlHelpLog.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Shell.h"
#include "tesnav/Windows.h"

namespace {

std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

bool fail(std::string& error, const std::string& what) {
  error = what;
  return false;
}

}  // namespace

namespace {

struct KeyName {
  const char* name;
  int key;
};
// Names are compared with text already in lower case, so an entry with a capital would never
// match.
const KeyName kKeys[] = {{"tab", VK_TAB},   {"enter", VK_RETURN}, {"space", VK_SPACE}, {"escape", VK_ESCAPE},
                         {"left", VK_LEFT}, {"right", VK_RIGHT},  {"up", VK_UP},       {"down", VK_DOWN},
                         {"home", VK_HOME}, {"end", VK_END}};

// Changes ASCII letters only, so the bytes of other UTF-8 characters stay intact.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// The virtual key and the keys held with it; false for a name not known.
bool parseKey(const std::string& name, int& key, tesnav::ui::Keys& held) {
  held = tesnav::ui::Keys::None;
  std::string rest = lower(name);
  // Each prefix is tried once, in this order, so "Shift+Ctrl+Tab" is read but "Ctrl+Shift+Tab" is
  // not: after "ctrl+" is taken off, "shift+tab" remains and matches no key.
  for (const auto& [prefix, modifier] : {std::pair<std::string, tesnav::ui::Keys>{"shift+", tesnav::ui::Keys::Shift},
                                         {"ctrl+", tesnav::ui::Keys::Ctrl},
                                         {"alt+", tesnav::ui::Keys::Alt}})
    if (rest.rfind(prefix, 0) == 0) {
      held = held | modifier;
      rest = rest.substr(prefix.size());
    }
  for (const KeyName& k : kKeys)
    if (rest == k.name) return key = k.key, true;
  // A letter or digit: its own key (the mnemonic with Alt).
  if (rest.size() == 1 && ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= '0' && rest[0] <= '9'))) {
    // Virtual keys of letters are their capital ASCII codes: "Alt+D" leaves "d", which gives 100 -
    // 97 + 65 = 68, the code of D. Digits are already their own codes.
    key = rest[0] >= 'a' ? rest[0] - 'a' + 'A' : rest[0];
    return true;
  }
  return false;
}

}  // namespace

bool knownKey(const std::string& name) {
  int key = 0;
  tesnav::ui::Keys held;
  return parseKey(name, key, held);
}

std::string focusLine() {
  HWND focus = GetFocus();
  if (!focus) return "focus: none";
  return "focus: " + narrow(tesnav::ui::className(focus)) + ": " + narrow(tesnav::ui::text(focus));
}

bool pressKey(HWND window, const std::u16string& name, std::string& error) {
  int key = 0;
  tesnav::ui::Keys held;
  if (!parseKey(narrow(name), key, held)) return fail(error, "no key \"" + narrow(name) + "\"");
  // The first key goes where the window puts the focus when it shows.
  HWND top = GetAncestor(window, GA_ROOT), focus = GetFocus();
  // Focus anywhere in the same top-level window is left alone, the sheet's own buttons included,
  // so that a run of keys such as Tab, Tab, Space goes on from where the last one led.
  if (!focus || (focus != top && !IsChild(top, focus))) SetFocus(window);
  tesnav::ui::key(key, held);
  return true;
}

// The sheet's own Help and Apply buttons serve every page: by their English
// names in any language, or as they are shown.
bool clickSheetButton(HWND frame, const std::u16string& target) {
  // 0 stands for a target that is neither name; it equals no button id, so only the shown text can
  // match then.
  const int named = target == u"Help" ? IDC_PS_HELP : target == u"Apply" || target == u"&Apply" ? IDC_PS_APPLYNOW : 0;
  for (int id : {IDC_PS_APPLYNOW, IDC_PS_HELP}) {
    HWND button = GetDlgItem(frame, id);
    if (button && IsWindowVisible(button) && (id == named || tesnav::ui::text(button) == target))
      return tesnav::ui::click(button);
  }
  return false;
}

bool runAction(HWND page, const Action& action, std::string& error) {
  switch (action.kind) {
    // Turning pages is left to the caller, so this returns false without setting an error.
    case Action::Page:
      return false;
    case Action::Key:
      return pressKey(page, action.target, error);
    case Action::Click:
      // The page comes first, so its own Help control wins over the sheet's. fail() returns false,
      // which makes the whole chain false once the error is set.
      return clickCaption(page, action.target) || clickSheetButton(GetParent(page), action.target) ||
             fail(error, "no control \"" + narrow(action.target) + "\"");
    case Action::Enter:
      return enterText(page, action.target, action.text) || fail(error, "no field \"" + narrow(action.target) + "\"");
    case Action::Tab:
      return pickTab(page, action.target) || fail(error, "no tab \"" + narrow(action.target) + "\"");
    case Action::Scroll:
      return scrollArea(page, std::stoi(narrow(action.target))) || fail(error, "nothing scrolls on the page");
  }
  return false;
}

namespace {

// A hook procedure is given no pointer of the caller's, so what it needs and what it records lie
// here.
std::vector<std::u16string> g_titles;
std::u16string g_ignored;
std::string g_png;
std::function<void(HWND)> g_onShown;
HHOOK g_hook = nullptr;

// This kind of hook runs after the window has handled the message, so at WM_INITDIALOG the dialog
// has already set its title and user data.
LRESULT CALLBACK afterMessage(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  // The pages of a property sheet are dialogs too and get WM_INITDIALOG, but as child windows they
  // are left out here.
  const bool topLevel = sent && !(GetWindowLongPtrW(sent->hwnd, GWL_STYLE) & WS_CHILD);
  // The dialogs of screens carry their screen in their user data; message boxes do not.
  const bool screenDialog = topLevel && GetWindowLongPtrW(sent->hwnd, GWLP_USERDATA) != 0;
  if (code >= 0 && screenDialog && sent->message == WM_INITDIALOG && tesnav::ui::text(sent->hwnd) != g_ignored) {
    g_titles.push_back(tesnav::ui::text(sent->hwnd));
    // The title has just been added, so a size of 1 means the first dialog. The picture is taken
    // before the callback can change anything in it.
    if (!g_png.empty() && g_titles.size() == 1) tesnav::ui::savePng(sent->hwnd, g_png);
    if (g_onShown) g_onShown(sent->hwnd);
  }
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

ShownDialogs::ShownDialogs(std::u16string sheetTitle, std::string png, std::function<void(HWND)> onShown) {
  g_titles.clear();
  g_onShown = std::move(onShown);
  g_ignored = std::move(sheetTitle);
  g_png = std::move(png);
  // Installed last, when the state it reads is ready. It is tied to this thread, so windows of
  // other threads are not seen.
  g_hook = SetWindowsHookExW(WH_CALLWNDPROCRET, afterMessage, nullptr, GetCurrentThreadId());
}

ShownDialogs::~ShownDialogs() {
  if (g_hook) UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  // Dropped with the recorder, because the callback may refer to variables of the caller that end
  // soon after.
  g_onShown = nullptr;
}

// Refers to the shared list, which the next recorder empties.
const std::vector<std::u16string>& ShownDialogs::titles() const { return g_titles; }

std::vector<std::string> afterSheetLines(const ShownDialogs& shown) {
  std::vector<std::string> lines;
  for (const std::u16string& title : shown.titles()) lines.push_back("dialog shown: " + narrow(title));
  for (const tesnav::shell::Execution& run : tesnav::shell::executions())
    lines.push_back("opened: " + narrow(run.verb) + " " + narrow(run.file));
  // The help file is a copy in the user's folder: only its topic is told.
  for (const tesnav::htmlhelp::Call& call : tesnav::htmlhelp::calls()) {
    // In "help.chm::/topic.htm" the part after the two colons, "/topic.htm", is told; a name
    // without them is told whole.
    const size_t topic = call.file.find(u"::");
    const std::u16string shown = topic == std::u16string::npos ? call.file : call.file.substr(topic + 2);
    lines.push_back("help: " + narrow(shown) + (call.opened ? "" : " (no help file)"));
  }
  return lines;
}
