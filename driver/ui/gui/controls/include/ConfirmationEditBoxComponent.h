// An edit box with a second box below it in which the user types the same
// text again (a password entered twice). Both are checked together before
// the screen applies; a mismatch empties the second box.
#pragma once
#include <memory>

#include "EditBoxComponent.h"

class ConfirmationEditBoxComponent : public EditBoxComponent {
 public:
  enum Check : int { Valid = 0, Invalid = 1, Mismatch = 2 };

  static std::shared_ptr<ConfirmationEditBoxComponent> create(const std::u16string& name, const ItemRect& rect,
                                                              const ItemRect& confirmationRect, HWND parent,
                                                              std::weak_ptr<Coordinator> owner,
                                                              const std::shared_ptr<ControlIdPool>& pool,
                                                              MetaDataIF* textSource, bool mask);
  using EditBoxComponent::EditBoxComponent;
  // The confirmation box ends first, no longer the pair's: what its window's
  // end tells the screen (the focus it loses) is not handed on to it.
  ~ConfirmationEditBoxComponent() override;

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void updateText() override;
  void show() override;
  void hide() override;
  void setHidden() override;
  void setEnabled() override;
  void setDisabled() override;
  // Empties the confirmation box only.
  void clear() override;
  void moveBy(int32_t dx, int32_t dy) override;
  // Both boxes.
  RECT getRect() override;
  void addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler) override;
  // The first box while its length is out of range, else the confirmation box.
  bool setFocus() override;
  std::u16string getClassName() const override { return u"ConfirmationEditBoxComponent"; }
  std::u16string nameOfWindow(HWND window) override;
  void setLengthRange(uint32_t minimum, uint32_t maximum) override;
  void setCharType(const std::u16string& specification) override;
  void setRequired(bool flag) override;
  int validate() override;

  // The caption shown before the confirmation box.
  void setLabel(std::shared_ptr<GuiComponent> label) { label_ = std::move(label); }
  const std::shared_ptr<EditBoxComponent>& confirmationBox() const { return confirmation_; }

 private:
  std::shared_ptr<EditBoxComponent> confirmation_;
  std::shared_ptr<GuiComponent> label_;
};
