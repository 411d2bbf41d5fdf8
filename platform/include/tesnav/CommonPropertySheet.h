// What tests do with the item page of the common property sheet (the page
// that CPSFUNC_ADD_PCOMPROPSHEETUIW builds from a COMPROPSHEETUI): its
// controls by id, its tree rows as the user reads them, and a click on the
// row of an item.
#pragma once
#include <string>
#include <vector>

#include "tesnav/Windows.h"

namespace tesnav::cpsui {

// Control ids of the item page.
constexpr int kTreeId = 0x4001;    // SysTreeView32: one row per item not hidden
constexpr int kLabelId = 0x4002;   // Static: the name of the selected item
constexpr int kListId = 0x4003;    // ListBox: options of a TVOT_LISTBOX item
constexpr int kEditId = 0x4004;    // Edit: text of a TVOT_EDITBOX item
constexpr int kNumberId = 0x4005;  // Edit: number of a TVOT_UDARROW item
constexpr int kSpinId = 0x4006;    // msctls_updown32 beside it
constexpr int kLegendId = 0x4007;  // Static: what the marks on the rows mean

// Rows of the page's tree, top to bottom: "name: value" ("name" for an item
// without a control); a disabled item ends in " (disabled)", with
// " [warning]" or " [stop]" for its overlay.
TESNAV_UI_API std::vector<std::u16string> itemRows(HWND page);
// Scrolls the item named `name` to the top of the tree and clicks its row.
TESNAV_UI_API bool clickItem(HWND page, const std::u16string& name);

}  // namespace tesnav::cpsui
