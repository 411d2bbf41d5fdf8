// A scroll bar that scrolls an area whose content is taller than the area:
// its position is kept in a hidden number field, and the owner is told when
// the position has moved by at least one step (or reached either end).
#pragma once
#include <cstdint>
#include <memory>

#include "ValueEditBoxComponent.h"

class ScrollBoxComponent : public GuiComponent {
 public:
  static std::shared_ptr<ScrollBoxComponent> create(const std::u16string& name, const ItemRect& rect,
                                                    const ItemRect& valueRect, HWND parent,
                                                    std::weak_ptr<Coordinator> owner,
                                                    const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource);
  ScrollBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                     std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource);
  // The value box ends first, no longer the bar's: what its window's end
  // tells the screen is not handed on to it.
  ~ScrollBoxComponent() override;

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void updateText() override;
  void show() override;
  void hide() override;
  void setHidden() override;
  void setEnabled() override;
  void setDisabled() override;
  bool setFocus() override { return false; }
  // The value box takes the same styles and handlers.
  void setStyle(uint32_t bits, bool replace) override;
  void clearStyle(uint32_t bits) override;
  void addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler) override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"ScrollBoxComponent"; }
  std::u16string nameOfWindow(HWND window) override;

  virtual void onScroll(int32_t code);
  // The smaller of first and second is the minimum.
  virtual void setRange(int32_t first, int32_t second, int32_t step, int32_t decimals);
  // The window whose height is one page; 0 when its rectangle cannot be read.
  virtual int32_t setPageWindow(HWND window);
  virtual int32_t getPosition();
  virtual void setPosition(int32_t position);
  virtual void setThumb(int32_t position);

  int32_t step() const { return step_; }
  const SCROLLINFO& scrollInfo() const { return info_; }
  const std::shared_ptr<ValueEditBoxComponent>& valueBox() const { return valueBox_; }

 private:
  // The last position a page can start at.
  int32_t lastPosition() const { return info_.nMax - static_cast<int32_t>(info_.nPage) + 1; }
  int32_t limit(int32_t position) const;
  void applyInfo(UINT mask);
  bool overWindow(HWND window, POINT point) const;

  std::shared_ptr<ValueEditBoxComponent> valueBox_;
  SCROLLINFO info_{};
  int32_t step_ = 0;
  int32_t lastNotified_ = 0;
  HWND pageWindow_ = nullptr;
};
