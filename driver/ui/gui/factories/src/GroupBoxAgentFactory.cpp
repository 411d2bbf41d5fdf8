#include "GroupBoxAgentFactory.h"

#include "GuiContainer.h"
#include "ItemBuilders.h"

std::shared_ptr<ComponentAgent> GroupBoxAgentFactory::createComponent(const std::u16string& name,
                                                                      const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<GroupBoxAgentFactory>("Bad Allocation in GroupBoxAgentFactory::createComponent", name, params);
}

void GroupBoxAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  // Without a size the group has no frame (the builder makes a plain group).
  setComponent(ItemBuilders::createGroup(*this, params, name, ItemBuilders::itemRect(params), 2));
}
