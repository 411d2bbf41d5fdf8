// Common controls (comctl32). This part: image lists. The common controls
// themselves (list view, tree view, tab, up-down, ComboBoxEx), property sheets
// and the rest are registered as window classes by name beside the standard
// controls.
#pragma once
#include "win/base.h"
#include "win/gdi.h"

struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

#define ILC_MASK 0x00000001u
#define ILC_COLOR 0x00000000u
#define ILC_COLOR4 0x00000004u
#define ILC_COLOR8 0x00000008u
#define ILC_COLOR16 0x00000010u
#define ILC_COLOR24 0x00000018u
#define ILC_COLOR32 0x00000020u
#define ILD_NORMAL 0x00000000u
#define ILD_TRANSPARENT 0x00000001u
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

extern "C" {
// cx x cy images; flags: ILC_COLORn | ILC_MASK. NULL for sizes <= 0.
WINAPI_EXPORT HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
WINAPI_EXPORT BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the bitmap's images (its width / cx of them); with CLR_DEFAULT the
// top-left pixel is the mask colour. Returns the index of the first, or -1.
WINAPI_EXPORT int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
WINAPI_EXPORT int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
WINAPI_EXPORT int ImageList_GetImageCount(HIMAGELIST list);
WINAPI_EXPORT BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
WINAPI_EXPORT BOOL ImageList_Remove(HIMAGELIST list, int index);
// Draws an image; masked pixels are left alone.
WINAPI_EXPORT BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
}
