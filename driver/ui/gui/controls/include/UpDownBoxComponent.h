// A number field with arrows: a Win32 up-down control whose buddy is a
// number field the up-down box creates and owns; each arrow step adds the
// control's step to the field's value, in units of its last decimal.
#pragma once
#include <cstdint>
#include <memory>

#include "ValueEditBoxComponent.h"

class UpDownBoxComponent : public GuiComponent {
 public:
  static std::shared_ptr<UpDownBoxComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                    std::weak_ptr<Coordinator> owner,
                                                    const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource);
  UpDownBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                     std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource);
  // The number field ends first, no longer the box's: what its window's end
  // tells the screen (the focus it loses) is not handed on to it.
  ~UpDownBoxComponent() override;

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void updateText() override;
  // The number field moves, and hears the handlers, with the arrows.
  void moveBy(int32_t dx, int32_t dy) override;
  void addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler) override;
  // What the arrows and the number field cover together.
  RECT getRect() override;
  void show() override;
  void hide() override;
  void setHidden() override;
  void setEnabled() override;
  void setDisabled() override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"UpDownBoxComponent"; }
  std::u16string nameOfWindow(HWND window) override;

  virtual void onDeltaPos(int32_t position, int32_t delta);
  // The smaller of a and b is the minimum.
  virtual void setRange(int32_t a, int32_t b, int32_t decimals);
  virtual int32_t getValue();
  virtual void setValue(int32_t value);

  const std::shared_ptr<ValueEditBoxComponent>& buddy() const { return buddy_; }

 private:
  std::shared_ptr<ValueEditBoxComponent> buddy_;
  int32_t layoutWidth_;
};

// How the range coordinator drives an up-down box: set the range, read the
// value, set the value; over no box nothing happens (the value reads 0).
class UpDownBoxHook {
 public:
  explicit UpDownBoxHook(std::shared_ptr<UpDownBoxComponent> box) : box_(std::move(box)) {}
  virtual ~UpDownBoxHook() = default;
  virtual void setRange(int32_t minimum, int32_t maximum, int32_t decimals) {
    if (box_) box_->setRange(minimum, maximum, decimals);
  }
  virtual int32_t getValue() { return box_ ? box_->getValue() : 0; }
  virtual void setValue(int32_t value) {
    if (box_) box_->setValue(value);
  }

 private:
  std::shared_ptr<UpDownBoxComponent> box_;
};
