// Multimedia: the MCI window (which plays nothing here: it keeps a position
// tests set, records the commands it gets and reports its mode) and the
// multimedia timer (tests fire its callbacks on their own thread; see
// tesnav/Media.h).
#pragma once
#include "win/base.h"

typedef UINT MMRESULT;
#define TIMERR_NOERROR 0u
#define MMSYSERR_INVALPARAM 11u
#define TIME_ONESHOT 0x0000u
#define TIME_PERIODIC 0x0001u
#define TIME_CALLBACK_FUNCTION 0x0000u
typedef void(CALLBACK* LPTIMECALLBACK)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

#define MCIWND_WINDOW_CLASS u"MCIWndClass"
#define MCIWNDF_NOAUTOSIZEWINDOW 0x0001u
#define MCIWNDF_NOPLAYBAR 0x0002u
#define MCIWNDF_NOAUTOSIZEMOVIE 0x0004u
#define MCIWNDF_NOMENU 0x0008u
#define MCIWNDF_NOTIFYMODE 0x0100u
#define MCIWNDF_NOERRORDLG 0x4000u
#define MCIWNDM_NOTIFYMODE (WM_USER + 200)
#define MCIWNDM_GETPOSITIONW (WM_USER + 202)
#define MCIWNDM_GETEND (WM_USER + 105)
#define MCIWNDM_GETMODEW (WM_USER + 206)
#define MCI_CLOSE 0x0804u
#define MCI_PLAY 0x0806u
#define MCI_STOP 0x0808u
#define MCI_MODE_NOT_READY 524
#define MCI_MODE_STOP 525
#define MCI_MODE_PLAY 526

#ifdef __cplusplus
extern "C" {
#endif

WINAPI_EXPORT MMRESULT WINAPI timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                                           UINT flags);
WINAPI_EXPORT MMRESULT WINAPI timeKillEvent(UINT timerId);
// A child window of MCIWND_WINDOW_CLASS for the file, or NULL when the
// library is absent (tesnav::media::setMciAvailable) or the parent is not a
// window.
WINAPI_EXPORT HWND WINAPI MCIWndCreateW(HWND parent, HINSTANCE instance, DWORD style, LPCWSTR file);

#ifdef __cplusplus
}
#endif
