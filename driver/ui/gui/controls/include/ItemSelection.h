// The selection of a list control whose items carry numbers in their item
// data (combo boxes and list boxes alike): the messages of the control's
// kind, and the selection moves both kinds share.
#pragma once
#include <cstdint>

#include "windows.h"

struct ItemSelectionMessages {
  UINT getCount;
  UINT getCurrent;
  UINT setCurrent;
  UINT getItemData;
};

namespace ItemSelection {

inline constexpr ItemSelectionMessages kComboBox{CB_GETCOUNT, CB_GETCURSEL, CB_SETCURSEL, CB_GETITEMDATA};
inline constexpr ItemSelectionMessages kListBox{LB_GETCOUNT, LB_GETCURSEL, LB_SETCURSEL, LB_GETITEMDATA};

// Selects the first item (lastMatch: every item in turn, so the last stays
// selected) whose data is the number; the first item when none is.
void selectNumber(HWND control, const ItemSelectionMessages& messages, int32_t number, bool lastMatch);
// The first item.
void selectFirst(HWND control, const ItemSelectionMessages& messages);
// The item data of the selection; false when nothing is selected.
bool selectedNumber(HWND control, const ItemSelectionMessages& messages, int32_t& number);
// The item after the selected one; the first after the last or with none.
void selectNext(HWND control, const ItemSelectionMessages& messages);

}  // namespace ItemSelection
