#include "UserSteps.h"

#include "SheetPages.h"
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

bool runStep(HWND window, const Action& action, std::string& error) {
    switch (action.kind) {
        case Action::Click:
            return clickCaption(window, action.target) || fail(error, "no control \"" + narrow(action.target) + "\"");
        case Action::Enter:
            return enterText(window, action.target, action.text) ||
                   fail(error, "no field \"" + narrow(action.target) + "\"");
        case Action::Tab:
            return pickTab(window, action.target) || fail(error, "no tab \"" + narrow(action.target) + "\"");
        case Action::Scroll:
            return scrollArea(window, std::stoi(narrow(action.target))) || fail(error, "nothing scrolls on the page");
        case Action::Open:
            break;
    }
    return false;
}

// The dialog's steps, its controls, its picture, then OK (or Cancel); a
// dialog that refuses OK is cancelled after its lines are taken.
void workInDialog(HWND dialog, const DialogSteps& steps, std::vector<std::string>& lines, std::string& error) {
    lines.push_back("dialog: " + narrow(tesnav::ui::text(dialog)));
    for (const Action& action : steps.actions)
        if (error.empty()) runStep(dialog, action, error);
    if (error.empty() && !steps.png.empty() && !tesnav::ui::savePng(dialog, steps.png)) error = "cannot write " + steps.png;
    if (error.empty() && !steps.cancel) tesnav::ui::click(GetDlgItem(dialog, IDOK));
    if (IsWindow(dialog)) {
        if (!steps.cancel && error.empty()) lines.push_back("dialog kept open: OK refused");
        const std::vector<std::string> controls = controlLines(dialog);
        lines.insert(lines.end(), controls.begin(), controls.end());
        tesnav::ui::closeBox(dialog);
        lines.push_back("dialog closed: cancelled");
    } else {
        lines.push_back("dialog closed: OK");
    }
}

// The dialogs of screens carry their screen in their user data; message boxes do not.
bool isScreenDialog(HWND modal) { return GetWindowLongPtrW(modal, GWLP_USERDATA) != 0; }

}  // namespace

namespace {

// The steps for the dialog an --open step waits for; null while none is awaited.
const DialogSteps* g_awaited = nullptr;
bool g_opened = false;

}  // namespace

bool takeOpenedDialog(HWND modal, std::vector<std::string>& lines, std::string& error) {
    if (!g_awaited || !isScreenDialog(modal)) return false;
    const DialogSteps* steps = g_awaited;
    g_awaited = nullptr;
    g_opened = true;
    workInDialog(modal, *steps, lines, error);
    return true;
}

bool runAction(HWND page, const Action& action, const DialogSteps& dialog, std::string& error) {
    if (action.kind != Action::Open) return runStep(page, action, error);
    g_awaited = &dialog;
    g_opened = false;
    const bool clicked = clickCaption(page, action.target);
    g_awaited = nullptr;
    if (!clicked) return fail(error, "no control \"" + narrow(action.target) + "\"");
    if (!g_opened && error.empty()) return fail(error, "\"" + narrow(action.target) + "\" opened no dialog");
    return error.empty();
}

namespace {

std::vector<std::u16string> g_titles;
std::u16string g_ignored;
std::string g_png;
HHOOK g_hook = nullptr;

LRESULT CALLBACK afterMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    const bool topLevel = sent && !(GetWindowLongPtrW(sent->hwnd, GWL_STYLE) & WS_CHILD);
    if (code >= 0 && topLevel && sent->message == WM_INITDIALOG && isScreenDialog(sent->hwnd) &&
        tesnav::ui::text(sent->hwnd) != g_ignored) {
        g_titles.push_back(tesnav::ui::text(sent->hwnd));
        if (!g_png.empty() && g_titles.size() == 1) tesnav::ui::savePng(sent->hwnd, g_png);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

ShownDialogs::ShownDialogs(std::u16string sheetTitle, std::string png) {
    g_titles.clear();
    g_ignored = std::move(sheetTitle);
    g_png = std::move(png);
    g_hook = SetWindowsHookExW(WH_CALLWNDPROCRET, afterMessage, nullptr, GetCurrentThreadId());
}

ShownDialogs::~ShownDialogs() {
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
}

const std::vector<std::u16string>& ShownDialogs::titles() const { return g_titles; }

std::vector<std::string> afterSheetLines(const ShownDialogs& shown) {
    std::vector<std::string> lines;
    for (const std::u16string& title : shown.titles()) lines.push_back("dialog shown: " + narrow(title));
    for (const tesnav::shell::Execution& run : tesnav::shell::executions())
        lines.push_back("opened: " + narrow(run.verb) + " " + narrow(run.file));
    return lines;
}
