// "Gui::ComboBox::Feature": a drop-down list of the options of the feature
// named like the item, in the item's captioned group.
#pragma once
#include "AgentFactory.h"

class PickOneCoordinator;
class ScreenContext;

class ComboBoxAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;

 protected:
  // The list's coordinator: the feature's pick-one coordinator here; lists
  // of other kinds bring their own.
  virtual std::shared_ptr<PickOneCoordinator> createCoordinator(const std::u16string& name,
                                                                const ScreenContext& context,
                                                                const std::shared_ptr<DI::Set::Hash>& params);
};
