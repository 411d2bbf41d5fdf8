// The top module of a sub-dialog's definition ("Screen::Dialog"): the
// container of the dialog's items, and, once every item is built, the
// dialog's size and whether it has a context-help button.
#pragma once
#include "PageAgentFactory.h"

class DialogAgentFactory : public PageAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void link(const std::shared_ptr<DI::Set::Hash>& params) override;
};
