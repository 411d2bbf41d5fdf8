// The small balloon beside an item that shows while the item (or one of its
// options) is disabled or locked; a click asks its coordinator to explain
// why. Coordinator-driven icons are shown and hidden by their coordinator;
// the others show, clickable, while their group is disabled.
#pragma once
#include "ImageBoxComponent.h"

class BalloonIconComponent : public ImageBoxComponent {
 public:
  static std::shared_ptr<BalloonIconComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                      std::weak_ptr<Coordinator> owner,
                                                      const std::shared_ptr<ControlIdPool>& pool,
                                                      MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                                                      bool coordinatorDriven);
  BalloonIconComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                       std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource,
                       std::shared_ptr<LocalStorage> storage, bool coordinatorDriven);

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void onCommandNotification(int32_t code) override;
  // The caption, then the hand cursor over the icon.
  void updateText() override;
  void setEnabled() override;
  void setDisabled() override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"BalloonIconComponent"; }

  virtual void showIcon();
  virtual void hideIcon();
  virtual void drawFocus(const DRAWITEMSTRUCT& item);
  virtual void setHandCursor();

  bool coordinatorDriven() const { return coordinatorDriven_; }

 private:
  bool coordinatorDriven_;
  bool drawn_ = false;
  bool cursorHandled_ = false;
};
