#include "UserSteps.h"

#include "SheetPages.h"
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

bool runAction(HWND page, const Action& action, std::string& error) {
  switch (action.kind) {
    case Action::Click:
      // The sheet's own Help button serves every page.
      return clickCaption(page, action.target) ||
             (action.target == u"Help" && clickCaption(GetParent(page), action.target)) ||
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

std::vector<std::u16string> g_titles;
std::u16string g_ignored;
std::string g_png;
std::function<void(HWND)> g_onShown;
HHOOK g_hook = nullptr;

LRESULT CALLBACK afterMessage(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  const bool topLevel = sent && !(GetWindowLongPtrW(sent->hwnd, GWL_STYLE) & WS_CHILD);
  // The dialogs of screens carry their screen in their user data; message boxes do not.
  const bool screenDialog = topLevel && GetWindowLongPtrW(sent->hwnd, GWLP_USERDATA) != 0;
  if (code >= 0 && screenDialog && sent->message == WM_INITDIALOG && tesnav::ui::text(sent->hwnd) != g_ignored) {
    g_titles.push_back(tesnav::ui::text(sent->hwnd));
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
  g_hook = SetWindowsHookExW(WH_CALLWNDPROCRET, afterMessage, nullptr, GetCurrentThreadId());
}

ShownDialogs::~ShownDialogs() {
  if (g_hook) UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  g_onShown = nullptr;
}

const std::vector<std::u16string>& ShownDialogs::titles() const { return g_titles; }

std::vector<std::string> afterSheetLines(const ShownDialogs& shown) {
  std::vector<std::string> lines;
  for (const std::u16string& title : shown.titles()) lines.push_back("dialog shown: " + narrow(title));
  for (const tesnav::shell::Execution& run : tesnav::shell::executions())
    lines.push_back("opened: " + narrow(run.verb) + " " + narrow(run.file));
  // The help file is a copy in the user's folder: only its topic is told.
  for (const tesnav::htmlhelp::Call& call : tesnav::htmlhelp::calls()) {
    const size_t topic = call.file.find(u"::");
    const std::u16string shown = topic == std::u16string::npos ? call.file : call.file.substr(topic + 2);
    lines.push_back("help: " + narrow(shown) + (call.opened ? "" : " (no help file)"));
  }
  return lines;
}
