// A push button: a click notifies its owner, a command invoker or switcher
// that runs the button's command chain. Captions take the label wording.
#pragma once
#include "GuiComponent.h"

class PushButtonComponent : public GuiComponent {
 public:
  // A control id of 0xFFFF takes one from the pool; any other is used as it is.
  static std::shared_ptr<PushButtonComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                     std::weak_ptr<Coordinator> owner,
                                                     const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                     uint16_t controlId = kNoControlId);
  PushButtonComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                      std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource);

  // BN_CLICKED: takes the focus, notifies the owner, and hands the focus on
  // when the command left the button disabled.
  void onCommandNotification(int32_t code) override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"PushButtonComponent"; }
};
