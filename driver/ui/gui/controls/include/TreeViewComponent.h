// A tree-view control whose items are known by their paths (the parent's
// path, "/" and the item's name), so that its users never hold item
// handles. Items are inserted below their parent, which opens as they come,
// while the first item of the root level stays the first line shown.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "GuiComponent.h"
#include "win/comctl.h"

class TreeViewComponent : public GuiComponent {
 public:
  // Allocation failures are thrown on, other failures give an empty reference.
  static std::shared_ptr<TreeViewComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                   std::weak_ptr<Coordinator> owner,
                                                   const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource);
  TreeViewComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                    std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource)
      : GuiComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource) {}

  // The window's text, then the explorer look.
  void updateText() override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"TreeViewComponent"; }

  // Every item removed.
  virtual void clearTree();
  // Below the item of the parent path (the root level for an empty or an
  // unknown one); the first item given a path keeps it.
  virtual void insertItem(const std::u16string& parentPath, const std::u16string& name, const std::u16string& text);

 private:
  std::map<std::u16string, HTREEITEM> items_;
  HTREEITEM topItem_ = nullptr;
};
