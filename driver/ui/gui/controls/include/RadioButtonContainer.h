// A pick-one feature as a group of automatic radio buttons, one per option
// placed by the layout. The group has no window of its own: its buttons sit
// in an inner container it passes placement, state and messages on to, and
// it remembers each option's own state (enabled, disabled, not offered) so
// that enabling the whole group gives every button back its own.
#pragma once
#include <memory>
#include <vector>

#include "ControlAdapter.h"
#include "GuiComponent.h"

class GuiContainer;
class TwoStateButtonComponent;

struct RadioMember {
  std::shared_ptr<TwoStateButtonComponent> button;
  int32_t state = GuiComponent::Hidden;
};

class RadioButtonContainer : public GuiComponent {
 public:
  static std::shared_ptr<RadioButtonContainer> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                      std::weak_ptr<Coordinator> owner,
                                                      const std::shared_ptr<ControlIdPool>& pool,
                                                      MetaDataIF* textSource);
  RadioButtonContainer(std::u16string name, const ItemRect& rect, HWND parent, std::weak_ptr<Coordinator> owner,
                       std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource);
  ~RadioButtonContainer() override;

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void updateText() override;
  void moveBy(int32_t dx, int32_t dy) override;
  void show() override;
  void hide() override;
  void setHidden() override;
  void setEnabled() override;
  void setDisabled() override;
  HWND createWindow() override { return nullptr; }
  RECT getRect() override;
  void addMessageHandler(MessagePredicate predicate, const std::shared_ptr<CommandBinding>& handler) override;
  std::u16string getClassName() const override { return u"RadioButtonContainer"; }
  std::u16string nameOfWindow(HWND window) override;
  std::shared_ptr<GuiComponent> findComponent(const std::u16string& className, const std::u16string& name) override;

  // A button for the option at the rectangle (layout units); the first one starts the group.
  virtual void addMember(const std::u16string& option, const ItemRect& rect);
  virtual void checkMember(const std::u16string& option);
  virtual std::u16string getCheckedMember();
  virtual void enableMember(const std::u16string& option);
  virtual void disableMember(const std::u16string& option);
  // Moves the check to the next enabled button, from the last to the first.
  virtual void checkNextMember();
  virtual void setMemberText(const std::u16string& option, const std::u16string& text);

  const std::vector<RadioMember>& members() const { return members_; }

 private:
  template <class Step>
  void forEachMember(const std::u16string& option, Step step);

  std::shared_ptr<ControlIdPool> pool_;
  std::vector<RadioMember> members_;
  std::shared_ptr<GuiContainer> inner_;
};

class RadioButtonAdapter : public ControlAdapter {
 public:
  explicit RadioButtonAdapter(std::shared_ptr<RadioButtonContainer> group) : group_(std::move(group)) {}
  void addKeyedItem(const std::u16string& key, const std::u16string& label, bool unavailable) override;
  void addItem(const std::u16string& key, bool unavailable) override;
  void setValue(const std::u16string& value) override;
  std::u16string getValue() override;
  void activate() override;

 private:
  std::shared_ptr<RadioButtonContainer> group_;
};
