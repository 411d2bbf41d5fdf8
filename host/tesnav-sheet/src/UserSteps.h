// What tesnav-sheet does on a page as the user: the steps of the command
// line in their order (clicks, entries, tabs, the wheel, a dialog opened
// and worked in), and what the sheet showed besides its pages: dialogs that
// appeared without waiting for the user and the addresses handed to the
// browser.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

struct Action {
    enum Kind { Click, Enter, Tab, Scroll, Open } kind;
    std::u16string target, text;
};

// The steps in the dialog an --open step opens; it closes with OK unless cancel.
struct DialogSteps {
    std::vector<Action> actions;  // clicks and entries only
    std::string png;
    bool cancel = false;
};

// Runs one step on the page; false (with the error) when the page has no
// such control, field or tab. An --open step presses the button and waits
// for takeOpenedDialog to work in the dialog it opens.
bool runAction(HWND page, const Action& action, const DialogSteps& dialog, std::string& error);

// Works in the dialog an --open step waits for (its steps, lines, then OK
// or Cancel); false for any other modal window.
bool takeOpenedDialog(HWND modal, std::vector<std::string>& lines, std::string& error);

// Records the title of every dialog but the sheet that the process shows
// (and, with a file, a picture of the first one) while it lives.
class ShownDialogs {
public:
    ShownDialogs(std::u16string sheetTitle, std::string png);
    ~ShownDialogs();
    ShownDialogs(const ShownDialogs&) = delete;
    ShownDialogs& operator=(const ShownDialogs&) = delete;
    const std::vector<std::u16string>& titles() const;
};

// "dialog shown: <title>" and "opened: <verb> <address>" lines.
std::vector<std::string> afterSheetLines(const ShownDialogs& shown);
