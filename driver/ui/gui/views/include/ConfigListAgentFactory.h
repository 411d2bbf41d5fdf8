// "Gui::ConfigList::Tree", "Gui::ConfigList::Text" and
// "Gui::ConfigList::ListView": a configuration list (the settings a list
// file names, or the one "item") in a tree view, a read-only text or a
// two-column list of item and value, each joined to its coordinator
// through the hook of its control.
#pragma once
#include <cstdint>
#include <vector>

#include "AgentFactory.h"
#include "ListRow.h"

class ConfigListAgentFactory : public GuiAgentFactory {
 public:
  enum Kind : int32_t { Tree = 0, Text = 1, ListView = 2, Unset = 3 };

  static std::shared_ptr<ComponentAgent> createTreeComponent(const std::u16string& name,
                                                             const std::shared_ptr<DI::Set::Hash>& params);
  static std::shared_ptr<ComponentAgent> createTextComponent(const std::u16string& name,
                                                             const std::shared_ptr<DI::Set::Hash>& params);
  static std::shared_ptr<ComponentAgent> createListViewComponent(const std::u16string& name,
                                                                 const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;

  // "item" a third of the width, "value" the rest.
  static std::vector<ListColumn> listColumns(int32_t width);
  int32_t kind() const { return kind_; }

 private:
  static std::shared_ptr<ComponentAgent> create(Kind kind, const std::u16string& name,
                                                const std::shared_ptr<DI::Set::Hash>& params);

  int32_t kind_ = Unset;
};
