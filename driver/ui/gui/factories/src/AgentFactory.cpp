/*
 * On destruction the component goes first, then kept objects, newest first.
 */
#include "AgentFactory.h"

AgentFactory::~AgentFactory() {
  while (!keepAliveList_.empty()) keepAliveList_.pop_back();
}

GuiAgentFactory::~GuiAgentFactory() { component_.reset(); }
