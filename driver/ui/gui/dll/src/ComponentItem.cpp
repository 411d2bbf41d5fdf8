/*
 * Holds one component of a definition: its name, its type with the creator, its parameters and,
 * once made, the agent that owns the real object. Parameters are collected first, create then
 * calls the creator at most until it yields an agent, and link lets the agent connect to others.
 * Asking for value creates the object on demand.
 */
#include "ComponentItem.h"

#include <new>

#include "MakeShared.h"

// The agent is not copied, so the copy creates its own object; a parameter set that already exists
// is shared with the original.
ComponentItem::ComponentItem(const ComponentItem& other)
    : DataItem(), name_(other.name_), typeName_(other.typeName_), params_(other.params_), creator_(other.creator_) {}

AnyRef ComponentItem::value() {
  try {
    create();
    return agent_ ? agent_->getComponent() : AnyRef();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

void ComponentItem::bindType(const std::u16string& typeName, ComponentCreator creator) {
  if (creator_ || !creator) return;
  typeName_ = typeName;
  creator_ = creator;
}

void ComponentItem::setParam(const std::u16string& key, DataItemRef item) {
  try {
    if (!params_) params_ = makeShared(new DI::Set::Hash);
    // The hash keeps the first item under a key, so setting a key again does not replace it.
    params_->add(std::move(item), key);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

DataItemRef ComponentItem::getParam(const std::u16string& key) {
  try {
    return params_ ? params_->get(key) : DataItemRef();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

void ComponentItem::create() {
  try {
    if (creator_ && !agent_) agent_ = creator_(name_, params_);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

void ComponentItem::link() {
  try {
    if (agent_) agent_->link(params_);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}
