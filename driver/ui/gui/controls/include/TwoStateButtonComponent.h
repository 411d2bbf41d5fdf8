// A feature with the values "on" and "off" as an automatic check box (or, by
// style, an automatic radio button), and the adapter that translates between
// the box's checked state and those values.
#pragma once
#include "ControlAdapter.h"
#include "GuiComponent.h"

class TwoStateButtonComponent : public GuiComponent {
 public:
  static std::shared_ptr<TwoStateButtonComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                         std::weak_ptr<Coordinator> owner,
                                                         const std::shared_ptr<ControlIdPool>& pool,
                                                         MetaDataIF* textSource);
  TwoStateButtonComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                          std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                          MetaDataIF* textSource);

  void onCommandNotification(int32_t code) override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"TwoStateButtonComponent"; }

  // Shows the button captioned by the sectioned wording of (section, name):
  // the database's option text, section + "_" + name, or the option's own
  // wording (the name without one); the stored text stays as it is.
  virtual void showWithCaption(const std::u16string& section);
  virtual void check();
  virtual void uncheck();
  virtual bool isChecked();
  virtual void toggle();
  // check or uncheck, only when the box is not in that state already (no
  // repaint for a state that stays).
  void setChecked(bool checked);
};

class CheckBoxAdapter : public ControlAdapter {
 public:
  explicit CheckBoxAdapter(std::shared_ptr<TwoStateButtonComponent> box) : box_(std::move(box)) {}
  void setValue(const std::u16string& value) override;
  std::u16string getValue() override;
  void activate() override;

 private:
  std::shared_ptr<TwoStateButtonComponent> box_;
};
