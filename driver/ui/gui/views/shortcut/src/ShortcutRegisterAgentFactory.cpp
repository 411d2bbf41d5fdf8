/*
 * Builds a dialog button whose command also registers a shortcut afterwards. buildButton lets the
 * base make the button, then appends a registration step to its command, and build hands the
 * finished component to the register so that it can be enabled and disabled. The register is
 * optional: when it cannot be made, the button is still returned with what the base gave it.
 */
#include "ShortcutRegisterAgentFactory.h"

#include <new>

#include "CommandInvoker.h"
#include "FactoryHelpers.h"
#include "GuiComponent.h"
#include "ItemBuilders.h"
#include "ScreenContext.h"
#include "ShortcutRegister.h"

std::shared_ptr<ComponentAgent> ShortcutRegisterAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  // The button always carries its balloon icon, and the register, not a
  // coordinator of an item of its name, enables it.
  return createAgent<ShortcutRegisterAgentFactory>("Bad Allocation in ShortcutRegisterAgentFactory::createComponent",
                                                   name, params, [](ShortcutRegisterAgentFactory& factory) {
                                                     factory.balloonMode_ = BalloonManual;
                                                   });
}

bool ShortcutRegisterAgentFactory::buildButton(const std::u16string& name,
                                               const std::shared_ptr<DI::Set::Hash>& params) {
  const bool built = OpenDialogAgentFactory::buildButton(name, params);
  try {
    // The class name is compared because the static cast further down checks nothing itself;
    // another kind of command keeps the button as the base built it.
    if (!built || !command_ || command_->getClassName() != u"CommandInvoker") return built;
    auto context = ItemBuilders::screenContext(params);
    if (!context) return built;
    register_ = keep(ShortcutRegister::create(name, context->getDataModel(), context->getShortcutModel()));
    if (!register_) return built;
    // The registration runs once the dialog has closed.
    auto registration = keep(makeTargetCommand<ShortcutRegister>(
        register_, [](ShortcutRegister& coordinator) { coordinator.onNotify(0, nullptr); }));
    std::static_pointer_cast<CommandInvoker>(command_)->addCommand(registration);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return built;
}

void ShortcutRegisterAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ButtonAgentFactory::build(name, params);
  // The component is handed over only after the base build, when component() can return it.
  // Without a register there is nothing to enable.
  if (!register_ || register_->getClassName() != u"ShortcutRegister") return;
  if (auto group = std::dynamic_pointer_cast<GuiComponent>(component())) register_->addItem(u"register", group);
}
