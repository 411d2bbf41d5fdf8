// A screen shown in a rectangle of another screen (the area of a tab or
// icon menu, the inside of a frame): an outer window that clips and an
// inner window that holds the built controls and moves under a scroll bar
// when the content is taller than the area. Switching the content swaps the
// definition shown. It can draw a title bar of colour gradients with the
// wording of its content's name, a frame around itself and a
// restore-defaults button.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScreenWindow.h"

class CommandBinding;
class ControlIdPool;
class Coordinator;
class GuiComponent;
class ScrollBoxComponent;

class SubScreen : public ScreenWindow {
 public:
  class ScrollCoordinator;

  enum Flags : uint32_t { Frame = 1, TitleBar = 2, RestoreButton = 4 };
  struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t spare = 0;
  };
  struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Colour& other) const {
      return red == other.red && green == other.green && blue == other.blue;
    }
  };
  using Bar = std::vector<Colour>;

  // The area in layout units, relative to the parent screen's window.
  SubScreen(const GuiContext& context, int32_t x, int32_t y, int32_t width, int32_t height,
            const std::shared_ptr<ScreenWindow>& parent, std::shared_ptr<ControlIdPool> pool, uint32_t flags,
            bool buildsItself);
  ~SubScreen() override;

  void openDialog(const std::u16string& dialogName) override;
  std::u16string getControlName(HWND control) override;
  bool build(HWND window) override;
  void toggleUpdateLock() override;
  std::u16string getClassName() override { return u"SubScreen"; }
  bool onOtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool pressOk() override;
  void pressCancel() override;

  virtual void paintDecorations(HDC dc);
  virtual void selectContent(const std::u16string& name);
  virtual void createWindows();
  virtual void scrollTo(int32_t offset);
  virtual void setMenuComponent(std::shared_ptr<GuiComponent> component) { menuComponent_ = std::move(component); }
  virtual void setBackgroundOwner(std::shared_ptr<GuiComponent> component) { backgroundOwner_ = std::move(component); }
  virtual void ensureFocusVisible();
  virtual HWND getParentWindow() { return parentWindow_; }
  virtual void rebuild();
  virtual void layout();
  virtual HWND createChildWindow(WNDPROC& oldProc, HWND parent, const Rect& rect);
  virtual void loadTitleBarColours();
  virtual void paintTitleBars(HDC dc);
  virtual void paintTitle(HDC dc);

  // What the window procedure of both windows does.
  LRESULT onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  const Rect& pixelRect() const { return pixelRect_; }
  const Rect& layoutRect() const { return layoutRect_; }
  int32_t contentHeight() const { return contentHeight_; }
  int32_t scrollOffset() const { return scrollOffset_; }
  uint32_t flags() const { return flags_; }
  HWND outerWindow() const { return outerWindow_; }
  HWND innerWindow() const { return innerWindow_; }
  const std::vector<Bar>& barColours() const { return barColours_; }
  const Colour& titleColour() const { return titleColour_; }
  const std::shared_ptr<GuiComponent>& frame() const { return frame_; }
  const std::shared_ptr<GuiComponent>& restoreButton() const { return restoreButton_; }
  const std::shared_ptr<ScrollBoxComponent>& scrollBar() const { return scrollBar_; }

 private:
  // The lowest edge of the built controls in the inner window, in pixels.
  int32_t contentBottom() const;
  std::shared_ptr<CommandBinding> commandOnSelf(void (SubScreen::*operation)());
  // The restore-defaults button's press: the screen's own restoring.
  void restoreDefaultsHere() { restoreDefaults(); }
  void releaseWindow(HWND& window, WNDPROC oldProc);
  void placeAfter(HWND window, HWND after);
  void placeBefore(HWND window, HWND before);

  Rect pixelRect_;
  Rect layoutRect_;
  int32_t contentHeight_ = 0;
  std::weak_ptr<ScreenWindow> parent_;
  HWND parentWindow_ = nullptr;
  HWND outerWindow_ = nullptr;
  HWND innerWindow_ = nullptr;
  WNDPROC innerOldProc_ = nullptr;
  WNDPROC outerOldProc_ = nullptr;
  std::shared_ptr<GuiComponent> frame_;
  std::shared_ptr<GuiComponent> restoreButton_;
  std::shared_ptr<Coordinator> restoreInvoker_;
  std::shared_ptr<ScrollBoxComponent> scrollBar_;
  std::shared_ptr<ScrollCoordinator> scrollCoordinator_;
  std::shared_ptr<GuiComponent> backgroundOwner_;
  std::shared_ptr<GuiComponent> menuComponent_;
  HBRUSH backgroundBrush_ = nullptr;
  bool systemBrush_ = false;
  int32_t scrollOffset_ = 0;
  HWND lastFocus_ = nullptr;
  uint32_t flags_;
  int32_t clientOffsetX_ = 0;
  int32_t clientOffsetY_ = 0;
  bool offsetsMeasured_ = false;
  std::vector<Bar> barColours_;
  Colour titleColour_;
  std::u16string colourScheme_;
};
