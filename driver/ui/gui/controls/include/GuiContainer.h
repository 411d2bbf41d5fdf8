// The inner node of a screen's component tree: children in order, every
// operation passed on to them, and optionally a caption (a static label) or
// a group frame of its own.
#pragma once
#include <memory>
#include <vector>

#include "GuiComponent.h"

class GuiContainer : public GuiComponent {
 public:
  enum Kind : int32_t { Plain = 0, Label = 1, GroupBox = 2 };

  // A container without a window of its own.
  static std::shared_ptr<GuiContainer> create(const std::u16string& name, HWND parent);
  // A captioned container; null without a text source ("metadata is NULL.").
  static std::shared_ptr<GuiContainer> createFromMetadata(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                          const std::shared_ptr<ControlIdPool>& pool,
                                                          MetaDataIF* textSource, Kind kind,
                                                          const std::u16string& labelText);
  GuiContainer(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
               std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource, Kind kind);

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void paint(HDC dc) override;
  void updateText() override;
  void moveBy(int32_t dx, int32_t dy) override;
  void clear() override;
  void show() override;
  void hide() override;
  void setHidden() override;
  void setEnabled() override;
  void setDisabled() override;
  bool setFocus() override;
  // Focuses the first child after the given one that takes it; else the
  // parent goes on after this container, or the root wraps to its first child.
  void focusNext(const std::shared_ptr<GuiComponent>& child) override;
  HWND createWindow() override;
  // The union of its own rectangle and its children's.
  RECT getRect() override;
  // Registers the handler on every child (not on its own window).
  void addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler) override;
  std::u16string getClassName() const override { return u"GuiContainer"; }
  std::shared_ptr<GuiComponent> findComponent(const std::u16string& className, const std::u16string& name) override;
  std::shared_ptr<Coordinator> findOwner(const std::u16string& className, const std::u16string& name) override;
  std::u16string nameOfWindow(HWND window) override;
  void refreshChildren() override {}
  void repaint() override { redraw(); }

  virtual void redraw();
  virtual void addChild(const std::shared_ptr<GuiComponent>& component);
  const std::vector<std::shared_ptr<GuiComponent>>& children() const { return children_; }

 private:
  // Runs the step on every child in order; the first failure ends the loop.
  template <class Step>
  void forEachChild(Step step);

  std::vector<std::shared_ptr<GuiComponent>> children_;
  Kind kind_;
};
