// The window table: handles, top-level z-order, the posted queue and the
// settings tests change.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

namespace tesnav::user {

ControlState::~ControlState() = default;

// Writes the rectangle directly and sends no messages; the top edge stays.
void setWindowHeight(HWND hwnd, int height) {
  if (Window* w = find(hwnd)) w->rect.bottom = w->rect.top + height;
}

Table& table() {
  static Table t;
  return t;
}

void unlink(Window& w) {
  auto& t = table();
  // Leaves w.parent as it was, so a caller that moves the window sets it afterwards.
  if (w.parent) {
    if (Window* p = find(w.parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
    }
  } else {
    auto& c = t.topLevels;
    c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
  }
}

// Returns the live list, not a copy: creating or destroying windows changes it under the caller.
std::vector<HWND>& siblingsOf(Window& w) {
  if (w.parent)
    if (Window* p = find(w.parent)) return p->children;
  return table().topLevels;
}

LRESULT invalid(DWORD error) {
  SetLastError(error);
  return 0;
}

// The pointer is good only while the entry stays in the table. Code that sends messages and needs
// the window afterwards uses hold.
Window* find(HWND hwnd) {
  auto& w = table().windows;
  auto it = w.find(hwnd);
  return it == w.end() ? nullptr : it->second.get();
}

std::shared_ptr<Window> hold(HWND hwnd) {
  auto& w = table().windows;
  auto it = w.find(hwnd);
  return it == w.end() ? nullptr : it->second;
}

const std::vector<HWND>& topLevels() { return table().topLevels; }

// A WS_CHILD window whose parent was taken away counts as top-level too.
bool isTopLevel(const Window& w) { return !(w.style & WS_CHILD) || !w.parent; }

// An unknown handle comes back unchanged.
HWND rootOf(HWND hwnd) {
  Window* w = find(hwnd);
  while (w && w->parent) {
    hwnd = w->parent;
    w = find(hwnd);
  }
  return hwnd;
}

Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace tesnav::user
