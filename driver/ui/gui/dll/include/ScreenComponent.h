// What screens and commands ask of a built component (the GUI components of
// the controls library implement it): the name of a control window,
// painting, message routing, captions, refresh, disabling, and the
// coordinators that own it.
#pragma once
#include <memory>
#include <string>

#include "windows.h"

class Coordinator;

class ScreenComponent {
 public:
  virtual ~ScreenComponent() = default;
  // Offers a window message to the component (containers: to each child
  // until one handles it); true when handled.
  virtual bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
  virtual void paint(HDC dc) = 0;
  virtual void updateText() = 0;
  // The component's state becomes disabled (containers: with every child).
  virtual void setDisabled() = 0;
  // The name of the component (itself or a child) whose window that is; empty when none.
  virtual std::u16string nameOfWindow(HWND window) = 0;
  // The coordinator of the class (and name, empty for any) that owns the component or a child.
  virtual std::shared_ptr<Coordinator> findOwner(const std::u16string& className, const std::u16string& name) = 0;
  // Containers: their children re-read their values; repaint themselves and nested containers.
  virtual void refreshChildren() {}
  virtual void repaint() {}
};
