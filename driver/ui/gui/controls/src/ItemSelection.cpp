/*
 * Moves and reads the current item of a list-type control by the number held in its item data. The
 * caller passes the message codes, so the functions are not tied to one control class.
 */
#include "ItemSelection.h"

namespace ItemSelection {

// With lastMatch the scan goes on after a hit, so the last item carrying the number ends up
// current. If none carries it, the first item is chosen.
void selectNumber(HWND control, const ItemSelectionMessages& messages, int32_t number, bool lastMatch) {
  const LRESULT count = SendMessageW(control, messages.getCount, 0, 0);
  bool found = false;
  for (LRESULT i = 0; i < count; ++i) {
    if (SendMessageW(control, messages.getItemData, static_cast<WPARAM>(i), 0) != number) continue;
    SendMessageW(control, messages.setCurrent, static_cast<WPARAM>(i), 0);
    found = true;
    if (!lastMatch) break;
  }
  if (!found) selectFirst(control, messages);
}

void selectFirst(HWND control, const ItemSelectionMessages& messages) {
  SendMessageW(control, messages.setCurrent, 0, 0);
}

bool selectedNumber(HWND control, const ItemSelectionMessages& messages, int32_t& number) {
  const LRESULT index = SendMessageW(control, messages.getCurrent, 0, 0);
  // A negative index means nothing is selected; number then stays untouched.
  if (index < 0) return false;
  number = static_cast<int32_t>(SendMessageW(control, messages.getItemData, static_cast<WPARAM>(index), 0));
  return true;
}

void selectNext(HWND control, const ItemSelectionMessages& messages) {
  const LRESULT count = SendMessageW(control, messages.getCount, 0, 0);
  const LRESULT current = SendMessageW(control, messages.getCurrent, 0, 0);
  // Wraps round: of 3 items, index 2 leads to 0, and so does no selection.
  const LRESULT next = current < 0 || current + 1 >= count ? 0 : current + 1;
  SendMessageW(control, messages.setCurrent, static_cast<WPARAM>(next), 0);
}

}  // namespace ItemSelection
