// The coordinator of a table feature: the table's rows in a list view, the
// features named like its columns as the row being entered, and the add,
// modify, delete and delete-all operations under the table's rules (row
// limits, unique keys, number ranges that may not clash). Every change is
// written back to the model as the table's value text; refusals are warned
// about and undone by reading the value back. List items are keyed by their
// row position ("0", "1", ...), and rows are found through that position,
// never through the text a row shows.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FeatureCoordinator.h"
#include "TableValue.h"

class GuiComponent;
class ListViewComponent;
class MetaDataIF;
class RowFilter;

class TableCoordinator : public FeatureCoordinator {
 public:
  enum SortMode : int32_t { NoSort = 0, SortAsText = 1, SortAsValue = 2, SortAsRange = 3 };

  static std::shared_ptr<TableCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                  HWND screen, MetaDataIF* textSource, int32_t sortMode,
                                                  std::shared_ptr<RowFilter> filter);
  TableCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen, MetaDataIF* textSource,
                   int32_t sortMode, std::shared_ptr<RowFilter> filter);

  std::u16string getClassName() override { return u"TableCoordinator"; }
  void onUpdated() override;
  // The user selected a row: its cells go to the column features.
  int32_t onControlEvent() override;
  void applyItem(const CdbItemRecord& item) override;
  void restoreValue() override;

  virtual WideStringList getColumns() { return columns_; }
  virtual void addValueRangeColumn(const std::u16string& column);
  // Kept once; the Delete key in the list then deletes the selected row.
  virtual void setListView(const std::shared_ptr<ListViewComponent>& list);
  // "add", "modify", "delete" or "deleteall"; a name keeps its first button.
  virtual void bindButton(const std::u16string& name, const std::shared_ptr<GuiComponent>& button);
  // Each answers whether the table changed and the model took it.
  virtual bool add();
  virtual bool modify();
  virtual bool deleteRow();
  virtual bool deleteAll();
  // The list brought in line with the table value.
  virtual void refresh();

  void reload();
  void selectRow(const std::u16string& itemKey);
  void sortRows();
  void updateButtons();

  const std::shared_ptr<TableValue>& table() const { return table_; }

 private:
  void readTableDescription();
  WideStringList enteredRow();
  // The table key of the list item (through its position); "" when none.
  std::u16string rowKeyOfItem(const std::u16string& itemKey) const;
  std::u16string selectedRowKey();
  bool addEnteredRanges(const WideStringList& row);
  bool store();
  void warn(const std::u16string& operation);
  bool confirm(const std::u16string& operation);
  std::u16string wording(const std::u16string& key);
  std::vector<std::u16string> shownCells(const WideStringList& cells);
  bool firstColumnIsRange() const;
  void setButtonStates(bool listHidden, bool listDisabled, const std::map<std::u16string, bool>& enabled);

  MetaDataIF* textSource_;
  std::shared_ptr<ListViewComponent> list_;
  std::map<std::u16string, std::shared_ptr<GuiComponent>> buttons_;
  WideStringList columns_;
  std::set<std::u16string> rangeColumns_;
  std::vector<int32_t> decimals_;
  std::shared_ptr<TableValue> table_;
  std::shared_ptr<RowFilter> filter_;
  int32_t sortMode_;
  std::u16string currentItem_;
  // The table key of each list item as last shown.
  WideStringList shownKeys_;
};
