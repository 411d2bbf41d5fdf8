// The extended combo box (ComboBoxEx32): an outer window around one
// "ComboBox" child that holds the texts and item data; the outer window keeps
// each item's images and an image list.
#include <algorithm>
#include <vector>

#include "../user/UserInternal.h"
#include "ComctlInternal.h"

namespace tesnav::comctl {

namespace {

struct Images {
  int image = 0;
  int selectedImage = 0;
  int overlay = 0;
  int indent = 0;
};

// items runs parallel to the inner combo box's entries: items[i] holds the images of entry i. Code
// that adds or removes an entry has to change both.
struct ComboExState : user::ControlState {
  HWND combo = nullptr;
  HIMAGELIST images = nullptr;
  std::vector<Images> items;
};

ComboExState& state(HWND hwnd) { return user::state<ComboExState>(hwnd); }

// Copies only the fields named in the mask, so CBEM_SETITEMW leaves the others as they were, and a
// new item keeps zeros.
void fill(Images& images, const COMBOBOXEXITEMW& in) {
  if (in.mask & CBEIF_IMAGE) images.image = in.iImage;
  if (in.mask & CBEIF_SELECTEDIMAGE) images.selectedImage = in.iSelectedImage;
  if (in.mask & CBEIF_OVERLAY) images.overlay = in.iOverlay;
  if (in.mask & CBEIF_INDENT) images.indent = in.iIndent;
}

// Takes the height of the inner combo box (its field).
void fitToCombo(HWND hwnd, HWND combo) {
  RECT outer, inner;
  GetWindowRect(hwnd, &outer);
  GetWindowRect(combo, &inner);
  // With equal heights nothing is resized or repainted.
  if (outer.bottom - outer.top == inner.bottom - inner.top) return;
  user::setWindowHeight(hwnd, inner.bottom - inner.top);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// An item: its image (the selected image when selected) from the image
// list, indented by iIndent steps of 10 px, then its text.
void drawItem(HWND hwnd, const DRAWITEMSTRUCT& d) {
  ComboExState& s = state(hwnd);
  RECT r = d.rcItem;
  // An item of the dropped list shows its selection.
  const bool highlight = (d.itemState & ODS_SELECTED) && !(d.itemState & ODS_COMBOBOXEDIT);
  if (highlight) user::fillRect(d.hDC, r, gdi::systemColor(COLOR_HIGHLIGHT));
  // An itemID of -1, used when the field has no selection, becomes index -1 here and skips both
  // image and text.
  const int index = static_cast<int>(d.itemID);
  if (index >= 0 && static_cast<size_t>(index) < s.items.size()) {
    const Images& images = s.items[static_cast<size_t>(index)];
    r.left += images.indent * 10;
    int cx = 0, cy = 0;
    if (s.images && ImageList_GetIconSize(s.images, &cx, &cy)) {
      // The selected image appears only in the dropped list; the field keeps the normal one.
      const int image =
          (d.itemState & ODS_SELECTED) && !(d.itemState & ODS_COMBOBOXEDIT) ? images.selectedImage : images.image;
      // Centres the image vertically: a 16 px image in a 20 px row starts 2 px down.
      ImageList_Draw(s.images, image, d.hDC, r.left, r.top + ((r.bottom - r.top) - cy) / 2, ILD_NORMAL);
      // The text starts 3 px right of the image. Without an image list only the indent moves it.
      r.left += cx + 3;
    }
  }
  WCHAR text[512] = {};
  if (index >= 0) SendMessageW(d.hwndItem, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  const int color = highlight ? COLOR_HIGHLIGHTTEXT : (d.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
  SetTextColor(d.hDC, gdi::systemColor(color));
  user::drawText(d.hDC, r, text, 0, true);
}

}  // namespace

LRESULT CALLBACK comboBoxExProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The low 12 bits of the caller's style are handed to the inner combo box, which also gets
      // this window's control id.
      const DWORD style = static_cast<DWORD>(cs->style);
      // The inner combo box is drawn by this window (its items carry images).
      HWND combo = CreateWindowExW(
          0, u"ComboBox", u"",
          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | (style & 0x0FFFu) | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0,
          0, cs->cx, cs->cy, hwnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(GetDlgCtrlID(hwnd))), cs->hInstance,
          nullptr);
      // Returning -1 from WM_CREATE makes the creation of the outer window fail.
      if (!combo) return -1;
      // Until this is set, the other cases find a null combo and skip their forwarding.
      state(hwnd).combo = combo;
      fitToCombo(hwnd, combo);
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // Like its combo box, the window is as high as the selection field.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      HWND combo = state(hwnd).combo;
      if (pos && combo && !(pos->flags & SWP_NOSIZE)) {
        // The combo box is sized first and then measured, because it settles its own height. If
        // 200 is asked for and the field turns out 24 high, this window becomes 24 high too.
        SetWindowPos(combo, nullptr, 0, 0, pos->cx, pos->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT r;
        GetWindowRect(combo, &r);
        pos->cy = r.bottom - r.top;
      }
      return 0;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // Requests from anything but the inner combo box are not drawn.
      if (d && d->hwndItem == state(hwnd).combo) drawItem(hwnd, *d);
      return TRUE;
    }
    case WM_SETFONT:
      if (HWND combo = state(hwnd).combo) {
        SendMessageW(combo, WM_SETFONT, wParam, lParam);
        // A new font can change the height of the field, so the outer window has to follow.
        fitToCombo(hwnd, combo);
      }
      break;
    case WM_ENABLE:
      // Its combo box is its field: enabled and disabled with it.
      if (HWND combo = state(hwnd).combo) EnableWindow(combo, static_cast<BOOL>(wParam));
      return 0;
    case WM_SETFOCUS:
      if (HWND combo = state(hwnd).combo) SetFocus(combo);
      return 0;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // The text is its combo box's: the entry it shows.
      if (HWND combo = state(hwnd).combo) return SendMessageW(combo, message, wParam, lParam);
      break;
    case WM_COMMAND: {
      ComboExState& s = state(hwnd);
      // Only commands from the inner combo box are translated; others get the default handling.
      if (reinterpret_cast<HWND>(lParam) != s.combo || !s.combo) break;
      HWND parent = GetParent(hwnd);
      if (!parent) return 0;
      // The notification is sent on with this window's id and handle, so the parent sees one
      // control. The code in the high word is unchanged.
      return SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), HIWORD(wParam)),
                          reinterpret_cast<LPARAM>(hwnd));
    }
    case CBEM_GETCOMBOCONTROL:
      return reinterpret_cast<LRESULT>(state(hwnd).combo);
    case CBEM_SETIMAGELIST: {
      ComboExState& s = state(hwnd);
      // The old list goes back to the caller and isn't destroyed here.
      HIMAGELIST previous = s.images;
      s.images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case CBEM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(state(hwnd).images);
    case CBEM_INSERTITEMW: {
      const auto* in = reinterpret_cast<const COMBOBOXEXITEMW*>(lParam);
      ComboExState& s = state(hwnd);
      if (!in || !s.combo) return -1;
      const int count = static_cast<int>(SendMessageW(s.combo, CB_GETCOUNT, 0, 0));
      // CB_INSERTSTRING appends at -1, so a negative or too large position means the end: with 3
      // entries, iItem 7 gives index 3.
      const int at = (in->iItem < 0 || in->iItem > count) ? -1 : static_cast<int>(in->iItem);
      const char16_t* text = (in->mask & CBEIF_TEXT) && in->pszText ? in->pszText : u"";
      const LRESULT index =
          SendMessageW(s.combo, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
      if (index < 0) return -1;
      if (in->mask & CBEIF_LPARAM) SendMessageW(s.combo, CB_SETITEMDATA, index, in->lParam);
      Images images;
      fill(images, *in);
      // Inserted at the index the combo box reported, which keeps items in step with its entries.
      s.items.insert(s.items.begin() + std::min<size_t>(index, s.items.size()), images);
      return index;
    }
    case CBEM_SETITEMW:
    case CBEM_GETITEMW: {
      auto* item = reinterpret_cast<COMBOBOXEXITEMW*>(lParam);
      ComboExState& s = state(hwnd);
      if (!item || item->iItem < 0 || static_cast<size_t>(item->iItem) >= s.items.size()) return FALSE;
      const WPARAM i = static_cast<WPARAM>(item->iItem);
      Images& images = s.items[i];
      if (message == CBEM_SETITEMW) {
        fill(images, *item);
        if (item->mask & CBEIF_LPARAM) SendMessageW(s.combo, CB_SETITEMDATA, i, item->lParam);
        if (item->mask & CBEIF_TEXT) {
          // An entry's text is replaced by deleting and reinserting it, which loses its item data
          // and selection, so both are saved first. The data is read after the CBEIF_LPARAM step
          // above and so includes a new value.
          const LRESULT data = SendMessageW(s.combo, CB_GETITEMDATA, i, 0);
          const LRESULT selected = SendMessageW(s.combo, CB_GETCURSEL, 0, 0);
          // Sent straight to the inner combo box: through this window's own CB_DELETESTRING case
          // the item's images would be erased as well.
          SendMessageW(s.combo, CB_DELETESTRING, i, 0);
          SendMessageW(s.combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(item->pszText ? item->pszText : u""));
          SendMessageW(s.combo, CB_SETITEMDATA, i, data);
          if (selected == static_cast<LRESULT>(i)) SendMessageW(s.combo, CB_SETCURSEL, i, 0);
        }
        return TRUE;
      }
      if ((item->mask & CBEIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const LRESULT len = SendMessageW(s.combo, CB_GETLBTEXTLEN, i, 0);
        // One unit more than the length leaves room for the terminator; a negative error length
        // counts as 0.
        std::vector<WCHAR> text(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, 0);
        SendMessageW(s.combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        // Cut to fit the caller's buffer: 10 characters with a cchTextMax of 8 give 7 plus the
        // terminator.
        const size_t n = std::min<size_t>(static_cast<size_t>(std::max<LRESULT>(len, 0)), item->cchTextMax - 1);
        std::copy_n(text.begin(), n, item->pszText);
        item->pszText[n] = 0;
      }
      if (item->mask & CBEIF_IMAGE) item->iImage = images.image;
      if (item->mask & CBEIF_SELECTEDIMAGE) item->iSelectedImage = images.selectedImage;
      if (item->mask & CBEIF_OVERLAY) item->iOverlay = images.overlay;
      if (item->mask & CBEIF_INDENT) item->iIndent = images.indent;
      if (item->mask & CBEIF_LPARAM) item->lParam = SendMessageW(s.combo, CB_GETITEMDATA, i, 0);
      return TRUE;
    }
    case CB_DELETESTRING: {
      ComboExState& s = state(hwnd);
      const LRESULT r = s.combo ? SendMessageW(s.combo, CB_DELETESTRING, wParam, lParam) : CB_ERR;
      // The images are erased only if the combo box removed its entry, so a failed delete leaves
      // both sides unchanged.
      if (r >= 0 && wParam < s.items.size()) s.items.erase(s.items.begin() + static_cast<long>(wParam));
      return r;
    }
    case CB_RESETCONTENT: {
      ComboExState& s = state(hwnd);
      // Emptied together with the combo box, or new entries would be paired with old images.
      s.items.clear();
      return s.combo ? SendMessageW(s.combo, CB_RESETCONTENT, 0, 0) : CB_ERR;
    }
    case WM_ERASEBKGND:
      // Nonzero tells the system that the background needs no erasing.
      return 1;
    default:
      // Other messages in this range go to the inner combo box unchanged. CB_DELETESTRING and
      // CB_RESETCONTENT have cases of their own because items must change with them.
      if (message >= CB_GETEDITSEL && message <= CB_FINDSTRINGEXACT + 0x10) {
        HWND combo = state(hwnd).combo;
        return combo ? SendMessageW(combo, message, wParam, lParam) : CB_ERR;
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::comctl
