// Menu lists: a row of tabs ("Gui::MenuList::Tab") or of icons
// ("Gui::MenuList::Icon") above an area in which one of several sub-screens
// is shown; picking an entry switches the sub-screen.
#pragma once
#include <cstdint>

#include "AgentFactory.h"

class MenuListAgentFactory : public GuiAgentFactory {
 public:
  enum Kind : int32_t { IconMenu = 0, TabMenu = 2 };

  static std::shared_ptr<ComponentAgent> createIconMenuList(const std::u16string& name,
                                                            const std::shared_ptr<DI::Set::Hash>& params);
  static std::shared_ptr<ComponentAgent> createTabMenuList(const std::u16string& name,
                                                           const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;

  Kind kind() const { return kind_; }

 private:
  template <Kind K>
  static std::shared_ptr<ComponentAgent> createMenuList(const char* allocationText, const std::u16string& name,
                                                        const std::shared_ptr<DI::Set::Hash>& params);

  Kind kind_ = IconMenu;
};
