// "Gui::Table::Feature": a table feature as a list view in details view with
// its caption, balloon icon and feature picture, kept by a TableCoordinator;
// the link step binds the screen's push buttons that add, modify, delete and
// delete all rows.
#pragma once
#include <cstdint>
#include <vector>

#include "AgentFactory.h"
#include "ListRow.h"

class TableCoordinator;

class TableAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
  void link(const std::shared_ptr<DI::Set::Hash>& params) override;

  // "sort" 1, "sort_as_value" 2, "sort_as_range" 3, anything else 0.
  static int32_t sortModeOf(const std::u16string& text);
  // The named columns: the first take the widths given, the others share
  // what is left of the item's width.
  static std::vector<ListColumn> layoutColumns(const std::vector<std::u16string>& names,
                                               const std::vector<int32_t>& widths, int32_t itemWidth);

 private:
  std::shared_ptr<TableCoordinator> coordinator_;
};
