/*
 * Gives a caller three actions on one screen context: writing a value to the data model, running a
 * command type by name and running a script resource. Each action looks up what it needs in the
 * context when called and does nothing if that is absent. No exception leaves them; setValue
 * reports failure as false, the other two stay silent.
 */
#include "Application.h"

#include <new>

#include "Coordinator.h"
#include "ContextScriptScreen.h"
#include "DataModel.h"
#include "LayoutRepository.h"
#include "MakeShared.h"
#include "ScreenContext.h"
#include "ScriptCommandRunner.h"
#include "StringUtil.h"

bool Application::setValue(const std::u16string& name, const std::u16string& value) {
  try {
    std::shared_ptr<DataModel> model = context_ ? context_->getDataModel() : nullptr;
    if (!model) return false;
    return model->setValue(name, value, true);
  } catch (...) {
    return false;
  }
}

void Application::invoke(const std::u16string& typeName) {
  try {
    std::shared_ptr<LayoutRepository> repository = context_ ? context_->getLayoutRepository() : nullptr;
    if (!repository || !RegexMatch(typeName, u"Command::.*")) return;
    DefinitionBuilder builder(repository->registry());
    builder.begin();
    builder.defineComponent(u"command", typeName);
    builder.endComponent();
    // endComponent has already closed the command's own module, so this just moves the builder to
    // Complete. The order matters: setParameter and build are ignored while a definition is still
    // being read.
    builder.endModule();
    for (const DefinitionParameter& parameter : parameters_) builder.setParameter(parameter);
    builder.build();
    // A command module's object is a coordinator without controls: being
    // notified runs it.
    if (auto command = valueAs<Coordinator>(builder.getObject(u"command"))) command->onNotify(0, nullptr);
    builder.finish();
  } catch (...) {
  }
}

void Application::doLua(const std::u16string& resourceUri) {
  try {
    if (!context_) return;
    ContextScriptScreen screen(context_);
    ScriptCommandRunner::doLua(screen, resourceUri);
  } catch (...) {
  }
}
