// A row added to a table of 200 rows through its table coordinator (the row
// entered in the column features beforehand; the add checks it against the
// number ranges of the other rows, sorts the rows by range, writes the value
// text back to the model and brings the list view, where the rows after it
// move down one line, and the buttons up to date), beside the database's
// own set of the same value text on a table item of the same definition
// (rows parsed, counted against the row limits, written, and the database's
// recompute after the change). The chapter pages of the sample model take 30
// rows at most, so the table here has a definition of its own: pages and a
// tray, 300 rows at most. "ratio" is the add's time over the database's set,
// measured in the same loop; the goal is at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ControlIdPool.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "GuiContainer.h"
#include "ItemTable.h"
#include "ListValueItem.h"
#include "ListViewComponent.h"
#include "MetaDataAdapter.h"
#include "PushButtonComponent.h"
#include "TableCoordinator.h"
#include "commctrl.h"
#include "windows.h"

namespace {

constexpr int kRows = 200;
const char16_t* const kTable = u"bench_pages";
const char16_t* const kPage = u"bench_page";
const char16_t* const kTray = u"bench_tray";

// Rows "2", "4", ... "400" on alternating trays.
std::u16string tableText() {
  std::u16string text;
  for (int i = 1; i <= kRows; ++i)
    text += FormatUInt(static_cast<size_t>(2 * i)) + u":" + (i % 2 ? u"tray1" : u"tray2") + u";";
  return text;
}

ScreenComponent*& screenRoot() {
  static ScreenComponent* root = nullptr;
  return root;
}

LRESULT CALLBACK screenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (screenRoot() && screenRoot()->onCommand(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

// The table on a screen as the table factory puts it there: the list view in
// details view, the four buttons, the pages as a range column sorted by range.
class TableScreen {
 public:
  TableScreen() {
    InitCommonControls();
    WNDCLASSW screenClass{};
    screenClass.lpfnWndProc = screenProc;
    screenClass.lpszClassName = u"TableBenchScreen";
    RegisterClassW(&screenClass);
    screen_ = CreateWindowExW(0, u"TableBenchScreen", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    caps_.items[kTable] = FakeItem(u"table", u"", u"", 0, 0, 300);
    caps_.items[kTable].columns = std::u16string(kPage) + u":" + kTray + u";";
    caps_.items[kPage] = FakeItem(u"string", u"", u"");
    caps_.items[kTray] = FakeItem(u"pickone", u"tray1", u"tray1");
    caps_.items[kTray].options = {u"tray1", u"tray2"};
    caps_.items[kTable].current = tableText();
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    table_ = TableCoordinator::create(kTable, model_, screen_, nullptr, TableCoordinator::SortAsRange, nullptr);
    table_->addValueRangeColumn(kPage);
    group_ = GuiContainer::create(kTable, screen_);
    list_ = ListViewComponent::create(kTable, {0, 0, 300, 200, 0}, screen_, table_, pool_, nullptr, nullptr,
                                      ListViewComponent::Details, {{kPage, 150}, {kTray, 150}});
    group_->addChild(list_);
    table_->setListView(list_);
    table_->setWholeGui(group_);
    for (const char16_t* name : {u"add", u"modify", u"delete", u"deleteall"}) {
      auto button = PushButtonComponent::create(name, {0, 210, 60, 14, 0}, screen_, {}, pool_, nullptr);
      group_->addChild(button);
      table_->bindButton(name, button);
    }
    screenRoot() = group_.get();
    group_->updateText();
    table_->update();
    table_->onValueChanged();
  }
  ~TableScreen() {
    screenRoot() = nullptr;
    table_.reset();
    list_.reset();
    group_.reset();
    DestroyWindow(screen_);
  }
  TableScreen(const TableScreen&) = delete;
  TableScreen& operator=(const TableScreen&) = delete;

  // The row typed into the column features.
  void enter(const std::u16string& page, const std::u16string& tray) {
    model_->setValue(kPage, page, true);
    model_->setValue(kTray, tray, true);
  }
  // The add button pressed.
  bool add() { return table_->add(); }
  // Back to the 200 rows, as when the value is read again.
  void restore() {
    caps_.items[kTable].current = tableText();
    table_->reload();
    caps_.calls.clear();
  }
  std::u16string value() const { return caps_.items.at(kTable).current; }
  int rows() const { return list_->getRowCount(); }

 private:
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<TableCoordinator> table_;
  std::shared_ptr<GuiContainer> group_;
  std::shared_ptr<ListViewComponent> list_;
};

// The database's table item of the same definition, in its item table.
struct DatabaseTable {
  capsdb::ItemTable items;
  capsdb::CapsItem* item = nullptr;

  DatabaseTable() {
    capsdb::TableRuleList rules;
    rules.push_back(std::make_unique<capsdb::TableRule>(0, 300, false, capsdb::RuleList()));
    items.add(std::make_unique<capsdb::ListValueItem>(kTable, u"feature", tableText(), false, capsdb::DataInfoList(),
                                                      capsdb::RuleList(), capsdb::TextList{kPage, kTray},
                                                      std::move(rules)));
    items.recomputeAll();
    items.recomputeAfterChange({});  // builds the dependency index
    item = items.find(kTable);
  }
  bool set(const std::u16string& value) {
    const bool accepted = item->setValue(value, 0);
    items.recomputeAfterChange({kTable});
    return accepted;
  }
};

void BM_TableAddOverDatabaseSet(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  TableScreen screen;
  if (screen.rows() != kRows) return state.SkipWithError("the table did not show its rows");
  screen.enter(FormatUInt(static_cast<size_t>(state.range(0))), u"tray2");
  if (!screen.add()) return state.SkipWithError("the row was not added");
  const std::u16string added = screen.value();
  screen.restore();
  DatabaseTable database;
  if (!database.item) return state.SkipWithError("no table item");
  Clock::duration adding{}, setting{};
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool accepted = database.set(added);
    const auto middle = Clock::now();
    const bool addedRow = screen.add();
    adding += Clock::now() - middle;
    setting += middle - start;
    if (!accepted || !addedRow) return state.SkipWithError("a set or an add was refused");
    state.PauseTiming();
    screen.restore();
    database.set(tableText());
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["add_us"] = std::chrono::duration<double, std::micro>(adding).count() / runs;
  state.counters["database_us"] = std::chrono::duration<double, std::micro>(setting).count() / runs;
  state.counters["ratio"] = double(adding.count()) / double(setting.count() ? setting.count() : 1);
}
// The row "201" goes to the middle (the hundred rows after it move down),
// "401" to the end.
BENCHMARK(BM_TableAddOverDatabaseSet)->Arg(201)->Arg(401)->Unit(benchmark::kMicrosecond);

}  // namespace
