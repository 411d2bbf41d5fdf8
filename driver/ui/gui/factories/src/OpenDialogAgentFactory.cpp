/*
 * Gives a button the command that opens a dialog of the holding screen. With "dialog_names" the
 * command is a switcher created for "target", with one dialog for each key; without it the command
 * opens the single "dialog_name". buildButton leaves the command in command_ and reports whether
 * there is one, while checkDialogItems can register the dialog's edit boxes with the input checker
 * along the way.
 */
#include "OpenDialogAgentFactory.h"

#include "CommandInvoker.h"
#include "InputChecker.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "LayoutRepository.h"
#include "ScreenContext.h"
#include "ScreenWindow.h"
#include "TargetCommands.h"

namespace {

std::shared_ptr<CommandBinding> openDialogCommand(const std::shared_ptr<ScreenWindow>& screen,
                                                  const std::u16string& dialogName) {
  return makeTargetTextCommand(
      screen,
      [](const AnyRef& target, const std::u16string& name) {
        // The target is the screen passed in above, whose type is lost in AnyRef, so the static
        // cast restores the type it had.
        static_cast<ScreenWindow*>(target.get())->openDialog(name);
      },
      dialogName);
}

}  // namespace

std::shared_ptr<ComponentAgent> OpenDialogAgentFactory::createComponent(const std::u16string& name,
                                                                        const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<OpenDialogAgentFactory>("Bad Allocation in OpenDialogAgentFactory::createComponent", name, params);
}

bool OpenDialogAgentFactory::buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  try {
    auto context = ItemBuilders::screenContext(params);
    auto screen = valueAs<ScreenWindow>(LayoutParams::getObject(params, u"screen", nullptr, ScreenType::kAnyScreen));
    if (!screen || !context) return false;
    auto dialogs =
        std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"dialog_names", ItemType::kHash));
    if (dialogs) {
      auto switcher =
          keep(CommandSwitcher::create(LayoutParams::getText(params, u"target", u""), context->getDataModel()));
      // Stored before the loop, so if a later step throws something other than bad_alloc, the
      // switcher keeps the commands added so far and the method still returns true.
      command_ = switcher;
      for (const std::u16string& value : dialogs->keys()) {
        // The key is the value to switch on and its text is the dialog: an entry "Booklet" with
        // the text "BookletDialog" adds a command under "Booklet" that opens "BookletDialog".
        const std::u16string dialogName = LayoutParams::getText(dialogs, value, u"");
        if (switcher) switcher->addCommand(value, keep(openDialogCommand(screen, dialogName)));
        checkDialogItems(params, dialogName);
      }
    } else {
      const std::u16string dialogName = LayoutParams::getText(params, u"dialog_name", u"");
      auto binding = keep(openDialogCommand(screen, dialogName));
      command_ = keep(CommandInvoker::create(name, context->getDataModel(), binding));
      checkDialogItems(params, dialogName);
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory goes on to the caller; other exceptions end here and show only in
    // whether command_ was set.
    throw;
  } catch (...) {
  }
  return command_ != nullptr;
}

void OpenDialogAgentFactory::checkDialogItems(const std::shared_ptr<DI::Set::Hash>& params,
                                              const std::u16string& dialogName) {
  // Registration is off unless the parameters ask for it, which also saves the lookup of the
  // dialog's definition.
  if (!LayoutParams::getBool(params, u"check_dialog_items", false)) return;
  auto context = ItemBuilders::screenContext(params);
  auto repository = context ? context->getLayoutRepository() : nullptr;
  auto checker = context ? context->getInputChecker() : nullptr;
  if (!repository || !checker) return;
  const auto definition = repository->getDefinition(dialogName);
  for (const auto& [itemName, type] : collectEditBoxItems(definition)) checker->addItemName(itemName);
}
