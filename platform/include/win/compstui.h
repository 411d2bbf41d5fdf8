// Common property sheet: the calls a printer driver's sheet makes on the
// sheet that hosts its pages (add pages, choose the start page, report the
// result) and the sheet-UI information handed to the driver.
#pragma once
#include <cstddef>

#include "win/base.h"

#ifndef TESNAV_HAVE_HPROPSHEETPAGE
#define TESNAV_HAVE_HPROPSHEETPAGE
// The struct stays incomplete here, so a page handle can be passed on but neither dereferenced nor
// sized. The guard macro lets another header with the same declaration leave out its own copy.
struct _PSP;
typedef struct _PSP* HPROPSHEETPAGE;
#endif

// pfnComPropSheet functions
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
// The A and W codes differ in the string type of the structure passed with them, so code and
// structure must match: COMPROPSHEETUI below holds LPWSTR members and belongs with the UIW code.
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9

// One entry point serves the CPSFUNC_ codes: function selects the operation, and with it the
// meaning of both LPARAMs and of the return value. The result is a LONG_PTR so that a handle fits;
// keeping it in a LONG would cut off the upper half on a 64-bit build.
typedef LONG_PTR (*PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

// Reasons of a property-sheet UI function
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4
#define PROPSHEETUI_REASON_BEFORE_INIT 5

// State passed between the sheet and the UI function. Reason names the stage being run,
// hComPropSheet goes back as the first argument of pfnComPropSheet, and UserData is the function's
// own slot for carrying its state from INIT through to DESTROY.
typedef struct _PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
} PROPSHEETUI_INFO, *PPROPSHEETUI_INFO;
// Four WORDs fill bytes 0 to 7 and two pointers bytes 8 to 23, so lParamInit lands at 24; three
// more 8-byte values end at 48. Driver binaries read by offset, so a member added or moved has to
// stop the build here.
static_assert(sizeof(PROPSHEETUI_INFO) == 48 && offsetof(PROPSHEETUI_INFO, lParamInit) == 24,
              "PROPSHEETUI_INFO layout");

// ---- the property-sheet UI function and the sheet that runs it ----
typedef LONG (*PFNPROPSHEETUI)(PPROPSHEETUI_INFO info, LPARAM lParam);

// Reaches the UI function as its lParam on GET_INFO_HEADER, for it to fill in. The two WORDs take
// 4 bytes and alignment adds 4 more, which is why pTitle sits at 8.
typedef struct _PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  ULONG_PTR IconID;  // or an HICON
} PROPSHEETUI_INFO_HEADER, *PPROPSHEETUI_INFO_HEADER;
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40 && offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8,
              "PROPSHEETUI_INFO_HEADER layout");

// Results of the sheet.
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3
// Errors are negative while CPSUI_CANCEL is 0, so a plain non-zero test would take a failure for a
// confirmed sheet. Check for a negative value first.
#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-11)

// ---- item pages (CPSFUNC_ADD_PCOMPROPSHEETUIW) ----
struct _OPTITEM;
struct _CPSUICBPARAM;
typedef LONG (*_CPSUICALLBACK)(struct _CPSUICBPARAM* param);
typedef void* PDLGPAGE;

// Small integers cast to a pointer type, standing for predefined pages. Compare pDlgPage with them
// before treating it as the address of a page array; dereferencing one would read from address 1
// to 4.
#define CPSUI_PDLGPAGE_DOCPROP ((PDLGPAGE)(ULONG_PTR)1)
#define CPSUI_PDLGPAGE_ADVDOCPROP ((PDLGPAGE)(ULONG_PTR)2)
#define CPSUI_PDLGPAGE_PRINTERPROP ((PDLGPAGE)(ULONG_PTR)3)
#define CPSUI_PDLGPAGE_TREEVIEWONLY ((PDLGPAGE)(ULONG_PTR)4)

#define CPSUIF_UPDATE_PERMISSION 0x0001
#define CPSUIF_ICONID_AS_HICON 0x0002
#define CPSUIF_ABOUT_CALLBACK 0x0004

// One choice or parameter of an option. What pData, IconID and lParam mean depends on the Type of
// the OPTTYPE that points here, so read them only once that is known.
typedef struct _OPTPARAM {
  WORD cbSize;
  BYTE Flags;
  BYTE Style;
  LPWSTR pData;
  ULONG_PTR IconID;
  LPARAM lParam;
  ULONG_PTR dwReserved[2];
} OPTPARAM, *POPTPARAM;

#define OPTPF_HIDE 0x01
#define OPTPF_DISABLED 0x02
#define OPTPF_ICONID_AS_HICON 0x04
#define OPTPF_OVERLAY_WARNING_ICON 0x08
#define OPTPF_OVERLAY_STOP_ICON 0x10
#define OPTPF_OVERLAY_NO_ICON 0x20

// Describes the control for an item: Type is a TVOT_ code and pOptParam points to an array of
// Count entries. A list box with Count 3 has the valid selections 0, 1 and 2.
typedef struct _OPTTYPE {
  WORD cbSize;
  BYTE Type;
  BYTE Flags;
  WORD Count;
  WORD BegCtrlID;
  POPTPARAM pOptParam;
  WORD Style;
  WORD wReserved[3];
  ULONG_PTR dwReserved[3];
} OPTTYPE, *POPTTYPE;

#define TVOT_2STATES 0
#define TVOT_3STATES 1
#define TVOT_UDARROW 2
#define TVOT_TRACKBAR 3
#define TVOT_SCROLLBAR 4
#define TVOT_LISTBOX 5
#define TVOT_COMBOBOX 6
#define TVOT_EDITBOX 7
#define TVOT_PUSHBUTTON 8
#define TVOT_CHKBOX 9
#define TVOT_NSTATES_EX 10

// One row of the option tree. The tree is stored as a flat array in which Level gives the depth,
// so order matters: levels 0, 1, 1, 0 make the second and third items children of the first.
typedef struct _OPTITEM {
  WORD cbSize;
  BYTE Level;
  BYTE DlgPageIdx;
  DWORD Flags;
  ULONG_PTR UserData;
  LPWSTR pName;
  // The item's type decides which member is live: an edit box uses the string pSel, a list the
  // index Sel. Writing Sel changes only 4 of the 8 bytes, so pSel must not be read afterwards.
  union {
    LONG Sel;
    LPWSTR pSel;
  };
  void* pExtChkBox;
  POPTTYPE pOptType;
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  void* pOIExt;
  ULONG_PTR dwReserved[3];
} OPTITEM, *POPTITEM;

#define OPTIF_COLLAPSE 0x00000001u
#define OPTIF_HIDE 0x00000002u
#define OPTIF_CALLBACK 0x00000004u
#define OPTIF_CHANGED 0x00000008u
#define OPTIF_CHANGEONCE 0x00000010u
#define OPTIF_DISABLED 0x00000020u
#define OPTIF_ECB_CHECKED 0x00000040u
#define OPTIF_EXT_HIDE 0x00000080u
#define OPTIF_EXT_DISABLED 0x00000100u
#define OPTIF_OVERLAY_WARNING_ICON 0x00001000u
#define OPTIF_OVERLAY_STOP_ICON 0x00002000u
#define OPTIF_OVERLAY_NO_ICON 0x00004000u
#define OPTIF_INITIAL_TVITEM 0x00008000u

// Input for CPSFUNC_ADD_PCOMPROPSHEETUIW. cOptItem and cDlgPage give the lengths of the arrays at
// pOptItem and pDlgPage; UserData is handed back to pfnCallBack through CPSUICBPARAM, which is how
// a callback finds its own state without globals.
typedef struct _COMPROPSHEETUI {
  WORD cbSize;
  WORD Flags;
  HINSTANCE hInstCaller;
  LPWSTR pCallerName;
  ULONG_PTR UserData;
  LPWSTR pHelpFile;
  _CPSUICALLBACK pfnCallBack;
  POPTITEM pOptItem;
  PDLGPAGE pDlgPage;
  WORD cOptItem;
  WORD cDlgPage;
  ULONG_PTR IconID;
  LPWSTR pOptItemName;
  WORD CallerVersion;
  WORD OptItemVersion;
  ULONG_PTR dwReserved[4];
} COMPROPSHEETUI, *PCOMPROPSHEETUI;

// What the item page tells the caller's callback.
typedef struct _CPSUICBPARAM {
  WORD cbSize;
  WORD Reason;
  HWND hDlg;
  POPTITEM pOptItem;
  WORD cOptItem;
  WORD Flags;
  POPTITEM pCurItem;
  // The value before the change, under the same rule as Sel and pSel in OPTITEM; the new value is
  // already in pCurItem. A callback can therefore compare the two or put the old one back.
  union {
    LONG OldSel;
    LPWSTR pOldSel;
  };
  ULONG_PTR UserData;
  ULONG_PTR Result;
} CPSUICBPARAM, *PCPSUICBPARAM;

#define CPSUICB_REASON_SEL_CHANGED 0
#define CPSUICB_REASON_PUSHBUTTON 1
#define CPSUICB_REASON_ECB_CHANGED 2
#define CPSUICB_REASON_DLGPROC 3
#define CPSUICB_REASON_UNDO_CHANGES 4
#define CPSUICB_REASON_EXTPUSH 5
#define CPSUICB_REASON_APPLYNOW 6
#define CPSUICB_REASON_OPTITEM_SETFOCUS 7
#define CPSUICB_REASON_ITEMS_REVERTED 8
#define CPSUICB_REASON_ABOUT 9
#define CPSUICB_REASON_SETACTIVE 10
#define CPSUICB_REASON_KILLACTIVE 11

// Return values of the callback, not flags, so they cannot be combined. A callback that has
// altered items other than the current one returns REINIT_ITEMS to have the page show them.
#define CPSUICB_ACTION_NONE 0
#define CPSUICB_ACTION_OPTIF_CHANGED 1
#define CPSUICB_ACTION_REINIT_ITEMS 2
#define CPSUICB_ACTION_NO_APPLY_EXIT 3
#define CPSUICB_ACTION_ITEMS_APPLIED 4

static_assert(sizeof(OPTPARAM) == 48 && offsetof(OPTPARAM, pData) == 8 && offsetof(OPTPARAM, IconID) == 16 &&
                  offsetof(OPTPARAM, lParam) == 24,
              "OPTPARAM layout");
static_assert(sizeof(OPTTYPE) == 48 && offsetof(OPTTYPE, Type) == 2 && offsetof(OPTTYPE, Count) == 4 &&
                  offsetof(OPTTYPE, pOptParam) == 8 && offsetof(OPTTYPE, Style) == 16,
              "OPTTYPE layout");
static_assert(sizeof(OPTITEM) == 88 && offsetof(OPTITEM, Flags) == 4 && offsetof(OPTITEM, UserData) == 8 &&
                  offsetof(OPTITEM, pName) == 16 && offsetof(OPTITEM, Sel) == 24 && offsetof(OPTITEM, pOptType) == 40 &&
                  offsetof(OPTITEM, HelpIndex) == 48 && offsetof(OPTITEM, pOIExt) == 56,
              "OPTITEM layout");
static_assert(sizeof(COMPROPSHEETUI) == 128 && offsetof(COMPROPSHEETUI, hInstCaller) == 8 &&
                  offsetof(COMPROPSHEETUI, pfnCallBack) == 40 && offsetof(COMPROPSHEETUI, pOptItem) == 48 &&
                  offsetof(COMPROPSHEETUI, cOptItem) == 64 && offsetof(COMPROPSHEETUI, cDlgPage) == 66 &&
                  offsetof(COMPROPSHEETUI, pOptItemName) == 80 && offsetof(COMPROPSHEETUI, CallerVersion) == 88,
              "COMPROPSHEETUI layout");
static_assert(sizeof(CPSUICBPARAM) == 64 && offsetof(CPSUICBPARAM, pCurItem) == 32 &&
                  offsetof(CPSUICBPARAM, UserData) == 48,
              "CPSUICBPARAM layout");

extern "C" {
// Runs a property-sheet UI function as the print system does: REASON_INIT
// (the function adds its pages through pfnComPropSheet), GET_INFO_HEADER,
// the modal sheet over the collected pages, then REASON_DESTROY. *result
// gets the value the function set with CPSFUNC_SET_RESULT (CPSUI_CANCEL when
// none). Returns the sheet's result (CPSUI_OK when the user saved), or
// ERR_CPSUI_GETLASTERROR when INIT failed, ERR_CPSUI_NO_PROPSHEETPAGE
// when no page was added.
WINAPI_EXPORT LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, LPDWORD result);
}
