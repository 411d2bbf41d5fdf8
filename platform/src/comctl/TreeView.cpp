// The tree view (SysTreeView32): a tree of text items that expand and
// collapse, one of them selected, scrolled so that a chosen item is the
// first visible one.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../user/UserInternal.h"
#include "ComctlInternal.h"

namespace tesnav::comctl {

namespace {

// Keeps the items of a tree in a map and answers the tree-view messages from it. An item's key,
// counted up from 1, is also the HTREEITEM given to callers, which leaves 0 free to mean "none" or
// "the root". Links run both ways by key: a parent's list (or roots) holds the order of its
// children, and each child names its parent. The rows on display are not stored; visibleRows
// flattens the expanded part of the tree anew for painting and scrolling. Handlers that change
// items, expansion or selection finish with rowsChanged, which brings the scroll bar up to date
// and asks for a repaint.
struct Node {
  std::u16string text;
  LPARAM param = 0;
  int image = 0;
  int selectedImage = 0;
  UINT state = 0;
  uintptr_t parent = 0;  // 0: the root
  std::vector<uintptr_t> children;
};

struct TreeState : user::ControlState {
  std::map<uintptr_t, Node> nodes;
  std::vector<uintptr_t> roots;
  // Never set back, even when all items are deleted, so a handle to a deleted item cannot come to
  // mean a newer one.
  uintptr_t next = 1;
  uintptr_t selected = 0;
  // The item at the top of the view; 0 stands for the first row.
  uintptr_t firstVisible = 0;
};

TreeState& state(HWND hwnd) { return user::state<TreeState>(hwnd); }

uintptr_t idOf(HTREEITEM item) { return reinterpret_cast<uintptr_t>(item); }

// A nonzero parent must be in the map: operator[] would otherwise add an empty node under that
// key. Callers check the parent first or take it from a stored node.
std::vector<uintptr_t>& siblings(TreeState& s, uintptr_t parent) { return parent ? s.nodes[parent].children : s.roots; }

void removeTree(TreeState& s, uintptr_t id) {
  auto it = s.nodes.find(id);
  if (it == s.nodes.end()) return;
  // A copy, because each recursive call erases its own key from this node's children, which would
  // upset a loop over the list itself.
  const std::vector<uintptr_t> children = it->second.children;
  for (uintptr_t c : children) removeTree(s, c);
  // The key leaves its parent's list before the node is erased, since the node is what tells which
  // list that is.
  auto& list = siblings(s, s.nodes[id].parent);
  list.erase(std::remove(list.begin(), list.end(), id), list.end());
  // Neither field may name an erased node; 0 means no selection here, and the first row for the
  // one below.
  if (s.selected == id) s.selected = 0;
  if (s.firstVisible == id) s.firstVisible = 0;
  s.nodes.erase(id);
}

// Visible items in display order with their depth.
void visible(TreeState& s, const std::vector<uintptr_t>& list, int depth, std::vector<std::pair<uintptr_t, int>>& out) {
  // Depth first, each parent ahead of its children. An expanded A with child B, followed by a root
  // C, gives (A,0), (B,1), (C,0). Children of a collapsed item are left out, even if they are
  // expanded themselves.
  for (uintptr_t id : list) {
    out.emplace_back(id, depth);
    const Node& n = s.nodes[id];
    if (n.state & TVIS_EXPANDED) visible(s, n.children, depth + 1, out);
  }
}

int rowsPerPage(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  // Counts whole rows: if a row were 16 pixels high, a client height of 100 would give 6. The
  // minimum of 1 keeps paging moving in a control lower than one row.
  return std::max(1, static_cast<int>(client.bottom / TREEVIEW_ROW_HEIGHT));
}

std::vector<std::pair<uintptr_t, int>> visibleRows(TreeState& s) {
  std::vector<std::pair<uintptr_t, int>> rows;
  visible(s, s.roots, 0, rows);
  return rows;
}

int firstRow(TreeState& s, const std::vector<std::pair<uintptr_t, int>>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first == s.firstVisible) return static_cast<int>(i);
  // Reached when firstVisible is 0 or lies under a collapsed ancestor; the view then starts at the
  // top.
  return 0;
}

// After the rows changed: a vertical scroll bar shows while they do not all
// fit (unless TVS_NOSCROLL), its thumb at the first row in view. The first
// row in view stays where TVM_SELECTITEM put it.
void rowsChanged(HWND hwnd) {
  TreeState& s = state(hwnd);
  const std::vector<std::pair<uintptr_t, int>> rows = visibleRows(s);
  const int perPage = rowsPerPage(hwnd);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const bool scrolls = !(style & TVS_NOSCROLL) && static_cast<int>(rows.size()) > perPage;
  // The bar is touched only when its state has to change. Should showing it bring a WM_SIZE back
  // to this function, the comparison finds the style already set and does not ask again.
  if (scrolls != ((style & WS_VSCROLL) != 0)) ShowScrollBar(hwnd, SB_VERT, scrolls);
  if (scrolls) {
    // The maximum is the last row's index and the page is the row count in view. With 30 rows and
    // 10 to a page the range is 0 to 29, and the thumb stops at 20, the same limit scrollTo uses.
    SCROLLINFO info{sizeof info,       SIF_ALL, 0, static_cast<int>(rows.size()) - 1, static_cast<UINT>(perPage),
                    firstRow(s, rows), 0};
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls to the row `to` (clamped so that the last page stays full).
void scrollTo(HWND hwnd, int to) {
  TreeState& s = state(hwnd);
  const std::vector<std::pair<uintptr_t, int>> rows = visibleRows(s);
  if (rows.empty()) return;
  // 30 rows with 10 to a page give 20. When the rows all fit the difference is zero or negative,
  // and the limit becomes 0.
  const int last = std::max(0, static_cast<int>(rows.size()) - rowsPerPage(hwnd));
  // The top is remembered as an item, not as a row number, so inserting or expanding rows above it
  // does not move the view to another item.
  s.firstVisible = rows[static_cast<size_t>(std::clamp(to, 0, last))].first;
  rowsChanged(hwnd);
}

// WM_VSCROLL: the rows move as the bar's part says.
void scrollBy(HWND hwnd, WPARAM wParam) {
  TreeState& s = state(hwnd);
  // Steps count from the row now at the top. The targets below may run past either end, as
  // scrollTo clamps them.
  const int first = firstRow(s, visibleRows(s));
  const int page = rowsPerPage(hwnd);
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      return scrollTo(hwnd, first - 1);
    case SB_LINEDOWN:
      return scrollTo(hwnd, first + 1);
    case SB_PAGEUP:
      return scrollTo(hwnd, first - page);
    case SB_PAGEDOWN:
      return scrollTo(hwnd, first + page);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      return scrollTo(hwnd, HIWORD(wParam));
    case SB_TOP:
      return scrollTo(hwnd, 0);
    case SB_BOTTOM:
      // The count of all items is at least the count of visible rows, so this overshoots and is
      // clamped to the last full page.
      return scrollTo(hwnd, static_cast<int>(s.nodes.size()));
    default:
      return;
  }
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  HGDIOBJ old = SelectObject(dc, user::fontOf(hwnd));
  RECT client;
  GetClientRect(hwnd, &client);
  user::fillRect(dc, client, gdi::systemColor(COLOR_WINDOW));
  TreeState& s = state(hwnd);
  const std::vector<std::pair<uintptr_t, int>> rows = visibleRows(s);
  const size_t first = static_cast<size_t>(firstRow(s, rows));
  SetBkMode(dc, TRANSPARENT);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  // Moves the root items right to leave room for their buttons at the left edge.
  const int rootIndent = (style & TVS_LINESATROOT) ? TREEVIEW_INDENT : 0;
  int y = 0;
  // Runs until y passes the client's bottom, so a row that is partly cut off is painted too,
  // although rowsPerPage does not count it.
  for (size_t i = first; i < rows.size() && y < client.bottom; ++i, y += TREEVIEW_ROW_HEIGHT) {
    const Node& n = s.nodes[rows[i].first];
    const int x = rootIndent + rows[i].second * TREEVIEW_INDENT;
    if ((style & TVS_HASBUTTONS) && !n.children.empty()) {
      // A nine-pixel box left of the label. The horizontal bar makes a minus; a collapsed item
      // gets the vertical bar as well, making a plus. For x = 20 the box spans 7 to 16 and the
      // vertical bar sits in its middle column, 11.
      RECT box{x - 13, y + 4, x - 4, y + 13};
      user::frameRect(dc, box, gdi::systemColor(COLOR_BTNSHADOW));
      user::fillRect(dc, RECT{box.left + 2, y + 8, box.right - 2, y + 9}, gdi::systemColor(COLOR_WINDOWTEXT));
      if (!(n.state & TVIS_EXPANDED))
        user::fillRect(dc, RECT{x - 9, box.top + 2, x - 8, box.bottom - 2}, gdi::systemColor(COLOR_WINDOWTEXT));
    }
    const bool selected = rows[i].first == s.selected;
    // Reaches the client's right edge, so the highlight covers the rest of the row and not just
    // the text.
    RECT label{x + 2, y, client.right, y + TREEVIEW_ROW_HEIGHT};
    if (selected) user::fillRect(dc, label, gdi::systemColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, gdi::systemColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    user::drawText(dc, label, n.text, 0, true);
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK treeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TVM_INSERTITEMW: {
      const auto* in = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
      if (!in) return 0;
      TreeState& s = state(hwnd);
      const uintptr_t parent = (!in->hParent || in->hParent == TVI_ROOT) ? 0 : idOf(in->hParent);
      // Refused before a key is taken or a list touched, so a failed insert leaves the tree as it
      // was.
      if (parent && !s.nodes.count(parent)) return 0;
      Node n;
      n.parent = parent;
      if (in->item.mask & TVIF_TEXT) n.text = in->item.pszText ? in->item.pszText : u"";
      if (in->item.mask & TVIF_PARAM) n.param = in->item.lParam;
      if (in->item.mask & TVIF_IMAGE) n.image = in->item.iImage;
      if (in->item.mask & TVIF_SELECTEDIMAGE) n.selectedImage = in->item.iSelectedImage;
      if (in->item.mask & TVIF_STATE) n.state = in->item.state & in->item.stateMask;
      const uintptr_t id = s.next++;
      auto& list = siblings(s, parent);
      // The end is the default: it serves TVI_LAST, a null hInsertAfter, and an item that is not
      // among this parent's children.
      auto at = list.end();
      if (in->hInsertAfter == TVI_FIRST) {
        at = list.begin();
      } else if (in->hInsertAfter == TVI_SORT) {
        // Goes before the first sibling with greater text, so equal texts keep their order of
        // insertion. "b" put among a, b, c lands between b and c. The comparison is by code unit,
        // hence case matters, and the place is right only if the siblings are in order already.
        at = std::find_if(list.begin(), list.end(), [&](uintptr_t o) { return s.nodes[o].text > n.text; });
      } else if (in->hInsertAfter && in->hInsertAfter != TVI_LAST) {
        auto found = std::find(list.begin(), list.end(), idOf(in->hInsertAfter));
        if (found != list.end()) at = found + 1;
      }
      list.insert(at, id);
      s.nodes[id] = n;
      rowsChanged(hwnd);
      return static_cast<LRESULT>(id);
    }
    case TVM_DELETEITEM: {
      TreeState& s = state(hwnd);
      HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
      // A null item clears the whole tree, just as TVI_ROOT does.
      if (!item || item == TVI_ROOT) {
        s.nodes.clear();
        s.roots.clear();
        s.selected = s.firstVisible = 0;
      } else {
        if (!s.nodes.count(idOf(item))) return FALSE;
        removeTree(s, idOf(item));
      }
      rowsChanged(hwnd);
      return TRUE;
    }
    case TVM_EXPAND: {
      TreeState& s = state(hwnd);
      auto it = s.nodes.find(idOf(reinterpret_cast<HTREEITEM>(lParam)));
      // An item without children cannot be expanded or collapsed, and its state stays unchanged.
      if (it == s.nodes.end() || it->second.children.empty()) return FALSE;
      UINT& st = it->second.state;
      // The low two bits hold the action: 1 collapse, 2 expand, 3 toggle. Flags above them are
      // dropped, and an action of 0 leaves the state alone.
      const UINT action = static_cast<UINT>(wParam) & 3;
      if (action == TVE_EXPAND)
        st |= TVIS_EXPANDED;
      else if (action == TVE_COLLAPSE)
        st &= ~TVIS_EXPANDED;
      else if (action == TVE_TOGGLE)
        st ^= TVIS_EXPANDED;
      rowsChanged(hwnd);
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(state(hwnd).nodes.size());
    case TVM_SELECTITEM: {
      TreeState& s = state(hwnd);
      const uintptr_t id = idOf(reinterpret_cast<HTREEITEM>(lParam));
      if (id && !s.nodes.count(id)) return FALSE;
      if (wParam == TVGN_CARET) {
        // The selection is held twice: paint goes by s.selected, while TVM_GETITEMW reports the
        // state bit. The old item's bit is cleared before s.selected is overwritten; a null item
        // just deselects.
        if (s.selected && s.nodes.count(s.selected)) s.nodes[s.selected].state &= ~TVIS_SELECTED;
        s.selected = id;
        if (id) s.nodes[id].state |= TVIS_SELECTED;
      } else if (wParam == TVGN_FIRSTVISIBLE) {
        // Its ancestors open so that it can be seen.
        for (uintptr_t p = id ? s.nodes[id].parent : 0; p; p = s.nodes[p].parent) s.nodes[p].state |= TVIS_EXPANDED;
        // Not limited to the last full page as scrollTo is, so an item near the end can stand at
        // the top with blank space below it.
        s.firstVisible = id;
      } else {
        return FALSE;
      }
      rowsChanged(hwnd);
      return TRUE;
    }
    case TVM_GETNEXTITEM: {
      TreeState& s = state(hwnd);
      const uintptr_t id = idOf(reinterpret_cast<HTREEITEM>(lParam));
      // May be the end iterator. Cases that need an item test for it; the root, caret and
      // first-visible queries ignore lParam.
      const auto node = s.nodes.find(id);
      switch (wParam) {
        case TVGN_ROOT:
          return s.roots.empty() ? 0 : static_cast<LRESULT>(s.roots.front());
        case TVGN_CARET:
          return static_cast<LRESULT>(s.selected);
        case TVGN_FIRSTVISIBLE:
          return static_cast<LRESULT>(s.firstVisible ? s.firstVisible : (s.roots.empty() ? 0 : s.roots.front()));
        case TVGN_CHILD:
          if (!id || lParam == reinterpret_cast<LPARAM>(TVI_ROOT))
            return s.roots.empty() ? 0 : static_cast<LRESULT>(s.roots.front());
          if (node == s.nodes.end() || node->second.children.empty()) return 0;
          return static_cast<LRESULT>(node->second.children.front());
        case TVGN_PARENT:
          return node == s.nodes.end() ? 0 : static_cast<LRESULT>(node->second.parent);
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
          if (node == s.nodes.end()) return 0;
          // A node's key is in its parent's list for as long as the node exists, so the search
          // below finds it. First and last siblings answer 0 for the missing neighbour.
          auto& list = siblings(s, node->second.parent);
          auto at = std::find(list.begin(), list.end(), id);
          if (wParam == TVGN_NEXT) return at + 1 < list.end() ? static_cast<LRESULT>(*(at + 1)) : 0;
          return at > list.begin() ? static_cast<LRESULT>(*(at - 1)) : 0;
        }
        default:
          return 0;
      }
    }
    case TVM_GETITEMW:
    case TVM_SETITEMW: {
      auto* item = reinterpret_cast<TVITEMW*>(lParam);
      TreeState& s = state(hwnd);
      if (!item) return FALSE;
      auto it = s.nodes.find(idOf(item->hItem));
      if (it == s.nodes.end()) return FALSE;
      Node& n = it->second;
      if (message == TVM_GETITEMW) {
        if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
          // Leaves room for the terminator: with cchTextMax 4, "Tree1" is returned as "Tre".
          const size_t len = std::min<size_t>(n.text.size(), item->cchTextMax - 1);
          std::copy_n(n.text.begin(), len, item->pszText);
          item->pszText[len] = 0;
        }
        if (item->mask & TVIF_PARAM) item->lParam = n.param;
        if (item->mask & TVIF_IMAGE) item->iImage = n.image;
        if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n.selectedImage;
        if (item->mask & TVIF_STATE) item->state = n.state & item->stateMask;
        // Worked out from the child list rather than stored, so it follows inserts and deletions.
        if (item->mask & TVIF_CHILDREN) item->cChildren = n.children.empty() ? 0 : 1;
      } else {
        if (item->mask & TVIF_TEXT) n.text = item->pszText ? item->pszText : u"";
        if (item->mask & TVIF_PARAM) n.param = item->lParam;
        if (item->mask & TVIF_IMAGE) n.image = item->iImage;
        if (item->mask & TVIF_SELECTEDIMAGE) n.selectedImage = item->iSelectedImage;
        // Bits outside stateMask survive: state 0x22 with mask 0x20 and new state 0 becomes 0x02.
        if (item->mask & TVIF_STATE) n.state = (n.state & ~item->stateMask) | (item->state & item->stateMask);
        // New state bits may include TVIS_EXPANDED, which changes the number of rows and not only
        // their look.
        rowsChanged(hwnd);
      }
      return TRUE;
    }
    case WM_VSCROLL:
      scrollBy(hwnd, wParam);
      return 0;
    case WM_MOUSEWHEEL: {
      // Three rows a notch.
      TreeState& s = state(hwnd);
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // Turning the wheel away from the user gives a positive delta and moves towards the top:
      // from row 10, a delta of 120 goes to row 7. From row 1 the target is -2, which is clamped
      // to 0.
      scrollTo(hwnd, firstRow(s, visibleRows(s)) - 3 * notches);
      return 0;
    }
    case WM_SIZE:
      // A new height changes how many rows fit, and with it the need for a scroll bar and the page
      // size.
      rowsChanged(hwnd);
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
      paint(hwnd);
      return 0;
    // Reported as erased because paint fills the whole client area itself; erasing first would
    // only flicker.
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::comctl
