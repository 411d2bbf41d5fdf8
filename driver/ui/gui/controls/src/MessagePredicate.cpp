/*
 * Stateless tests that pick out particular window messages by message code and, for keys, by the
 * virtual key in wParam.
 */
#include "MessagePredicate.h"

namespace MessagePredicates {

bool isReturnKeyDown(UINT message, WPARAM wParam, LPARAM) { return message == WM_KEYDOWN && wParam == VK_RETURN; }

bool isEscapeKeyDown(UINT message, WPARAM wParam, LPARAM) { return message == WM_KEYDOWN && wParam == VK_ESCAPE; }

bool isDeleteKeyUp(UINT message, WPARAM wParam, LPARAM) { return message == WM_KEYUP && wParam == VK_DELETE; }

bool isSetFocus(UINT message, WPARAM, LPARAM) { return message == WM_SETFOCUS; }

bool isCursorOrMouse(UINT message, WPARAM, LPARAM) {
  // The range covers mouse movement and the left and right buttons; middle button and wheel
  // messages lie beyond it.
  return message == WM_SETCURSOR || (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK);
}

}  // namespace MessagePredicates
