// The message tests that pick which handlers of a subclassed control run:
// plain functions of (message, wParam, lParam).
#pragma once
#include "windows.h"

using MessagePredicate = bool (*)(UINT message, WPARAM wParam, LPARAM lParam);

namespace MessagePredicates {

bool isReturnKeyDown(UINT message, WPARAM wParam, LPARAM lParam);
bool isEscapeKeyDown(UINT message, WPARAM wParam, LPARAM lParam);
bool isDeleteKeyUp(UINT message, WPARAM wParam, LPARAM lParam);
bool isSetFocus(UINT message, WPARAM wParam, LPARAM lParam);
// WM_SETCURSOR and every message from WM_MOUSEMOVE to WM_RBUTTONDBLCLK.
bool isCursorOrMouse(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace MessagePredicates
