// A list box of options known by their option names (never by position or
// text); items may be indented, and the list scrolls sideways as far as its
// widest line unless the width was fixed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GuiComponent.h"
#include "ListItemTexts.h"
#include "WordingCache.h"

class ListBoxComponent : public GuiComponent {
 public:
  static std::shared_ptr<ListBoxComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                  std::weak_ptr<Coordinator> owner,
                                                  const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource);
  ListBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                   std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource);

  void onCommandNotification(int32_t code) override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"ListBoxComponent"; }

  virtual void resetItems();
  // The text after two spaces per indent level.
  virtual void insertItem(const std::u16string& option, const std::u16string& text);
  virtual void insertWordedItem(const std::u16string& option);
  // Each piece of the text between separators as a line (a last empty piece
  // left out), all under the option prefix + "0": lines not chosen one by one.
  virtual void insertLines(const std::u16string& prefix, const std::u16string& text, const std::u16string& separator);
  // The last item of the option; the first item for an empty or unknown one.
  virtual void selectItem(const std::u16string& option);
  virtual std::u16string selectedItem();
  // The next item (the first after the last), then the owner hears of it.
  virtual void selectNextItem();
  virtual void indent() { ++indentLevel_; }
  virtual void outdent() {
    if (indentLevel_ > 0) --indentLevel_;
  }
  // Dialog template units, as the list box takes them.
  virtual void setTabStops(const std::vector<int32_t>& stops);
  // A true fix keeps the width from then on; false leaves the flag as it was.
  virtual void setHorizontalExtent(int32_t width, bool fix);
  // Widens the extent to the line's width (never narrows it).
  virtual void fitHorizontalExtent(const std::u16string& text);
  virtual void resetHorizontalExtent();

  int32_t horizontalExtent() const { return horizontalExtent_; }

 private:
  int32_t lineWidth(const std::u16string& text);

  ListItemTexts numbers_;
  WordingCache wordings_;
  int32_t indentLevel_ = 0;
  int32_t horizontalExtent_ = 0;
  bool extentFixed_ = false;
  std::vector<int32_t> tabStops_;
};
