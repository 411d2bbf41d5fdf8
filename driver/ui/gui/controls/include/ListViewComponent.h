// A list view of rows known by their keys (never by position): lines of
// columns (details view) or labelled icons (icon view), row pictures from
// the storage, a selection made when the next message arrives, and the
// owner told of each row the user selects.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GuiComponent.h"
#include "IconImageList.h"
#include "ListItemTexts.h"
#include "ListRow.h"
#include "WordingCache.h"
#include "win/comctl.h"

class CommandBinding;
class LocalStorage;

class ListViewComponent : public GuiComponent {
 public:
  // View modes: details or icons, and fixed (no later change).
  enum ViewMode : int32_t { Details = 1, Icons = 2, Fixed = 0x10 };

  static std::shared_ptr<ListViewComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                   std::weak_ptr<Coordinator> owner,
                                                   const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                   std::shared_ptr<LocalStorage> storage, int32_t viewMode,
                                                   std::vector<ListColumn> columns);
  ListViewComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                    std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource,
                    int32_t viewMode, std::vector<ListColumn> columns);

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Shows the window with its columns (headers by wording, cut at a colon).
  void updateText() override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"ListViewComponent"; }

  virtual bool onItemChanged(const NMLISTVIEW& change);
  virtual bool onGetInfoTip(NMLVGETINFOTIPW& tip);
  // Older systems: the selected row stays black on light grey without the focus.
  virtual LRESULT onCustomDraw(const NMLVCUSTOMDRAW& draw);
  virtual void clearRows();
  // Cells translated by their columns' wordings; the stored row keeps them as given.
  virtual void addFormattedRow(const std::u16string& key, const std::vector<std::u16string>& cells);
  // A row of the name's wordings: the name, then name + "_" + column for the others.
  virtual void addNamedItem(const std::u16string& name);
  virtual void addRow(const std::u16string& key, const std::vector<std::u16string>& texts);
  virtual void deleteRow(const std::u16string& key);
  virtual void deleteLastRow();
  // Selected when the next message other than a notification arrives (the
  // first row when no row has the key).
  virtual void selectRow(const std::u16string& key);
  virtual std::u16string getSelectedKey();
  // Refused when the list's view is fixed or already of that kind.
  virtual void setViewMode(int32_t mode);
  virtual void updateFormattedRow(const std::u16string& key, const std::vector<std::u16string>& cells);
  virtual void updateRow(const std::u16string& key, const std::vector<std::u16string>& texts);
  virtual std::vector<std::u16string> getRowCells(const std::u16string& key);
  // Details view: each column as wide as its widest text (and header), the
  // last one at least filling the rest of the list.
  virtual void fitColumns();
  virtual int32_t getRowCount() const { return rowCount_; }
  // Icon size in layout units (0: keep) and a grid of icon cells (0: keep).
  virtual void setIconLayout(int32_t iconWidth, int32_t iconHeight, int32_t iconColumns, int32_t iconRows);
  // False when an item's text is empty, reserved or repeats an earlier one.
  virtual bool validateNames();
  virtual void setReservedNames(const std::vector<std::u16string>& names) { reservedNames_ = names; }
  // Runs for each notification of the code, after the list's own handling.
  virtual void addNotifyHandler(int32_t code, std::shared_ptr<CommandBinding> handler);

  int32_t viewMode() const { return viewMode_; }

 private:
  DWORD viewBits() const;
  void setWindowStyle(DWORD remove, DWORD add);
  void applyPendingSelection();
  void setItemState(int32_t index, bool selected);
  // Positions of the items whose number is the key's.
  std::vector<int32_t> itemsOf(const std::u16string& key);
  std::vector<std::u16string> formatted(const std::vector<std::u16string>& cells);
  void showTexts(int32_t index, const std::vector<std::u16string>& texts);

  ListItemTexts numbers_;
  WordingCache wordings_;
  IconImageList normalIcons_;
  IconImageList smallIcons_;
  std::vector<ListColumn> columns_;
  RowStore rows_;
  int32_t viewMode_;
  int32_t rowCount_ = 0;
  std::u16string pendingSelection_;
  int32_t iconColumns_ = 0;
  int32_t iconRows_ = 0;
  std::vector<std::u16string> reservedNames_;
  std::map<int32_t, std::vector<std::shared_ptr<CommandBinding>>> notifyHandlers_;
  bool oldWindows_ = false;
  // An item was added for a key that already had one.
  bool keyShownTwice_ = false;
};
