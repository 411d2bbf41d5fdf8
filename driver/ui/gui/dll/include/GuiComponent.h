// What screens and commands ask of a built GUI component (the controls and
// containers implement it): the name of a control window, painting, message
// dispatch, texts, refresh, disabling, and the objects attached to it.
#pragma once
#include <memory>
#include <string>

#include "DataItem.h"
#include "windows.h"

class GuiComponent {
 public:
  virtual ~GuiComponent() = default;
  virtual std::u16string getName() const = 0;
  // The name of the component (itself or a child) whose window that is; empty when none.
  virtual std::u16string getControlName(HWND control) { (void)control; return {}; }
  virtual void paint(HDC dc) { (void)dc; }
  // Offers a window message to the component and its children; true when handled.
  virtual bool dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    (void)window, (void)message, (void)wParam, (void)lParam, (void)result;
    return false;
  }
  virtual void updateTexts() {}
  // Re-reads the children's values (after defaults were restored).
  virtual void refreshChildren() {}
  // Repaints the component and its nested containers.
  virtual void repaint() {}
  // Disables the component and every child.
  virtual void disableAll() {}
  // The object of the class (and instance name, empty for any) attached to the component.
  virtual AnyRef findAttached(const std::u16string& className, const std::u16string& instanceName) {
    (void)className, (void)instanceName;
    return {};
  }
};
