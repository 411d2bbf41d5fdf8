// What tesnav-sheet does on a page as the user: the steps of the command
// line in their order (pages turned, clicks, entries, tabs, the wheel, keys),
// and what the sheet
// showed besides its pages: dialogs that appeared without waiting for the
// user and the addresses handed to the browser.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows.h"

struct Action {
  enum Kind { Click, Enter, Tab, Scroll, Key, Page } kind;
  std::u16string target, text;
};

// A key as the command line names it ("Tab", "Shift+Tab", "Enter", "Space",
// "Escape", "Left", "Right", "Up", "Down", "Alt+D" for a mnemonic); false
// for a name it does not know.
bool knownKey(const std::string& name);
// Presses the key in the page or dialog (where it puts the focus when the
// focus is not in it yet); false (with the error) for a key it does not know.
bool pressKey(HWND window, const std::u16string& name, std::string& error);
// Runs one step on the page (a Page step is the caller's); false (with the
// error) when the page has no such control, field or tab, or nothing on it
// scrolls.
bool runAction(HWND page, const Action& action, std::string& error);
// "focus: <class>: <text>" of the window that has the keyboard focus.
std::string focusLine();

// Records the title of every dialog but the sheet that the process shows
// (and, with a file, a picture of the first one; and hands each to onShown)
// while it lives.
class ShownDialogs {
 public:
  ShownDialogs(std::u16string sheetTitle, std::string png, std::function<void(HWND)> onShown = {});
  ~ShownDialogs();
  ShownDialogs(const ShownDialogs&) = delete;
  ShownDialogs& operator=(const ShownDialogs&) = delete;
  const std::vector<std::u16string>& titles() const;
};

// "dialog shown: <title>", "opened: <verb> <address>" and "help: <topic>" lines.
std::vector<std::string> afterSheetLines(const ShownDialogs& shown);
