/*
 * Drives the tree view control through its window messages and checks structure, expansion,
 * scrolling and deletion. insert() builds the tree and returns item handles, which the tests keep
 * to compare with what the control reports; dump() turns the structure into one string. The second
 * test follows the first visible row through each kind of scrolling, so each of its steps starts
 * from the row where the one before ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commctrl.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"

namespace {

// Returns the new item's handle, or null when the control refuses the insertion, for example
// because the parent is not one of its items.
HTREEITEM insert(HWND tree, HTREEITEM parent, const char16_t* text, HTREEITEM after = TVI_LAST) {
  TVINSERTSTRUCTW in{};
  in.hParent = parent;
  in.hInsertAfter = after;
  in.item.mask = TVIF_TEXT;
  in.item.pszText = const_cast<LPWSTR>(text);
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

// The tree as "a(b,c),d", read back through TVM_GETNEXTITEM / TVM_GETITEMW.
std::u16string dump(HWND tree, HTREEITEM first) {
  // Walks the siblings from first and calls itself on each one's first child. Fonts with children
  // Mono and Sans, followed by Forms, gives "Fonts(Mono,Sans),Forms". A null first gives an empty
  // string.
  std::u16string out;
  for (HTREEITEM i = first; i;
       i = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(i)))) {
    WCHAR text[64] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = i;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // Each level builds its own string, so no comma follows an opening bracket.
    if (!out.empty()) out += u",";
    out += text;
    auto child =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(i)));
    if (child) out += u"(" + dump(tree, child) + u")";
  }
  return out;
}

TEST(TreeView, InsertExpandScrollAndDeleteAll) {
  InitCommonControls();
  HWND frame =
      CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr, nullptr, nullptr);
  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", 0x50830017u, 0, 0, 200, 120, frame, nullptr, nullptr, nullptr);
  HTREEITEM fonts = insert(tree, TVI_ROOT, u"Fonts");
  HTREEITEM arial = insert(tree, fonts, u"Sans");
  insert(tree, fonts, u"Serif");
  insert(tree, TVI_ROOT, u"Forms");
  // Inserted last but placed with TVI_FIRST, so Mono comes before Sans in the dump.
  insert(tree, fonts, u"Mono", TVI_FIRST);
  ASSERT_NE(nullptr, arial);
  EXPECT_EQ(u"Fonts(Mono,Sans,Serif),Forms",
            dump(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0))));
  EXPECT_EQ(5, SendMessageW(tree, TVM_GETCOUNT, 0, 0));
  EXPECT_EQ(nullptr, insert(tree, reinterpret_cast<HTREEITEM>(999), u"x"));  // no such parent
  EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(fonts)));
  TVITEMW st{};
  st.mask = TVIF_STATE;
  st.hItem = fonts;
  // The mask limits the returned state to the expanded bit, so the comparison below can be exact.
  st.stateMask = TVIS_EXPANDED;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(TVIS_EXPANDED, st.state);
  // Sans can head the view only because its parent was expanded above.
  EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(arial)));
  EXPECT_EQ(reinterpret_cast<LRESULT>(arial), SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  // Lets pending painting finish before the picture is saved.
  tesnav::ui::pumpUntilIdle();
  EXPECT_TRUE(tesnav::ui::savePng(frame, tesnav::testing::tempFolder() + "/tree.png"));
  // Deleting TVI_ROOT removes all items, not a single one.
  EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(0, SendMessageW(tree, TVM_GETCOUNT, 0, 0));
  EXPECT_EQ(0, SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  DestroyWindow(frame);
}

TEST(TreeView, RowsThatDoNotFitScrollWithABarTheWheelAndTheBarsParts) {
  InitCommonControls();
  HWND frame =
      CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr, nullptr, nullptr);
  // The height is exactly six rows, which gives the page size and the limits used below.
  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0, 150,
                              6 * TREEVIEW_ROW_HEIGHT, frame, nullptr, nullptr, nullptr);
  std::vector<HTREEITEM> rows;
  for (int i = 0; i < 4; ++i) rows.push_back(insert(tree, TVI_ROOT, u"row"));
  EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);  // four rows fit
  for (int i = 4; i < 20; ++i) rows.push_back(insert(tree, TVI_ROOT, u"row"));
  ASSERT_TRUE(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);
  // Returns minimum, maximum, page and position, in that order.
  auto bar = [&] {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(tree, SB_VERT, &info);
    return std::vector<int>{info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos};
  };
  auto first = [&] { return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)); };
  // Twenty rows are numbered 0 to 19 with a page of 6, so the top row can be at most 20 - 6 = 14.
  EXPECT_EQ((std::vector<int>{0, 19, 6, 0}), bar());
  // A notch of the wheel moves three rows; the bar's parts move a row, a page, or to the end.
  SetFocus(tree);
  // A negative delta scrolls down, here from row 0 to row 3.
  tesnav::ui::wheel(tree, -WHEEL_DELTA);
  EXPECT_EQ(rows[3], first());
  tesnav::ui::scroll(tree, SB_VERT, SB_LINEDOWN);
  EXPECT_EQ(rows[4], first());
  // A page is the six visible rows: 4 + 6 = 10.
  tesnav::ui::scroll(tree, SB_VERT, SB_PAGEDOWN);
  EXPECT_EQ(rows[10], first());
  EXPECT_EQ(10, bar()[3]);
  tesnav::ui::scroll(tree, SB_VERT, SB_BOTTOM);
  EXPECT_EQ(rows[14], first());  // the last page stays full
  // Dragging the thumb sets an absolute position, wherever the view was before.
  tesnav::ui::scroll(tree, SB_VERT, SB_THUMBTRACK, 2);
  EXPECT_EQ(rows[2], first());
  // Five notches ask for 15 rows up from row 2, and the view stops at row 0.
  tesnav::ui::wheel(tree, 5 * WHEEL_DELTA);
  EXPECT_EQ(rows[0], first());
  // With rows taken away until they fit, the bar goes.
  for (int i = 19; i >= 5; --i) SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(rows[i]));
  // Rows 0 to 4 remain, five in a window of six.
  EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL);
  DestroyWindow(frame);
}

}  // namespace
