// Common controls (comctl32). This part: image lists. The common controls
// themselves (list view, tree view, tab, up-down, ComboBoxEx), property sheets
// and the rest are registered as window classes by name beside the standard
// controls.
#pragma once
#include "win/base.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/uxtheme.h"

// Left incomplete here, so callers can hold and pass the pointer but cannot look inside an image
// list.
struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

#define ILC_MASK 0x00000001u
#define ILC_COLOR 0x00000000u
// From here to ILC_COLOR32 the value is the colour depth itself, for example 0x18 for 24 bits.
// They are alternatives: choose one and OR it with ILC_MASK, not with another depth.
#define ILC_COLOR4 0x00000004u
#define ILC_COLOR8 0x00000008u
#define ILC_COLOR16 0x00000010u
#define ILC_COLOR24 0x00000018u
#define ILC_COLOR32 0x00000020u
#define ILD_NORMAL 0x00000000u
#define ILD_TRANSPARENT 0x00000001u
// This value and CLR_DEFAULT have a nonzero top byte, which RGB() leaves at zero, so neither can
// be confused with a real colour.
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

// ---- initialisation ----
typedef struct tagINITCOMMONCONTROLSEX {
  // The caller stores the size of the struct here before the call, as with the other dwSize fields
  // in this header.
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_LISTVIEW_CLASSES 0x00000001u
#define ICC_TREEVIEW_CLASSES 0x00000002u
#define ICC_BAR_CLASSES 0x00000004u
#define ICC_TAB_CLASSES 0x00000008u
#define ICC_UPDOWN_CLASS 0x00000010u
#define ICC_PROGRESS_CLASS 0x00000020u
// Covers the low eight bits and so includes the list view, tree view, bar, tab, up-down and
// progress flags above. ICC_USEREX_CLASSES (0x200) lies outside it and has to be added separately
// for ComboBoxEx.
#define ICC_WIN95_CLASSES 0x000000FFu
#define ICC_USEREX_CLASSES 0x00000200u
#define ICC_STANDARD_CLASSES 0x00004000u

// ---- common notifications ----
#define NM_FIRST (0U - 0U)
// Notification codes count down from zero in unsigned arithmetic, so this one is 0xFFFFFFFE. Each
// control family starts at its own offset below zero, which keeps the ranges apart. Compare them
// as UINT, the type of the code in NMHDR.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// ---- tab control ----
#define WC_TABCONTROLW u"SysTabControl32"
// The tab row is TAB_ROW_HEIGHT pixels high whatever the font; TCM_ADJUSTRECT
// takes the row and TAB_DISPLAY_MARGIN pixels on every side off the window.
#define TAB_ROW_HEIGHT 20
// By the rule above, a 200 x 100 window at the origin leaves a page area from (4, 24) to (196,
// 96): the top loses 20 + 4 pixels and the other sides 4.
#define TAB_DISPLAY_MARGIN 4
#define TCS_TABS 0x0000u
#define TCS_MULTILINE 0x0200u
#define TCS_FOCUSNEVER 0x8000u
#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCN_FIRST (0U - 550U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
#define TCHT_NOWHERE 0x0001u
// Two bits, icon (2) and label (4), in one value. A hit on either part counts, so test with & and
// not with ==.
#define TCHT_ONITEM 0x0006u

// The mask says which of the other fields take part in a call; the rest are ignored. When text is
// read, pszText must point to a buffer of the caller's and cchTextMax gives its size in
// characters, not bytes.
typedef struct tagTCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMW, *LPTCITEMW;
typedef struct tagTCHITTESTINFO {
  POINT pt;
  UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;
static_assert(sizeof(TCITEMW) == 40 && offsetof(TCITEMW, lParam) == 32, "TCITEMW, 64-bit");

// ---- property sheets ----
struct _PSP;
typedef struct _PSP* HPROPSHEETPAGE;
// Declared ahead because the callback type below takes a pointer to the struct, while the struct
// in turn holds such a callback.
struct _PROPSHEETPAGEW;
typedef UINT(CALLBACK* LPFNPSPCALLBACKW)(HWND, UINT, struct _PROPSHEETPAGEW*);
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND, UINT, LPARAM);

// Several members count only when a flag in dwFlags names them, so setting a field without its
// PSP_ flag has no effect. The order and the unions must stay as they are, since the size and
// offset checks below depend on them.
typedef struct _PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  // PSP_DLGINDIRECT selects pResource, a template in memory; without it pszTemplate names a dialog
  // resource, possibly as a MAKEINTRESOURCEW number.
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATEW pResource;
  };
  // PSP_USEHICON selects the handle and PSP_USEICONID the resource name; with neither flag the
  // union is not used.
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  // Free for the caller's own data. The page's dialog procedure gets at it in WM_INITDIALOG, whose
  // lParam points to a PROPSHEETPAGEW.
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
} PROPSHEETPAGEW, *LPPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW* LPCPROPSHEETPAGEW;

typedef struct _PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  // A page number counted from zero, or a page's title when PSH_USEPSTARTPAGE is set.
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  // PSH_PROPSHEETPAGE decides which member is read: with it, ppsp points to an array of nPages
  // descriptions; without it, phpage points to nPages handles from CreatePropertySheetPageW. A
  // wrong flag makes the same memory be read as the other type.
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCWSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
} PROPSHEETHEADERW, *LPPROPSHEETHEADERW;
typedef const PROPSHEETHEADERW* LPCPROPSHEETHEADERW;

// What a page receives with the PSN_ codes. The NMHDR comes first so that the lParam of WM_NOTIFY
// can be cast to either type. With PSN_APPLY, lParam tells OK (nonzero) from Apply (zero).
typedef struct _PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

// The padding differs between 32-bit and 64-bit layouts, and these checks pin the 64-bit one.
// Inserting or reordering a member stops the build here instead of shifting fields for callers at
// run time.
static_assert(sizeof(PROPSHEETPAGEW) == 104 && offsetof(PROPSHEETPAGEW, lParam) == 48, "PROPSHEETPAGEW, 64-bit");
static_assert(sizeof(PROPSHEETHEADERW) == 96 && offsetof(PROPSHEETHEADERW, ppsp) == 56, "PROPSHEETHEADERW, 64-bit");
static_assert(sizeof(PSHNOTIFY) == 32, "PSHNOTIFY, 64-bit");

// Comes to 64 bytes, the part up to and including pfnCallback. A description with this dwSize ends
// there, so pcRefParent and what follows must not be read from it.
#define PROPSHEETPAGEW_V1_SIZE offsetof(PROPSHEETPAGEW, pcRefParent)
#define PSP_DEFAULT 0x00000000u
#define PSP_DLGINDIRECT 0x00000001u
#define PSP_USEHICON 0x00000002u
#define PSP_USEICONID 0x00000004u
#define PSP_USETITLE 0x00000008u
#define PSP_RTLREADING 0x00000010u
#define PSP_HASHELP 0x00000020u
#define PSP_USEREFPARENT 0x00000040u
#define PSP_USECALLBACK 0x00000080u
#define PSP_PREMATURE 0x00000400u
#define PSP_USEFUSIONCONTEXT 0x00004000u
#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

#define PSH_DEFAULT 0x00000000u
#define PSH_PROPTITLE 0x00000001u
#define PSH_USEHICON 0x00000002u
#define PSH_USEICONID 0x00000004u
#define PSH_PROPSHEETPAGE 0x00000008u
#define PSH_WIZARD 0x00000020u
#define PSH_USEPSTARTPAGE 0x00000040u
#define PSH_NOAPPLYNOW 0x00000080u
#define PSH_USECALLBACK 0x00000100u
#define PSH_HASHELP 0x00000200u
#define PSH_MODELESS 0x00000400u
#define PSH_NOCONTEXTHELP 0x02000000u
#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

// The same downward counting as the NM_ codes: PSN_FIRST is 0xFFFFFF38 and PSN_APPLY is
// 0xFFFFFF36.
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
// Answers to PSN_APPLY. A dialog procedure gives them through DWLP_MSGRESULT and returns TRUE;
// returning the number directly would merely say that the message was handled.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

// These numbers mean something only to a property sheet. The up-down control reuses them:
// UDM_SETRANGE is WM_USER + 101 as well, so a message sent to the wrong window is taken for
// another one.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
// Passed from page to page until one answers with a nonzero value, so a page that has nothing to
// say must answer zero.
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_HWNDTOINDEX (WM_USER + 129)
#define PSM_INDEXTOHWND (WM_USER + 130)
#define PSM_PAGETOINDEX (WM_USER + 131)
#define PSM_INDEXTOPAGE (WM_USER + 132)
#define PSM_GETRESULT (WM_USER + 135)
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define ID_PSRESTARTWINDOWS 0x2
// Comes to 3 and so contains the restart bit. Compare for equality to tell a reboot from a mere
// restart.
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)
// Control identifiers inside a sheet.
#define IDC_PS_TABCONTROL 0x3020
#define IDC_PS_APPLYNOW 0x3021
#define IDC_PS_HELP 9

// The second argument is the window of the page that changed, not its index or its HPROPSHEETPAGE.
#define PropSheet_Changed(s, p) SendMessageW(s, PSM_CHANGED, (WPARAM)(p), 0)
#define PropSheet_UnChanged(s, p) SendMessageW(s, PSM_UNCHANGED, (WPARAM)(p), 0)
// The arguments trade places on the way: the index i goes into wParam and the page handle h into
// lParam.
#define PropSheet_SetCurSel(s, h, i) SendMessageW(s, PSM_SETCURSEL, (WPARAM)(i), (LPARAM)(h))
#define PropSheet_GetCurrentPageHwnd(s) ((HWND)SendMessageW(s, PSM_GETCURRENTPAGEHWND, 0, 0))
#define PropSheet_PressButton(s, b) SendMessageW(s, PSM_PRESSBUTTON, (WPARAM)(b), 0)
#define PropSheet_QuerySiblings(s, w, l) SendMessageW(s, PSM_QUERYSIBLINGS, (WPARAM)(w), (LPARAM)(l))
#define PropSheet_CancelToClose(s) SendMessageW(s, PSM_CANCELTOCLOSE, 0, 0)
#define PropSheet_GetTabControl(s) ((HWND)SendMessageW(s, PSM_GETTABCONTROL, 0, 0))
#define PropSheet_AddPage(s, h) SendMessageW(s, PSM_ADDPAGE, 0, (LPARAM)(h))

extern "C" {
WINAPI_EXPORT void InitCommonControls();
WINAPI_EXPORT BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
// A page from its description (copied, dwSize bytes of it). NULL with
// ERROR_INVALID_PARAMETER for a missing or too small description.
WINAPI_EXPORT HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
// For a page that was not handed to a sheet. PropertySheetW takes over the pages it is given and
// destroys them with the sheet, so calling this on them as well would free them twice.
WINAPI_EXPORT BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Modal: >= 1 when the user saved changes (OK or Apply), 0 when not, -1 on
// error. PSH_MODELESS: the sheet's window.
WINAPI_EXPORT INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);
}

// ---- up-down control ----
#define UPDOWN_CLASSW u"msctls_updown32"
#define UDS_WRAP 0x0001u
#define UDS_SETBUDDYINT 0x0002u
#define UDS_ALIGNRIGHT 0x0004u
#define UDS_ALIGNLEFT 0x0008u
#define UDS_AUTOBUDDY 0x0010u
#define UDS_ARROWKEYS 0x0020u
#define UDS_HORZ 0x0040u
#define UDS_NOTHOUSANDS 0x0080u
// Packs both limits into lParam as 16-bit values with the upper limit in the low word, so 1 to 99
// is MAKELONG(99, 1). UDM_SETRANGE32 takes full integers instead, the lower limit in wParam and
// the upper in lParam.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
// The position is in the low word of the result and an error mark in the high word, so take LOWORD
// before using it as a number. UDM_GETPOS32 returns the full 32-bit position.
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)
// Sent before the position changes: iPos is still the old value and iDelta the proposed step. The
// receiver may alter iDelta, or answer nonzero to stop the change.
typedef struct _NM_UPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
} NMUPDOWN, *LPNMUPDOWN;
static_assert(sizeof(NMUPDOWN) == 32, "NMUPDOWN, 64-bit");

// ---- list view ----
#define WC_LISTVIEWW u"SysListView32"
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
// The view type is a two-bit number, not a set of flags: LVS_LIST (3) has the bits of both
// LVS_REPORT and LVS_SMALLICON. Mask the style with this and compare the result for equality.
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_SORTASCENDING 0x0010u
#define LVS_SORTDESCENDING 0x0020u
#define LVS_SHAREIMAGELISTS 0x0040u
#define LVS_NOLABELWRAP 0x0080u
#define LVS_AUTOARRANGE 0x0100u
#define LVS_ALIGNLEFT 0x0800u
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVS_NOSORTHEADER 0x8000u
// The LVS_EX_ bits are a set of their own, apart from the extended styles given to CreateWindowEx;
// they are set with LVM_SETEXTENDEDLISTVIEWSTYLE once the control exists.
#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_CHECKBOXES 0x00000004u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVS_EX_INFOTIP 0x00000400u
#define LVS_EX_LABELTIP 0x00004000u
#define LVS_EX_DOUBLEBUFFER 0x00010000u
#define LVM_FIRST 0x1000
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
// Negative so that it cannot be mistaken for a width in pixels. This one fits the column to its
// items, the next one takes the header text into account too.
#define LVSCW_AUTOSIZE -1
#define LVSCW_AUTOSIZE_USEHEADER -2
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
// Passes the items' lParam values, not their indexes, to the PFNLVCOMPARE function, so items need
// distinct data to be told apart.
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETICONSPACING (LVM_FIRST + 53)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_FINDITEMW (LVM_FIRST + 83)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_STATEIMAGEMASK 0xF000u
// Moves a state image number into bits 12 to 15, the ones LVIS_STATEIMAGEMASK covers: 2 becomes
// 0x2000. Numbers start at 1 and zero means no image; with LVS_EX_CHECKBOXES, 1 is unchecked and 2
// is checked.
#define INDEXTOSTATEIMAGEMASK(i) ((UINT)(i) << 12)
#define LVFI_PARAM 0x0001u
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
// Comes to 0x000E. Testing flags against it with & accepts a hit on the icon, the label or the
// check box alike.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_GETINFOTIPW (LVN_FIRST - 58)
// The text buffer an info tip request carries.
#define LISTVIEW_INFOTIP_CHARS 1024
// The row height of the report and list views, and the icon spacing of a new
// icon view.
#define LISTVIEW_ROW_HEIGHT 17
#define LISTVIEW_HEADER_HEIGHT 20
#define LISTVIEW_DEFAULT_SPACING 75

// The mask selects the fields that take part, as in TCITEMW. For state, stateMask adds a second
// filter: only bits set there are changed. To select an item without moving the focus, put
// LVIS_SELECTED in both and leave LVIS_FOCUSED out of stateMask.
typedef struct tagLVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
} LVITEMW, *LPLVITEMW;
typedef struct tagLVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
} LVCOLUMNW, *LPLVCOLUMNW;
// LVM_FINDITEMW: the item after wParam (-1: from the first) whose data is
// lParam (LVFI_PARAM, the one search the stand-in knows); -1 when none.
typedef struct tagLVFINDINFOW {
  UINT flags;
  LPCWSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
} LVFINDINFOW, *LPLVFINDINFOW;
// uOldState and uNewState hold the states around a change, so a newly selected item is one with
// LVIS_SELECTED in the new state but not in the old. Without that comparison, one click can be
// handled twice, as the item losing the selection is reported too.
typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;
// A request to be filled in: the receiver writes the tip into the buffer at pszText, at most
// cchTextMax characters including the terminating NUL.
typedef struct tagNMLVGETINFOTIPW {
  NMHDR hdr;
  DWORD dwFlags;
  LPWSTR pszText;
  int cchTextMax;
  int iItem;
  int iSubItem;
  LPARAM lParam;
} NMLVGETINFOTIPW, *LPNMLVGETINFOTIPW;

// Custom draw: the stages, the answers and the list view's record.
#define CDDS_PREPAINT 0x00000001u
#define CDDS_POSTPAINT 0x00000002u
#define CDDS_ITEM 0x00010000u
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
// Answers to NM_CUSTOMDRAW. Item stages arrive only when CDDS_PREPAINT was answered with
// CDRF_NOTIFYITEMDRAW, so a handler that returns CDRF_DODEFAULT there never gets to colour a row.
#define CDRF_DODEFAULT 0x00000000u
#define CDRF_NEWFONT 0x00000002u
#define CDRF_SKIPDEFAULT 0x00000004u
#define CDRF_NOTIFYPOSTPAINT 0x00000010u
#define CDRF_NOTIFYITEMDRAW 0x00000020u
#define CDIS_SELECTED 0x0001u
#define CDIS_FOCUS 0x0010u
typedef struct tagNMCUSTOMDRAWINFO {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  // For a list view this is the index of the item, and lItemlParam is that item's own data. Both
  // have meaning only in the stages that contain CDDS_ITEM.
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;
// The general record comes first, so one lParam can be read as NMHDR, NMCUSTOMDRAW or this type. A
// handler changes clrText and clrTextBk at CDDS_ITEMPREPAINT, before the item is drawn.
typedef struct tagNMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
  DWORD dwItemType;
  COLORREF clrFace;
  int iIconEffect;
  int iIconPhase;
  int iPartId;
  int iStateId;
  RECT rcText;
  UINT uAlign;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

// Has the same leading members as NMLISTVIEW in the same order, with uKeyFlags added at the end,
// so shared code can read iItem through either type.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;
// The caller fills in pt, in client coordinates; flags and iItem come back as the result, with
// iItem -1 when the point hits no item.
typedef struct tagLVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;
// The first two arguments are the data of the two items and the third is the value given as wParam
// of LVM_SORTITEMS. The result is negative, zero or positive, as with strcmp.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);
static_assert(offsetof(LVITEMW, pszText) == 24 && offsetof(LVITEMW, lParam) == 40, "LVITEMW, 64-bit");
static_assert(offsetof(LVCOLUMNW, pszText) == 16 && sizeof(LVCOLUMNW) == 40, "LVCOLUMNW, 64-bit");
static_assert(sizeof(NMLISTVIEW) == 64 && offsetof(NMLISTVIEW, lParam) == 56, "NMLISTVIEW, 64-bit");

// ---- tree view ----
#define WC_TREEVIEWW u"SysTreeView32"
struct _TREEITEM;
typedef struct _TREEITEM* HTREEITEM;
#define TVS_HASBUTTONS 0x0001u
#define TVS_HASLINES 0x0002u
#define TVS_LINESATROOT 0x0004u
#define TVS_EDITLABELS 0x0008u
#define TVS_DISABLEDRAGDROP 0x0010u
#define TVS_SHOWSELALWAYS 0x0020u
#define TVS_NOSCROLL 0x2000u
// The four TVI_ values are marks and not items. The negative number is widened to 64 bits, giving
// 0xFFFFFFFFFFFF0000 here and the next three values after it, far from real addresses. They must
// not be dereferenced.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)
#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u
#define TVIS_SELECTED 0x0002u
#define TVIS_EXPANDED 0x0020u
#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
// Equals TVE_COLLAPSE and TVE_EXPAND together, so testing for one of those with & would also match
// a toggle. Compare the action for equality.
#define TVE_TOGGLE 0x0003u
#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
// Stands for the selected item, both when asking with TVM_GETNEXTITEM and when setting it with
// TVM_SELECTITEM.
#define TVGN_CARET 0x0009u
#define TV_FIRST 0x1100
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
// Rows of the tree view, and the indent of each level.
#define TREEVIEW_ROW_HEIGHT 16
#define TREEVIEW_INDENT 19

// hItem names the item to read or write, while mask chooses the fields. After the 4-byte mask come
// 4 bytes of padding, since the handle is aligned to 8; the check below relies on this.
typedef struct tagTVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
} TVITEMW, *LPTVITEMW;
// hInsertAfter takes a sibling's handle or one of TVI_FIRST, TVI_LAST and TVI_SORT. The handle of
// the new item is the result of TVM_INSERTITEMW and is needed as hParent for its children, so
// parents are inserted first.
typedef struct tagTVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMW item;
} TVINSERTSTRUCTW, *LPTVINSERTSTRUCTW;
static_assert(sizeof(TVITEMW) == 56 && offsetof(TVITEMW, lParam) == 48, "TVITEMW, 64-bit");

// ---- extended combo box ----
// One child "ComboBox" holds the items; CB_ messages sent to the outer window
// reach it, and its notifications reach the owner with the outer window's id.
// CBEM_INSERTITEMW with iItem -1 or past the end appends.
#define WC_COMBOBOXEXW u"ComboBoxEx32"
#define CBEM_SETIMAGELIST (WM_USER + 2)
#define CBEM_GETIMAGELIST (WM_USER + 3)
#define CBEM_GETCOMBOCONTROL (WM_USER + 6)
#define CBEM_INSERTITEMW (WM_USER + 11)
#define CBEM_SETITEMW (WM_USER + 12)
#define CBEM_GETITEMW (WM_USER + 13)
// The same number as the plain combo box message, so both names reach one handler; a switch
// listing both as cases would not compile.
#define CBEM_DELETEITEM CB_DELETESTRING
#define CBEIF_TEXT 0x00000001u
#define CBEIF_IMAGE 0x00000002u
#define CBEIF_SELECTEDIMAGE 0x00000004u
#define CBEIF_OVERLAY 0x00000008u
#define CBEIF_INDENT 0x00000010u
#define CBEIF_LPARAM 0x00000020u
// iItem is pointer-sized, unlike the int in LVITEMW, which puts pszText at offset 16 and lParam at
// 48. Code that copies the list view's item layout would misplace the fields.
typedef struct tagCOMBOBOXEXITEMW {
  UINT mask;
  INT_PTR iItem;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
} COMBOBOXEXITEMW, *PCOMBOBOXEXITEMW;
typedef const COMBOBOXEXITEMW* PCCOMBOBOXEXITEMW;
static_assert(sizeof(COMBOBOXEXITEMW) == 56 && offsetof(COMBOBOXEXITEMW, lParam) == 48, "COMBOBOXEXITEMW, 64-bit");
