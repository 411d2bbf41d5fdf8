// The pages of a sheet as tesnav-sheet reads and turns them: the tabs by
// title, the page the sheet opened on, and the controls of a page the
// user-interface library built, as a user sees and clicks them.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

// "page N: <title>" for every tab of the sheet, then "start page: <title>
// (<width> x <height>)" of the page it shows.
std::vector<std::string> pageLines(HWND frame);
// The titles of the sheet's tabs, in their order.
std::vector<std::u16string> tabTitles(HWND frame);
// The titles of the sheet's pages, as a list: "Basic, Layout, Quality".
std::string pageTitles(HWND frame);
// "sheet buttons: OK | Cancel | Apply (disabled) | Help": the sheet's own
// buttons as they stand.
std::string sheetButtonsLine(HWND frame);
// A caption as it reads: "&&" is one "&", a single "&" only marks the
// mnemonic, and a mark of its own in parentheses ("給紙トレイ(&I)") goes whole.
std::u16string withoutMnemonics(const std::u16string& caption);
// Turns to the page of that title (with or without its mnemonic marks, in
// any case, or loosely as a setting's label is: "papertrays" for "Paper
// Trays"); the title turned to, empty when the sheet has none, or more than
// one answers to it.
std::u16string turnTo(HWND frame, const std::u16string& title);
// "  <class>: <text>" for each visible control of a page the user-interface
// library built, pictures as "Picture" (check boxes with " [x]" or " [ ]",
// a list box's selected entry, a tab row's titles with the chosen one in
// brackets, a scroll bar's position, " (disabled)" where so), the controls
// of a sub-screen's area indented below; none for the built-in item page.
// Below its line, indented: a tree view's items, a multi-line text's further
// lines, and with rows each row of a list view ("cell | cell").
std::vector<std::string> controlLines(HWND page, bool rows = false);
// The cells of each row of a list view, its columns in their order.
std::vector<std::vector<std::u16string>> listViewCells(HWND listView);
// Clicks the visible control of the page whose caption (with or without its
// mnemonic marks) that is, or whose
// line says so ("Picture: Orientation").
bool clickCaption(HWND page, const std::u16string& caption);
// Types the text into the field that follows the caption (read without its
// mnemonic marks), or picks the entry of that text of a drop-down list or
// list box;
// false when the page has no such enabled field or entry. What the field
// does not take is left out, as for a user typing (enterField tells it).
bool enterText(HWND page, const std::u16string& caption, const std::u16string& text);
// What typing into a field came to: typed whole; no such enabled field or
// entry; or refused, the field keeping less than was typed (longer than
// it takes, characters it does not take), `rule` then saying what the
// field takes ("\"User ID\" takes at most 8 characters (10 were typed)").
struct FieldEntry {
  enum Outcome { Typed, NoField, Refused } outcome;
  std::string rule;
};
FieldEntry enterField(HWND page, const std::u16string& caption, const std::u16string& text);
// The page's fields in their order: each caption (without its mnemonic
// marks) with the field's text as it stands.
struct PageField {
  std::u16string caption, text;
};
std::vector<PageField> pageFields(HWND page);
// Picks the tab of that title in the page's tab menu (or the icon of that
// caption in its icon menu); false when it has none.
bool pickTab(HWND page, const std::u16string& caption);
// Turns the mouse wheel over the page's scrolled area, notches down (up when
// negative); false when nothing on the page scrolls.
bool scrollArea(HWND page, int notches);
