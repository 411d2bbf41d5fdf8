/*
 * Turns layout parameters into an editable table and wires up its push buttons. build creates a
 * group, a coordinator over the data model and a details list, then hands the list and the group
 * to the coordinator. link looks up the buttons and binds them to that same coordinator.
 * coordinator_ carries the state from one step to the other, so build has to run first; without a
 * coordinator link does nothing.
 */
#include "TableAgentFactory.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ListViewComponent.h"
#include "RowFilter.h"
#include "ScreenContext.h"
#include "TableCoordinator.h"

namespace {

struct SortModeRow {
  const char16_t* text;
  int32_t mode;
};

const SortModeRow kSortModes[] = {{u"sort", TableCoordinator::SortAsText},
                                  {u"sort_as_value", TableCoordinator::SortAsValue},
                                  {u"sort_as_range", TableCoordinator::SortAsRange}};

// key is the layout parameter that holds the button; name is what the coordinator files it under.
// The names have to match those TableCoordinator uses when it sets button states.
struct ButtonRow {
  const char16_t* key;
  const char16_t* name;
};

const ButtonRow kButtons[] = {{u"add_button", u"add"},
                              {u"modify_button", u"modify"},
                              {u"delete_button", u"delete"},
                              {u"deleteall_button", u"deleteall"}};

}  // namespace

std::shared_ptr<ComponentAgent> TableAgentFactory::createComponent(const std::u16string& name,
                                                                   const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<TableAgentFactory>("Bad Allocation in TableAgentFactory::createComponent", name, params);
}

// The match is exact. A text outside the list, the empty default included, gives NoSort.
int32_t TableAgentFactory::sortModeOf(const std::u16string& text) {
  for (const SortModeRow& row : kSortModes)
    if (text == row.text) return row.mode;
  return TableCoordinator::NoSort;
}

// Columns without a width of their own share what is left in equal parts. With four names, widths
// 50 and 70 and an item width of 200, 80 is left and the last two columns get 40 each. Widths
// beyond the number of names are ignored.
std::vector<ListColumn> TableAgentFactory::layoutColumns(const std::vector<std::u16string>& names,
                                                         const std::vector<int32_t>& widths, int32_t itemWidth) {
  const size_t given = std::min(names.size(), widths.size());
  // 64 bits, because subtracting several 32-bit widths could overflow an int32_t.
  int64_t rest = itemWidth;
  for (size_t i = 0; i < given; ++i) rest -= widths[i];
  const int32_t share =
      names.size() > given ? static_cast<int32_t>(rest / static_cast<int64_t>(names.size() - given)) : 0;
  std::vector<ListColumn> columns;
  for (size_t i = 0; i < names.size(); ++i) columns.push_back({names[i], i < given ? widths[i] : share});
  return columns;
}

void TableAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  const int32_t sortMode = sortModeOf(LayoutParams::getText(params, u"sort_mode", u""));
  const std::u16string pattern = LayoutParams::getText(params, u"filter", u"");
  std::shared_ptr<RowFilter> filter;
  // No filter object is made for an empty pattern; the coordinator then shows the cells as they
  // are.
  if (!pattern.empty()) {
    filter.reset(new (std::nothrow) RowFilter(pattern));
    if (!filter) throw std::bad_alloc();
  }
  coordinator_ = keep(
      TableCoordinator::create(name, context->getDataModel(), context->window, context->metaData, sortMode, filter));
  if (!group || !coordinator_) return;
  for (const std::u16string& column : LayoutParams::getTextList(params, u"value_range_columns"))
    coordinator_->addValueRangeColumn(column);
  // An array in the layout takes precedence over the columns of the table's own definition.
  const std::vector<std::u16string> names = LayoutParams::getAny(params, u"columns", ItemType::kArray)
                                                ? LayoutParams::getTextList(params, u"columns")
                                                : coordinator_->getColumns();
  const std::vector<ListColumn> columns =
      layoutColumns(names, LayoutParams::getIntegerList(params, u"column_widths"), rect.width);
  // The list gets a weak pointer because the coordinator keeps the list itself; two strong
  // pointers would keep each other alive.
  auto list = keep(ListViewComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(coordinator_),
                                             context->getControlIdPool(), context->metaData, context->getLocalStorage(),
                                             ListViewComponent::Details, columns));
  if (!list) return;
  group->addChild(list);
  coordinator_->setListView(list);
  coordinator_->setWholeGui(group);
  ItemBuilders::addItemIcons(*this, params, *group, rect, 2, false, name, nullptr);
  setComponent(group);
}

void TableAgentFactory::link(const std::shared_ptr<DI::Set::Hash>& params) {
  try {
    if (!coordinator_) return;
    // All lookups come before the first bind, so an exception in one of them leaves no button
    // bound. A null button does no harm, as bindButton skips it.
    std::shared_ptr<GuiComponent> buttons[std::size(kButtons)];
    for (size_t i = 0; i < std::size(kButtons); ++i)
      buttons[i] = asGuiComponent(LayoutParams::getObject(params, kButtons[i].key, {}, u"Gui::PushButton::.*"));
    for (size_t i = 0; i < std::size(kButtons); ++i) coordinator_->bindButton(kButtons[i].name, buttons[i]);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}
