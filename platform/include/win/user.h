// The window system of the stand-in (user32): window classes and handles,
// creation and destruction with Windows' message order, window data, parent,
// owner and z-order, geometry, messages and loops, modal loops, focus and the
// dialog manager, hooks, subclassing, painting through the raster GDI, dialogs
// from in-memory templates and the standard controls (Button, Static, Edit,
// ListBox, ComboBox, ScrollBar). Nothing is shown: tests drive the windows
// through tesnav/Windows.h.
#pragma once
#include "win/base.h"
#include "win/gdi.h"

// Carries a window's life from class to message loop: a class names the WNDPROC, CreateWindowExW
// makes a window of it, and GetMessageW fills a MSG that TranslateMessage and DispatchMessageW
// pass on, while SendMessageW calls for an answer directly. The constants give wParam, lParam and
// the style words their meaning, and many of the structures are what lParam points to during a
// message. Dialogs lay a DLGPROC over the same path, and hooks watch it. Numbers and 64-bit
// layouts follow Windows, with assertions guarding the sizes that callers depend on.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Returns a handled flag, not the message result: nonzero stops the default dialog handling. A
// result for the sender goes into the DWLP_MSGRESULT slot first, apart from a few messages such as
// WM_CTLCOLORDLG and WM_INITDIALOG whose return value is used directly.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// ---- messages ----
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_DRAWITEM 0x002B
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_ENTERIDLE 0x0121
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
// For the UI state messages the action is the low word of wParam and the UISF bits are the high
// word. Clearing both hidden cues is MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), which
// is 0x00030002.
#define UIS_SET 1
#define UIS_CLEAR 2
#define UISF_HIDEFOCUS 0x1
#define UISF_HIDEACCEL 0x2
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_MOUSEHOVER 0x02A1
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MOUSEWHEEL 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
// Start of the numbers private to a window class, so the same value can mean different things to
// different classes. Dialogs already use the first two, 0x0400 and 0x0401, for DM_GETDEFID and
// DM_SETDEFID.
#define WM_USER 0x0400
#define WM_APP 0x8000

#define WHEEL_DELTA 120
// The cast to short keeps the direction of the turn: a high word of 0xFF88 reads as -120, one
// notch back, instead of 65416.
#define GET_WHEEL_DELTA_WPARAM(w) ((short)HIWORD(w))
// Coordinates are signed 16-bit halves. Left of the origin, as on a second monitor or during mouse
// capture, a low word of 0xFFF6 must read as -10; plain LOWORD would give 65526.
#define GET_X_LPARAM(l) ((int)(short)LOWORD(l))
#define GET_Y_LPARAM(l) ((int)(short)HIWORD(l))
// The step through DWORD stops sign extension on 64-bit. With a high word of 0x8000 the packed
// value is 0x80000000; widened straight from a signed LONG it would become 0xFFFFFFFF80000000 and
// fail comparisons.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))

// WM_SIZE
#define SIZE_RESTORED 0
// WM_SYSCOMMAND
#define SC_CLOSE 0xF060
// Both command codes end in a zero hex digit because Windows uses the low four bits of wParam
// itself; mask with 0xFFF0 before comparing.
#define SC_CONTEXTHELP 0xF180
// WM_NCHITTEST
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTCLOSE 20
#define HTHELP 21
// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1

// ---- window styles ----
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
// Two bits together, WS_BORDER | WS_DLGFRAME. A test for a title bar has to compare (style &
// WS_CAPTION) == WS_CAPTION, since a window with only a thin border also gives a nonzero result.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. Which meaning holds
// depends on the window: grouping and tab order for controls in a dialog, caption buttons for a
// window with a title bar and system menu.
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_RIGHT 0x00001000u
#define WS_EX_LEFTSCROLLBAR 0x00004000u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_LAYERED 0x00080000u
#define WS_EX_NOINHERITLAYOUT 0x00100000u
#define WS_EX_LAYOUTRTL 0x00400000u

#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_GLOBALCLASS 0x4000u

// The cast turns the unsigned literal into the smallest int, so it compares equal to an int
// position or width and cannot be mistaken for a plausible coordinate.
#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_DESKTOP ((HWND)0)
// Null like HWND_DESKTOP, so the parameter decides the meaning: top of the z-order as insertAfter
// in SetWindowPos, screen coordinates as a window in MapWindowPoints.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// This and the next two are marker values, not windows. Code taking an insertAfter or parent
// handle must compare against them before looking the handle up.
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_MESSAGE ((HWND)-3)

// ---- dialog styles and messages ----
#define DS_ABSALIGN 0x01u
#define DS_SYSMODAL 0x02u
#define DS_3DLOOK 0x04u
#define DS_FIXEDSYS 0x08u
#define DS_NOFAILCREATE 0x10u
#define DS_LOCALEDIT 0x20u
#define DS_SETFONT 0x40u
#define DS_MODALFRAME 0x80u
#define DS_NOIDLEMSG 0x100u
#define DS_SETFOREGROUND 0x200u
#define DS_CONTROL 0x0400u
#define DS_CENTER 0x0800u
#define DS_CENTERMOUSE 0x1000u
#define DS_CONTEXTHELP 0x2000u
// Both bits, 0x48. DS_SETFONT alone already announces font data after the title in a template, so
// a parser checks that bit for the data and both bits for the shell font.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Goes in the high word of the DM_GETDEFID reply with the button id in the low word: id 1 answers
// 0x534B0001. The mark tells a dialog that has a default button from one that answers 0.
#define DC_HASDEFID 0x534B
#define WM_NEXTDLGCTL 0x0028

// Byte offsets into a dialog's extra window memory, 8 apart because each slot holds a
// pointer-sized value. They are used with the LongPtr calls; the 32-bit forms would reach only
// half a slot.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
// A class built on DefDlgProcW must reserve at least this much in cbWndExtra. Its own data begins
// at offset 48, since the lower bytes, including the three slots above, belong to the dialog
// manager.
#define DLGWINDOWEXTRA 48

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// ---- window data ----
#define GWL_WNDPROC (-4)
// Negative indexes pick built-in fields; zero and up are byte offsets into the class's cbWndExtra
// memory. GWLP names mark pointer-sized fields and need GetWindowLongPtrW or SetWindowLongPtrW,
// because the LONG versions would cut a 64-bit procedure address to 32 bits.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_WNDPROC (-24)
#define GCL_CBWNDEXTRA (-18)

// ---- GetWindow / ShowWindow / SetWindowPos ----
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
// Gives the true parent only, whereas GetParent returns the owner for an owned popup. GA_ROOT
// climbs the parent chain and stops at the top-level window; GA_ROOTOWNER goes on through owners.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
// Most of these bits switch a part off, so flags of 0 means move, resize, restack and activate. To
// apply a changed frame style and nothing else, pass SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER |
// SWP_NOACTIVATE | SWP_FRAMECHANGED, 0x37.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOOWNERZORDER 0x0200u

// ---- painting ----
#define RDW_INVALIDATE 0x0001u
// Has an effect only together with RDW_INVALIDATE, as it asks for the invalidated area to have its
// background erased.
#define RDW_ERASE 0x0004u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u

// ---- PeekMessage ----
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// ---- hooks ----
#define WH_CALLWNDPROC 4
#define WH_CALLWNDPROCRET 12
#define HC_ACTION 0

// ---- system metrics ----
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79

// ---- keys ----
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

// ---- cursors and icons ----
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_HAND MAKEINTRESOURCEW(32649)
// These names are numbers carried in a pointer, not text, so they must not be read as strings.
// Icon and cursor numbers overlap: IDC_ARROW is also 32512, and only the choice of LoadIconW or
// LoadCursorW separates them.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)

// ---- Button ----
#define BS_PUSHBUTTON 0x00000000u
#define BS_DEFPUSHBUTTON 0x00000001u
#define BS_CHECKBOX 0x00000002u
#define BS_AUTOCHECKBOX 0x00000003u
#define BS_RADIOBUTTON 0x00000004u
#define BS_3STATE 0x00000005u
#define BS_AUTO3STATE 0x00000006u
#define BS_GROUPBOX 0x00000007u
#define BS_AUTORADIOBUTTON 0x00000009u
#define BS_OWNERDRAW 0x0000000Bu
// Button types are numbers, not flags. BS_AUTOCHECKBOX (3) contains the bits of both
// BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2), so mask the style first and compare the whole value.
#define BS_TYPEMASK 0x0000000Fu
#define BS_LEFTTEXT 0x00000020u
#define BS_MULTILINE 0x00002000u
#define BS_NOTIFY 0x00004000u
#define BS_FLAT 0x00008000u
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
// BM_GETSTATE adds this and BST_FOCUS to the check state held in the low two bits: a checked
// button with the focus gives 0x0009. Mask with 3 before comparing with BST_CHECKED.
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---- Static ----
#define SS_LEFT 0x00000000u
#define SS_CENTER 0x00000001u
#define SS_RIGHT 0x00000002u
#define SS_ICON 0x00000003u
#define SS_BLACKRECT 0x00000004u
#define SS_GRAYRECT 0x00000005u
#define SS_WHITERECT 0x00000006u
#define SS_BLACKFRAME 0x00000007u
#define SS_GRAYFRAME 0x00000008u
#define SS_WHITEFRAME 0x00000009u
#define SS_SIMPLE 0x0000000Bu
#define SS_LEFTNOWORDWRAP 0x0000000Cu
#define SS_OWNERDRAW 0x0000000Du
#define SS_BITMAP 0x0000000Eu
#define SS_ETCHEDHORZ 0x00000010u
// Five bits wide, one more than BS_TYPEMASK, because SS_ETCHEDHORZ is 0x10; under a four-bit mask
// it would read as SS_LEFT.
#define SS_TYPEMASK 0x0000001Fu
#define SS_NOPREFIX 0x00000080u
#define SS_NOTIFY 0x00000100u
#define SS_CENTERIMAGE 0x00000200u
#define SS_SUNKEN 0x00001000u
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0
#define STN_DBLCLK 1

// ---- Edit ----
#define ES_LEFT 0x0000u
#define ES_CENTER 0x0001u
#define ES_RIGHT 0x0002u
#define ES_MULTILINE 0x0004u
#define ES_UPPERCASE 0x0008u
#define ES_LOWERCASE 0x0010u
#define ES_PASSWORD 0x0020u
#define ES_AUTOVSCROLL 0x0040u
#define ES_AUTOHSCROLL 0x0080u
#define ES_NOHIDESEL 0x0100u
#define ES_READONLY 0x0800u
#define ES_WANTRETURN 0x1000u
#define ES_NUMBER 0x2000u
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETLINECOUNT 0x00BA
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_LINESCROLL 0x00B6
#define EM_LIMITTEXT 0x00C5
// The same number under a second name, so a switch may list only one of the two; both would be a
// duplicate case.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_GETLIMITTEXT 0x00D5
#define EM_REPLACESEL 0x00C2
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

// ---- ListBox ----
#define LBS_NOTIFY 0x0001u
#define LBS_SORT 0x0002u
#define LBS_NOREDRAW 0x0004u
#define LBS_MULTIPLESEL 0x0008u
#define LBS_OWNERDRAWFIXED 0x0010u
#define LBS_HASSTRINGS 0x0040u
#define LBS_USETABSTOPS 0x0080u
#define LBS_NOINTEGRALHEIGHT 0x0100u
#define LBS_WANTKEYBOARDINPUT 0x0400u
#define LBS_DISABLENOSCROLL 0x1000u
#define LBS_NOSEL 0x4000u
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_SETTABSTOPS 0x0192
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_OKAY 0
// Item indexes start at 0, which is also LB_OKAY, so failure is negative. Keep results signed and
// compare with LB_ERR; testing for zero would reject the first item.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- ComboBox ----
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
// Equals CBS_SIMPLE | CBS_DROPDOWN, so the three kinds are told apart by comparing (style & 3),
// not by testing single bits.
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_OWNERDRAWFIXED 0x0010u
#define CBS_OWNERDRAWVARIABLE 0x0020u
#define CBS_AUTOHSCROLL 0x0040u
#define CBS_SORT 0x0100u
#define CBS_HASSTRINGS 0x0200u
#define CBS_NOINTEGRALHEIGHT 0x0400u
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
// Differs from LBN_ERRSPACE, which is -2. Notification codes travel in the high word of wParam, so
// this one arrives as 0xFFFF; cast the word to short before comparing it with a negative code.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
// Numbering departs from the list box here: 3 is LBN_SELCANCEL there, and 4 is LBN_SETFOCUS but
// CBN_KILLFOCUS. A WM_COMMAND handler must know which control sent the code before it interprets
// the number.
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- ScrollBar ----
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
// For this code and SB_THUMBTRACK the scroll message carries the position in 16 bits, so 70000
// would arrive as 4464. For longer ranges, read nTrackPos through GetScrollInfo with SIF_TRACKPOS.
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
// Comes to 0x17 and leaves out SIF_DISABLENOSCROLL (0x8), which is an option for setting, not a
// field to transfer.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// ---- owner draw ----
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
#define ODS_FOCUS 0x0010u
#define ODS_COMBOBOXEDIT 0x1000u

// ---- help ----
#define HELPINFO_WINDOW 0x0001

// ---- structures ----
typedef struct tagWNDCLASSEXW {
  // Must hold sizeof(WNDCLASSEXW), 80 here, before the record is passed in; it identifies the
  // layout. WNDCLASSW has neither this field nor hIconSm.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

// What lParam points to in WM_NCCREATE and WM_CREATE. The sizes and positions run in the reverse
// order of CreateWindowExW's arguments, cy before cx and y before x, so fill them by name.
// lpCreateParams is that call's last argument, the usual way to hand an object to its window
// procedure.
typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  // Cursor position in screen coordinates, unlike the client coordinates that mouse messages such
  // as WM_MOUSEMOVE carry in lParam.
  POINT pt;
  DWORD lPrivate;
} MSG, *PMSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// In WM_WINDOWPOSCHANGING the receiver may edit this record to alter the move before it happens.
// By WM_WINDOWPOSCHANGED it only reports the outcome. A field counts only when its SWP_NO bit is
// clear in flags.
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

// When WM_NCCALCSIZE has a true wParam, rgrc[0] enters as the proposed window rectangle and leaves
// as the new client rectangle. The same memory carries input and output, so save the first value
// if it is needed later.
typedef struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

// Seen by a WH_CALLWNDPROCRET hook after the window procedure has run, hence lResult. The members
// run opposite to the procedure's parameters, so it cannot be filled in call order.
typedef struct tagCWPRETSTRUCT {
  LRESULT lResult;
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
} CWPRETSTRUCT, *PCWPRETSTRUCT, *LPCWPRETSTRUCT;

typedef struct tagCWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
} CWPSTRUCT, *PCWPSTRUCT, *LPCWPSTRUCT;

typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

// Stands first in the larger records that WM_NOTIFY sends, so a receiver can read lParam as NMHDR,
// check hwndFrom and code, and only then cast to the fuller type.
typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagHELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;

typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  // Is (UINT)-1 when a list box or combo box has no item to draw, for instance an empty list
  // showing focus. Check for that before using it as an index.
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  // Limits how far the position can go: the last one is nMax - nPage + 1 when nPage is above 0. A
  // range of 0 to 99 with a page of 10 stops at 90, where the last ten lines are in view.
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

#pragma pack(push, 2)
// Head of a dialog template in memory; the menu, class and title follow it directly as
// variable-length data. Two-byte packing keeps it at 4 + 4 + 5 * 2 = 18 bytes. Default alignment
// would pad it to 20 and shift everything read after it. Positions and sizes are dialog units, not
// pixels.
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE;
// Also 18 bytes, but items do not form an array: each is followed by its class, title and creation
// data, and the next one starts on a 4-byte boundary. An item whose data ends at offset 46 is
// followed by one at 48.
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
typedef DLGTEMPLATE* LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef LPCDLGTEMPLATEW LPCDLGTEMPLATE;

static_assert(sizeof(WNDCLASSEXW) == 80, "WNDCLASSEXW, 64-bit");
// Offset 48 is four 8-byte members plus four ints. Four bytes of padding then follow style to
// align lpszName, and four more close the record at 80.
static_assert(sizeof(CREATESTRUCTW) == 80 && offsetof(CREATESTRUCTW, style) == 48, "CREATESTRUCTW, 64-bit");
static_assert(sizeof(MSG) == 48, "MSG, 64-bit");
static_assert(sizeof(PAINTSTRUCT) == 72, "PAINTSTRUCT, 64-bit");
static_assert(sizeof(WINDOWPOS) == 40, "WINDOWPOS, 64-bit");
static_assert(sizeof(CWPRETSTRUCT) == 40, "CWPRETSTRUCT, 64-bit");
static_assert(sizeof(NMHDR) == 24, "NMHDR, 64-bit");
static_assert(sizeof(HELPINFO) == 40, "HELPINFO, 64-bit");
// Five UINTs take 20 bytes and 4 of padding align hwndItem at 24, which puts hDC at 32.
static_assert(sizeof(DRAWITEMSTRUCT) == 64 && offsetof(DRAWITEMSTRUCT, hDC) == 32, "DRAWITEMSTRUCT, 64-bit");
static_assert(sizeof(SCROLLINFO) == 28, "SCROLLINFO");
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18, "dialog templates");

extern "C" {
// ---- classes ----
WINAPI_EXPORT ATOM RegisterClassExW(const WNDCLASSEXW* wc);
WINAPI_EXPORT ATOM RegisterClassW(const WNDCLASSW* wc);
WINAPI_EXPORT BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
WINAPI_EXPORT BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW wc);
WINAPI_EXPORT int GetClassNameW(HWND hwnd, LPWSTR name, int size);
WINAPI_EXPORT ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);

// ---- creation and destruction ----
WINAPI_EXPORT HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
WINAPI_EXPORT BOOL DestroyWindow(HWND hwnd);
WINAPI_EXPORT BOOL IsWindow(HWND hwnd);
WINAPI_EXPORT DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

// ---- window data ----
WINAPI_EXPORT LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
WINAPI_EXPORT LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
WINAPI_EXPORT LONG GetWindowLongW(HWND hwnd, int index);
WINAPI_EXPORT LONG SetWindowLongW(HWND hwnd, int index, LONG value);
WINAPI_EXPORT int GetDlgCtrlID(HWND hwnd);
WINAPI_EXPORT BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
WINAPI_EXPORT int GetWindowTextW(HWND hwnd, LPWSTR text, int size);
// Excludes the terminating null, so a buffer for GetWindowTextW needs one more: a length of 5
// takes a size of 6.
WINAPI_EXPORT int GetWindowTextLengthW(HWND hwnd);

// ---- relations ----
WINAPI_EXPORT HWND GetParent(HWND hwnd);
WINAPI_EXPORT HWND SetParent(HWND child, HWND parent);
WINAPI_EXPORT HWND GetAncestor(HWND hwnd, UINT flags);
WINAPI_EXPORT HWND GetWindow(HWND hwnd, UINT command);
WINAPI_EXPORT HWND GetDesktopWindow();
WINAPI_EXPORT HWND GetForegroundWindow();
WINAPI_EXPORT BOOL SetForegroundWindow(HWND hwnd);
WINAPI_EXPORT HWND GetActiveWindow();
WINAPI_EXPORT HWND SetActiveWindow(HWND hwnd);
WINAPI_EXPORT BOOL IsChild(HWND parent, HWND hwnd);
WINAPI_EXPORT BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
WINAPI_EXPORT HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName);
WINAPI_EXPORT HWND GetDlgItem(HWND dialog, int id);
WINAPI_EXPORT HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
WINAPI_EXPORT HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- geometry ----
WINAPI_EXPORT BOOL GetWindowRect(HWND hwnd, LPRECT rect);
WINAPI_EXPORT BOOL GetClientRect(HWND hwnd, LPRECT rect);
WINAPI_EXPORT BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
WINAPI_EXPORT BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// A RECT can be converted in place by passing it as two points with a count of 2, since its four
// values are laid out as two POINTs.
WINAPI_EXPORT int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
WINAPI_EXPORT BOOL ScreenToClient(HWND hwnd, LPPOINT point);
WINAPI_EXPORT BOOL ClientToScreen(HWND hwnd, LPPOINT point);
WINAPI_EXPORT BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
WINAPI_EXPORT BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
WINAPI_EXPORT int GetSystemMetrics(int index);
WINAPI_EXPORT DWORD GetSysColor(int index);
WINAPI_EXPORT HWND WindowFromPoint(POINT point);
WINAPI_EXPORT HWND ChildWindowFromPoint(HWND parent, POINT point);

// ---- rectangles ----
WINAPI_EXPORT BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL SetRectEmpty(LPRECT rect);
WINAPI_EXPORT BOOL CopyRect(LPRECT dest, const RECT* src);
WINAPI_EXPORT BOOL OffsetRect(LPRECT rect, int dx, int dy);
WINAPI_EXPORT BOOL InflateRect(LPRECT rect, int dx, int dy);
WINAPI_EXPORT BOOL IsRectEmpty(const RECT* rect);
// The right and bottom edges lie outside: with left 0 and right 10, x = 9 is in and x = 10 is not.
// Adjacent rectangles therefore share no point.
WINAPI_EXPORT BOOL PtInRect(const RECT* rect, POINT point);
WINAPI_EXPORT BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
WINAPI_EXPORT BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
WINAPI_EXPORT BOOL EqualRect(const RECT* a, const RECT* b);

// ---- messages ----
WINAPI_EXPORT LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT void PostQuitMessage(int exitCode);
// Despite the BOOL type there are three outcomes: nonzero for a message, 0 for WM_QUIT and -1 for
// an error. A loop should continue only while the result is above 0.
WINAPI_EXPORT BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last);
WINAPI_EXPORT BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
WINAPI_EXPORT BOOL TranslateMessage(const MSG* msg);
WINAPI_EXPORT LRESULT DispatchMessageW(const MSG* msg);
WINAPI_EXPORT LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Use this to reach a procedure saved from GWLP_WNDPROC when subclassing. On Windows the saved
// value may be a handle instead of a code address, so calling it directly can fail.
WINAPI_EXPORT LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT DWORD GetMessagePos();
WINAPI_EXPORT LONG GetMessageTime();

// ---- showing, enabling, focus ----
WINAPI_EXPORT BOOL ShowWindow(HWND hwnd, int command);
WINAPI_EXPORT BOOL IsWindowVisible(HWND hwnd);
WINAPI_EXPORT BOOL EnableWindow(HWND hwnd, BOOL enable);
WINAPI_EXPORT BOOL IsWindowEnabled(HWND hwnd);
WINAPI_EXPORT HWND SetFocus(HWND hwnd);
WINAPI_EXPORT HWND GetFocus();
// High bit set while the key is down (the keys the test driver presses).
WINAPI_EXPORT SHORT GetKeyState(int virtualKey);
WINAPI_EXPORT SHORT GetAsyncKeyState(int virtualKey);
WINAPI_EXPORT HWND SetCapture(HWND hwnd);
WINAPI_EXPORT BOOL ReleaseCapture();
WINAPI_EXPORT HWND GetCapture();
WINAPI_EXPORT BOOL MessageBeep(UINT type);

// ---- hooks ----
WINAPI_EXPORT HHOOK SetWindowsHookExW(int id, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
WINAPI_EXPORT BOOL UnhookWindowsHookEx(HHOOK hook);
WINAPI_EXPORT LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- painting ----
WINAPI_EXPORT HDC GetDC(HWND hwnd);
WINAPI_EXPORT HDC GetWindowDC(HWND hwnd);
// Pairs with GetDC and GetWindowDC. A DC from BeginPaint is given back through EndPaint with the
// same PAINTSTRUCT instead.
WINAPI_EXPORT int ReleaseDC(HWND hwnd, HDC dc);
WINAPI_EXPORT HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
WINAPI_EXPORT BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
WINAPI_EXPORT BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
WINAPI_EXPORT BOOL ValidateRect(HWND hwnd, const RECT* rect);
WINAPI_EXPORT BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
WINAPI_EXPORT BOOL UpdateWindow(HWND hwnd);
WINAPI_EXPORT BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
WINAPI_EXPORT BOOL LockWindowUpdate(HWND hwnd);
WINAPI_EXPORT BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
WINAPI_EXPORT BOOL GetCursorPos(LPPOINT point);
WINAPI_EXPORT BOOL SetCursorPos(int x, int y);
WINAPI_EXPORT HCURSOR SetCursor(HCURSOR cursor);
WINAPI_EXPORT HCURSOR GetCursor();
WINAPI_EXPORT HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
WINAPI_EXPORT HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
WINAPI_EXPORT BOOL DestroyIcon(HICON icon);
WINAPI_EXPORT BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- dialogs ----
WINAPI_EXPORT HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                              LPARAM param);
WINAPI_EXPORT INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                              LPARAM param);
// For dialogs run by DialogBoxIndirectParamW: it records the result and asks the modal loop to
// stop, so the dialog procedure still returns normally before the window is destroyed. A modeless
// dialog is closed with DestroyWindow.
WINAPI_EXPORT BOOL EndDialog(HWND dialog, INT_PTR result);
WINAPI_EXPORT LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Call it ahead of TranslateMessage and DispatchMessageW, and skip both when it returns nonzero;
// the message has then been processed already, and dispatching it again would handle a key twice.
WINAPI_EXPORT BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
WINAPI_EXPORT BOOL MapDialogRect(HWND dialog, LPRECT rect);
WINAPI_EXPORT LONG GetDialogBaseUnits();
WINAPI_EXPORT BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
WINAPI_EXPORT UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size);
WINAPI_EXPORT BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// A return of 0 may be a real zero or text that is no number; translated tells them apart, so pass
// it whenever 0 is a possible entry.
WINAPI_EXPORT UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
WINAPI_EXPORT BOOL CheckDlgButton(HWND dialog, int id, UINT check);
WINAPI_EXPORT UINT IsDlgButtonChecked(HWND dialog, int id);
WINAPI_EXPORT BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// ---- scroll bars ----
WINAPI_EXPORT int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
WINAPI_EXPORT BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
WINAPI_EXPORT int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
WINAPI_EXPORT int GetScrollPos(HWND hwnd, int bar);
WINAPI_EXPORT BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
WINAPI_EXPORT BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
}

// Supplies 0 as the extended style. Being a macro with parameters, it expands only when called
// with all eleven arguments and has no address to take; each argument is used once, so side
// effects in them happen once.
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, a) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, a)
