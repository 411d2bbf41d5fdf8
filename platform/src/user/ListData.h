// The list data shared by ListBox and ComboBox.
#pragma once
#include <string>
#include <vector>

#include "ControlKit.h"

namespace tesnav::user {

struct ListItem {
  std::u16string text;
  LPARAM data = 0;
  bool selected = false;
};

struct ListState : ControlState {
  std::vector<ListItem> items;
  int current = -1;
  int top = 0;
  int horizontalExtent = 0;
  std::vector<int> tabStops;
  bool dropped = false;
  std::u16string editText;
  int itemHeight = 13;
  // Drop-down combo boxes: the window is the selection field; the list,
  // when dropped, hangs below it at dropHeight.
  int fieldHeight = 21;
  int dropHeight = 0;
  bool sizing = false;
  HWND dropList = nullptr;  // the "ComboLBox" pop-up while dropped
  // List boxes: the scroll bars the window was made with (WS_VSCROLL,
  // WS_HSCROLL), each shown only while the entries need it.
  DWORD barsAsked = 0;
};

// Index of the first item after `after` (wrapping) that equals or starts with `text`, case-blind.
int listFind(const ListState& s, int after, const std::u16string& text, bool exact);
// Copies text into a caller's buffer (LB_GETTEXT, CB_GETLBTEXT).
LRESULT copyText(const std::u16string& text, LPARAM out);
void paintList(HWND hwnd, ListState& s, const RECT& area, HDC dc);
// The list messages (LB_*, and CB_* mapped onto them); `handled` false for others.
LRESULT listMessage(HWND hwnd, ListState& s, UINT message, WPARAM wParam, LPARAM lParam, bool combo, bool& handled);
// A selection the user made: the new item, then the notification.
void userSelect(HWND hwnd, ListState& s, int index, bool combo);
int itemAt(HWND hwnd, ListState& s, int y);
// The item Up, Down, Home or End moves to (-1 for other keys or no items).
int itemForKey(const ListState& s, int virtualKey);
// Drops a combo box's list (a "ComboLBox" pop-up below a drop-down combo box)
// or closes it; no notification.
void setDropped(HWND combo, ListState& s, bool dropped);

}  // namespace tesnav::user
