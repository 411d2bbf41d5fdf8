// The factory of "Screen::PropertySheet": no control, but the record that
// tells the session which pages the sheet has, in which order, and how large
// they are (layout units; 0 or less keeps the page template's size).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AgentFactory.h"

struct PropertySheetLayout {
  std::vector<std::u16string> pageNames;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
};

class PropertySheetLayoutFactory : public AgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  AnyRef getComponent() override { return component_; }
  void link(const std::shared_ptr<DI::Set::Hash>&) override {}
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;

 private:
  std::shared_ptr<PropertySheetLayout> component_;
};
