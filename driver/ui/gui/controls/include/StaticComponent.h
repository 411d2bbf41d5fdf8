// Fixed text on a screen, a sunken line or a black frame.
#pragma once
#include "GuiComponent.h"

// One class covers all three looks: the kind is fixed at construction, and the overrides refuse
// focus.
class StaticComponent : public GuiComponent {
 public:
  enum Kind : int32_t { Text = 0, SunkenLine = 1, BlackFrame = 2 };

  // Takes no control id, though the constructor needs one, and the display text and label mode are
  // not constructor arguments, so building the object directly leaves both out.
  static std::shared_ptr<StaticComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                 const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                 Kind kind, const std::u16string& displayText, bool labelMode);
  // The empty braces stand in the owner's place: no coordinator is attached.
  StaticComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                  std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource, Kind kind)
      : GuiComponent(std::move(name), rect, controlId, parent, {}, std::move(pool), textSource), kind_(kind) {}

  void updateText() override;
  void setText(const std::u16string& text) override;
  // False without trying, whatever the kind.
  bool setFocus() override { return false; }
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"StaticComponent"; }

 private:
  Kind kind_;
};
