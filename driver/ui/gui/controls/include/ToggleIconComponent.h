// The picture of a feature's current value beside its control: clicking it
// moves the control to its next value, as the control's own step does.
#pragma once
#include "ImageBoxComponent.h"

class ControlAdapter;

class ToggleIconComponent : public ImageBoxComponent {
 public:
  static std::shared_ptr<ToggleIconComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                     std::weak_ptr<Coordinator> owner,
                                                     const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                     std::shared_ptr<LocalStorage> storage,
                                                     std::shared_ptr<ControlAdapter> adapter, bool transparent);
  ToggleIconComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                      std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource,
                      std::shared_ptr<LocalStorage> storage, std::shared_ptr<ControlAdapter> adapter, bool transparent);

  // The picture's own messages first; then the mouse over it, in the
  // parent's coordinates: a hand cursor, and a left click steps the feature.
  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  std::u16string getClassName() const override { return u"ToggleIconComponent"; }

  virtual void activate();
  virtual void setHandCursor();

 private:
  std::shared_ptr<ControlAdapter> adapter_;
};
