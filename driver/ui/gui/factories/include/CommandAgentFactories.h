// The factories of command modules, whose components are command objects
// rather than controls: "Command::DevicePortal" opens the printer's web
// pages; "Command::BidiCommunication" asks the printer for its installed
// options while "dialog_bidi" is shown, keeping the holding screen quiet
// during the query and applying the results after it.
#pragma once
#include "AgentFactory.h"

class Coordinator;

// The command object stands as the component.
class CommandAgentFactory : public AgentFactory {
 public:
  ~CommandAgentFactory() override;
  AnyRef getComponent() override { return component_; }
  void link(const std::shared_ptr<DI::Set::Hash>&) override {}

 protected:
  void setComponent(std::shared_ptr<Coordinator> component) { component_ = std::move(component); }

 private:
  std::shared_ptr<Coordinator> component_;
};

class DPTAgentFactory : public CommandAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};

class BidiAgentFactory : public CommandAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
