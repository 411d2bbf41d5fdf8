/*
 * Keeps a table setting in step between the data model, a parsed TableValue and a list view. The
 * editing operations change table_, store its text in the model and then refresh the list; when
 * the table or the model refuses, they warn and reload from the model, which discards the change.
 * List rows are keyed by position and table rows by a row key, and shownKeys_ translates between
 * the two as of the last refresh. The model hooks bring outside changes in through the same
 * reload, and button states follow from the entered values and the rows.
 */
#include "TableCoordinator.h"

#include <algorithm>
#include <map>
#include <new>

#include "BalloonCoordinator.h"
#include "Command.h"
#include "DataModel.h"
#include "GuiComponent.h"
#include "ListViewComponent.h"
#include "MakeShared.h"
#include "NumberList.h"
#include "RangeCoordinator.h"
#include "RowFilter.h"
#include "StringUtil.h"
#include "Wordings.h"

namespace {

// Each name here must also be a key of the map given to setButtonStates, whose at() throws for a
// missing one.
const char16_t* const kButtonNames[] = {u"add", u"modify", u"delete", u"deleteall"};

std::u16string itemKeyOf(size_t position) { return FormatUInt(position); }

// The item key as a row position; npos for anything but a decimal number.
size_t positionOf(const std::u16string& itemKey) {
  // Five digits hold any uint16_t row number and keep the position below 100000, so the sum cannot
  // overflow.
  if (itemKey.empty() || itemKey.size() > 5) return std::u16string::npos;
  size_t position = 0;
  for (char16_t c : itemKey) {
    if (c < u'0' || c > u'9') return std::u16string::npos;
    position = position * 10 + static_cast<size_t>(c - u'0');
  }
  return position;
}

// The cell as an integer when it is one; false otherwise.
bool readCellInteger(const std::u16string& cell, int32_t& out) {
  // out stays untouched on failure. The whole cell has to be read: for "12a" parsing ends before
  // the last character, so the cell is no integer.
  if (cell.empty()) return false;
  size_t end = 0;
  const int64_t value = ParseInt64(cell, &end, 10);
  if (end != cell.size() || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// A key without numbers counts as 0 and so sorts ahead of keys that start at 1 or more.
uint32_t firstNumber(const NumberList::Ranges& ranges) { return ranges.empty() ? 0 : ranges.front().first; }

}  // namespace

TableCoordinator::TableCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen,
                                   MetaDataIF* textSource, int32_t sortMode, std::shared_ptr<RowFilter> filter)
    : FeatureCoordinator(std::move(name), std::move(model), screen),
      textSource_(textSource),
      filter_(std::move(filter)),
      sortMode_(sortMode) {}

// Null comes back only when construction itself fails. An exception in the two later steps still
// returns the coordinator, possibly without a table, which is why the methods check table_ before
// they use it.
std::shared_ptr<TableCoordinator> TableCoordinator::create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                           HWND screen, MetaDataIF* textSource, int32_t sortMode,
                                                           std::shared_ptr<RowFilter> filter) {
  std::shared_ptr<TableCoordinator> coordinator;
  try {
    coordinator =
        makeShared(new TableCoordinator(name, std::move(model), screen, textSource, sortMode, std::move(filter)));
    coordinator->readTableDescription();
    coordinator->attach();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return coordinator;
}

void TableCoordinator::readTableDescription() {
  if (!model()) return;
  ItemRecord item = model()->getItem(name());
  // The kind is compared before the cast below, because it tells which record type kindRecord
  // points to. For another kind table_ stays null and columns_ empty.
  if (!item || recordText(item->kind) != u"table" || !item->kindRecord) return;
  const auto* description = static_cast<const CdbTableRecord*>(item->kindRecord);
  columns_ = TableValue::columnsOfDefinition(recordText(description->columns));
  table_ = std::make_shared<TableValue>(columns_, static_cast<uint32_t>(description->maxRows),
                                        static_cast<uint32_t>(description->minRows));
  for (const std::u16string& column : columns_) {
    ItemRecord columnItem = model()->getItem(column);
    // A column that is no range gets -1, so decimals_ keeps one entry per column and can be
    // indexed like columns_.
    int32_t decimals = -1;
    if (columnItem && recordText(columnItem->kind) == u"range" && columnItem->kindRecord)
      decimals = decimalsOfMagnification(static_cast<const CdbRangeRecord*>(columnItem->kindRecord)->magnification);
    decimals_.push_back(decimals);
  }
}

void TableCoordinator::addValueRangeColumn(const std::u16string& column) {
  rangeColumns_.insert(column);
  if (table_) table_->addRangeColumn(column);
}

void TableCoordinator::setListView(const std::shared_ptr<ListViewComponent>& list) {
  try {
    // The first list stays for good; a later call returns here, so the key handler is added just
    // once.
    if (list_ || !list) return;
    list_ = list;
    const AnyRef self = shared_from_this();
    auto command = makeShared(new TargetPredicateCommand([](const AnyRef& target) {
      return static_cast<TableCoordinator*>(static_cast<Coordinator*>(target.get()))->deleteRow();
    }));
    list_->addMessageHandler(MessagePredicates::isDeleteKeyUp, bindCommand(command, self));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

// A null button is skipped and the first button bound to a name is kept. Names without a button
// are simply absent from buttons_.
void TableCoordinator::bindButton(const std::u16string& name, const std::shared_ptr<GuiComponent>& button) {
  if (button) buttons_.emplace(name, button);
}

// ---- model hooks ----

void TableCoordinator::onUpdated() {
  // reload puts the earlier selection back, so the move to the first row has to come last.
  reload();
  updateButtons();
  selectRow(u"");
}

int32_t TableCoordinator::onControlEvent() {
  if (!list_ || !table_ || !model()) return 0;
  // The position is noted and the cells are copied before the first setValue, since a model change
  // can lead back into reload. The loop then still writes the row that was picked, and the
  // selection survives.
  currentItem_ = list_->getSelectedKey();
  const WideStringList cells = table_->cellsOfRow(rowKeyOfItem(currentItem_));
  for (size_t i = 0; i < columns_.size() && i < cells.size(); ++i) model()->setValue(columns_[i], cells[i], true);
  return 0;
}

void TableCoordinator::applyItem(const CdbItemRecord& item) {
  if (!table_) return;
  // After a store of its own the table already has this text, so the list isn't loaded again. The
  // buttons are updated in either case.
  if (recordText(item.currentValue) != table_->toText()) reload();
  updateButtons();
}

void TableCoordinator::restoreValue() { reload(); }

void TableCoordinator::reload() {
  if (list_ && table_ && model()) {
    if (ItemRecord item = model()->getItem(name())) {
      // The order matters: load replaces the rows, refresh moves currentItem_ along with its row,
      // and selectRow then shows that place in the list.
      table_->load(recordText(item->currentValue));
      refresh();
      selectRow(currentItem_);
    }
  }
  updateButtons();
}

void TableCoordinator::selectRow(const std::u16string& itemKey) {
  // An empty key stands for the first row, "0".
  currentItem_ = itemKey.empty() ? u"0" : itemKey;
  if (list_) list_->selectRow(currentItem_);
}

// ---- the operations ----

WideStringList TableCoordinator::enteredRow() {
  // A column unknown to the model gives an empty cell rather than none, so the cells stay aligned
  // with columns_.
  WideStringList row;
  for (const std::u16string& column : columns_) {
    ItemRecord item = model() ? model()->getItem(column) : nullptr;
    row.push_back(item ? recordText(item->currentValue) : std::u16string());
  }
  return row;
}

// An empty result means no row: npos and positions past the last refreshed row both fail the
// comparison.
std::u16string TableCoordinator::rowKeyOfItem(const std::u16string& itemKey) const {
  const size_t position = positionOf(itemKey);
  return position < shownKeys_.size() ? shownKeys_[position] : std::u16string();
}

std::u16string TableCoordinator::selectedRowKey() { return list_ ? rowKeyOfItem(list_->getSelectedKey()) : u""; }

bool TableCoordinator::firstColumnIsRange() const {
  return !rangeColumns_.empty() && !columns_.empty() && *rangeColumns_.begin() == columns_.front();
}

// One row per range of the entered number list; all or none are added.
bool TableCoordinator::addEnteredRanges(const WideStringList& row) {
  WideStringList added;
  for (const NumberRange& range : NumberList::parse(row.front())) {
    WideStringList cells = row;
    cells.front() = NumberList::formatRange(range);
    if (table_->addRow(cells) < 0) {
      // The first cell serves as the row key here. If the second of two ranges is refused, the row
      // of the first is taken out again.
      for (const std::u16string& key : added) table_->deleteRow(key);
      return false;
    }
    added.push_back(cells.front());
  }
  // An entry that parses to no range adds nothing and counts as refused.
  return !added.empty();
}

// Writes the whole table as one text. False means that there is no model or that it refused the
// value.
bool TableCoordinator::store() { return model() && model()->setValue(name(), table_->toText(), true); }

bool TableCoordinator::add() {
  const WideStringList row = enteredRow();
  if (!table_ || !list_) return false;
  const std::u16string previous = list_->getSelectedKey();
  const bool accepted = firstColumnIsRange() && !row.empty() ? addEnteredRanges(row) : table_->addRow(row) >= 0;
  if (accepted) {
    // Sorting comes before store so that the model receives the sorted text. The list is refreshed
    // after it, so a refused row doesn't show up there.
    sortRows();
    if (store()) {
      refresh();
      // A list of ranges was split into several rows, so the row of its first range is the one to
      // select.
      const NumberList::Ranges ranges = NumberList::parse(row.front());
      const std::u16string firstKey =
          firstColumnIsRange() && !ranges.empty() ? NumberList::formatRange(ranges.front()) : row.front();
      const uint16_t found = table_->findRow(firstKey);
      selectRow(found == TableValue::kNoRow ? u"" : itemKeyOf(found));
      updateButtons();
      return true;
    }
  }
  // reload drops added rows that the model refused, and the previously selected position is chosen
  // again.
  warn(u"add");
  reload();
  selectRow(previous);
  return false;
}

bool TableCoordinator::modify() {
  const WideStringList row = enteredRow();
  if (!table_ || !list_) return false;
  const std::u16string previous = list_->getSelectedKey();
  const std::u16string oldKey = rowKeyOfItem(previous);
  // Without a selected row there is nothing to modify, and no warning is shown.
  if (oldKey.empty()) return false;
  // The row with the entered first cell is tried first, the selected row second. With "5" selected
  // and "9" entered, setRow is asked for row "9", and for row "5" only if that is refused.
  bool changed = !row.empty() && table_->setRow(row.front(), row, false) >= 0;
  if (!changed) changed = table_->setRow(oldKey, row, true) >= 0;
  if (changed) {
    sortRows();
    if (store()) {
      refresh();
      const uint16_t found = table_->findRow(row.front());
      selectRow(found == TableValue::kNoRow ? u"" : itemKeyOf(found));
      updateButtons();
      return true;
    }
  }
  // A refusal of the table's rules or of the model is warned about alike.
  warn(u"modify");
  reload();
  selectRow(previous);
  return false;
}

bool TableCoordinator::deleteRow() {
  // Also reached from the Delete key, which thus does nothing when no delete button is bound.
  if (!list_ || !table_ || !buttons_.count(u"delete")) return false;
  if (!confirm(u"delete")) return false;
  // Read after the question, so the row that goes is the one selected when the user has answered.
  const std::u16string key = selectedRowKey();
  if (key.empty()) return false;
  // The position has to be found while the key still exists; it decides the next selection.
  const WideStringList keys = table_->rowKeys();
  const auto found = std::find(keys.begin(), keys.end(), key);
  const size_t position = static_cast<size_t>(found - keys.begin());
  if (!table_->deleteRow(key) || !store()) {
    warn(u"delete");
    reload();
    return false;
  }
  refresh();
  const size_t rows = table_->rows().size();
  // The row that moves up is selected, or the new last one. Of three rows, deleting position 1
  // selects 1 again, while deleting position 2 leaves two rows and selects 1.
  if (found == keys.end() || rows == 0)
    selectRow(u"");
  else
    selectRow(itemKeyOf(position < rows ? position : rows - 1));
  updateButtons();
  return true;
}

bool TableCoordinator::deleteAll() {
  if (!list_ || !table_) return false;
  if (!confirm(u"deleteall")) return false;
  // A table that requires a minimum of rows is not cleared; the user gets the warning instead.
  if (table_->minimumRows() == 0) {
    table_->clearRows();
    if (store()) {
      refresh();
      updateButtons();
      return true;
    }
  }
  warn(u"deleteall");
  reload();
  return false;
}

// ---- the list ----

std::vector<std::u16string> TableCoordinator::shownCells(const WideStringList& cells) {
  std::vector<std::u16string> shown = cells;
  for (size_t i = 0; i < columns_.size() && i < shown.size() && i < decimals_.size(); ++i) {
    int32_t value = 0;
    // With one decimal the cell "2100" is shown as "210.0". Texts that are no integer stay as they
    // are. The filter runs afterwards, on the formatted cells.
    if (decimals_[i] > 0 && readCellInteger(shown[i], value))
      shown[i] = FormatFixedPoint(value, static_cast<uint32_t>(decimals_[i]));
  }
  return filter_ ? filter_->apply(shown) : shown;
}

void TableCoordinator::refresh() {
  if (!list_ || !table_) return;
  // The selected row is followed to its new place.
  const std::u16string selected = rowKeyOfItem(currentItem_);
  currentItem_.clear();
  if (!selected.empty()) {
    const uint16_t found = table_->findRow(selected);
    if (found != TableValue::kNoRow) currentItem_ = itemKeyOf(found);
  }
  const std::vector<TableValue::Row>& rows = table_->rows();
  while (static_cast<size_t>(list_->getRowCount()) > rows.size()) list_->deleteLastRow();
  // Counted after the surplus rows are gone. With two rows listed and three in the table, rows 0
  // and 1 are rewritten only if their cells differ, and row 2 is added.
  const size_t listed = static_cast<size_t>(list_->getRowCount());
  for (size_t j = 0; j < rows.size(); ++j) {
    const std::vector<std::u16string> shown = shownCells(rows[j].cells);
    const std::u16string itemKey = itemKeyOf(j);
    if (j >= listed)
      list_->addFormattedRow(itemKey, shown);
    else if (shown != list_->getRowCells(itemKey))
      list_->updateFormattedRow(itemKey, shown);
  }
  shownKeys_ = table_->rowKeys();
}

void TableCoordinator::sortRows() {
  if (!table_) return;
  std::vector<TableValue::Row>& rows = table_->mutableRows();
  switch (sortMode_) {
    case SortAsText:
      std::stable_sort(rows.begin(), rows.end(), [](const TableValue::Row& a, const TableValue::Row& b) {
        return a.key != b.key ? a.key < b.key : a.cells < b.cells;
      });
      break;
    case SortAsValue:
      std::stable_sort(rows.begin(), rows.end(), [](const TableValue::Row& a, const TableValue::Row& b) {
        // Compares by number, so "9" comes before "10"; as text it would come after.
        return ParseFixedPoint(a.key, 0) < ParseFixedPoint(b.key, 0);
      });
      break;
    case SortAsRange: {
      // Each key parsed once; the rows then move once, in their new order.
      std::vector<std::pair<uint32_t, size_t>> order;
      order.reserve(rows.size());
      // Pairs the first number of a key with the row's old index. The keys "10", "2" and "5" sort
      // to (2,1), (5,2), (10,0), so the rows are taken in the order 1, 2, 0.
      for (size_t i = 0; i < rows.size(); ++i) order.emplace_back(firstNumber(NumberList::parse(rows[i].key)), i);
      std::stable_sort(
          order.begin(), order.end(),
          [](const std::pair<uint32_t, size_t>& a, const std::pair<uint32_t, size_t>& b) { return a.first < b.first; });
      std::vector<TableValue::Row> sorted;
      sorted.reserve(rows.size());
      for (const auto& entry : order) sorted.push_back(std::move(rows[entry.second]));
      rows.swap(sorted);
      break;
    }
    default:
      break;
  }
}

// ---- buttons ----

void TableCoordinator::updateButtons() {
  if (!list_ || !table_) return;
  const bool listHidden = !list_->isShown();
  const bool listDisabled = !list_->isEnabled();
  std::u16string key;
  bool freeText = false;
  if (!columns_.empty() && model()) {
    if (ItemRecord item = model()->getItem(columns_.front())) {
      // This is the value entered for the first column, not the key of the selected row.
      key = recordText(item->currentValue);
      freeText = recordText(item->kind) == u"string";
    }
  }
  const bool taken = !table_->cellsOfRow(key).empty();
  // These defaults suit a first column without ranges, where taken and freeText alone decide.
  bool clash = false;
  bool exactMatch = true;
  if (firstColumnIsRange()) {
    const NumberList::Ranges entered = NumberList::parse(key);
    // An entry without any range can be neither added nor used to modify.
    clash = entered.empty();
    exactMatch = false;
    // The keys as the first column's values (a repeated value answers
    // alike); lists of the same ranges are the ones written alike.
    for (size_t i = 0; !entered.empty() && i < table_->rows().size() && !(clash && exactMatch); ++i) {
      // With rows for 1 to 3 and for 7, entering 2 overlaps without a match and rules out both add
      // and modify. Entering 7 rules out add but leaves modify possible.
      const NumberList::Ranges existing = NumberList::parse(table_->rows()[i].cells.front());
      if (NumberList::overlaps(existing, entered)) clash = true;
      if (existing == entered) exactMatch = true;
    }
  }
  const bool hasRows = !table_->rows().empty();
  // A new key can be added and an existing one modified; a first column of kind "string" allows
  // both, unless ranges rule it out.
  setButtonStates(listHidden, listDisabled,
                  {{u"add", (freeText || !taken) && !clash},
                   {u"modify", (freeText || taken) && exactMatch},
                   {u"delete", hasRows},
                   {u"deleteall", hasRows}});
}

// A hidden list hides its buttons and a disabled one disables them, whatever the map says.
void TableCoordinator::setButtonStates(bool listHidden, bool listDisabled,
                                       const std::map<std::u16string, bool>& enabled) {
  for (const char16_t* name : kButtonNames) {
    const auto button = buttons_.find(name);
    if (button == buttons_.end()) continue;
    if (listHidden)
      button->second->setHidden();
    else if (listDisabled || !enabled.at(name))
      button->second->setDisabled();
    else
      button->second->setEnabled();
  }
  for (const auto& button : buttons_) {
    // The cast gives null for a button without such an owner. The balloon's subject is the table
    // while the list is disabled, and empty otherwise.
    auto balloon = std::dynamic_pointer_cast<BalloonCoordinator>(button.second->findOwner(u"BalloonCoordinator", u""));
    if (balloon) balloon->setSubjectItem(listDisabled ? name() : std::u16string());
  }
}

// ---- messages ----

std::u16string TableCoordinator::wording(const std::u16string& key) { return wordingOf(textSource_, key, key); }

void TableCoordinator::warn(const std::u16string& operation) {
  MessageBoxW(window(), wording(u"warning_" + name() + u"_" + operation).c_str(), wording(u"dialog_warning").c_str(),
              MB_OK | MB_ICONEXCLAMATION);
}

bool TableCoordinator::confirm(const std::u16string& operation) {
  // Any answer but Yes counts as a refusal, a failed message box included.
  return MessageBoxW(window(), wording(u"ask_" + name() + u"_" + operation).c_str(), u"", MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}
