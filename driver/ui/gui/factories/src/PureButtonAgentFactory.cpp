/*
 * Builds the command of a plain button, a CommandInvoker without a binding, and reads how the
 * button's balloon should behave.
 */
#include "PureButtonAgentFactory.h"

#include <new>

#include "CommandInvoker.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> PureButtonAgentFactory::createComponent(const std::u16string& name,
                                                                        const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<PureButtonAgentFactory>("Bad Allocation in PureButtonAgentFactory::createComponent", name, params);
}

bool PureButtonAgentFactory::buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  try {
    auto context = ItemBuilders::screenContext(params);
    // A missing context does not end the build: the invoker is then created with a null data
    // model.
    command_ = keep(CommandInvoker::create(name, context ? context->getDataModel() : nullptr, nullptr));
    // Exactly these texts (letter case counts); anything else is automatic.
    const std::u16string mode = LayoutParams::getText(params, u"balloon_mode", u"auto");
    if (mode == u"manual")
      balloonMode_ = BalloonManual;
    else if (mode == u"none")
      balloonMode_ = BalloonNone;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  // Depends on command_ alone: if reading the balloon mode throws anything but bad_alloc, the mode
  // stays as it was and the result is still true.
  return command_ != nullptr;
}
