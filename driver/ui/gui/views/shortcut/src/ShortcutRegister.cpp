/*
 * Registers the name and comment that a dialog left in the temporary document as a shortcut, then
 * selects and commits it through the model. The same object follows value changes and enables the
 * component kept under "register" while the model is in untitled mode, disabling it otherwise.
 * That component has to be handed in through addItem first, since value changes do nothing without
 * it.
 */
#include "ShortcutRegister.h"

#include <new>

#include "GuiComponent.h"
#include "JsonHelper.h"
#include "LocalStorage.h"
#include "MakeShared.h"
#include "ShortcutModel.h"

ShortcutRegister::ShortcutRegister(const std::u16string& name, std::shared_ptr<DataModel> model,
                                   std::shared_ptr<ShortcutModel> shortcuts)
    : Coordinator(name, std::move(model), nullptr), shortcuts_(std::move(shortcuts)) {}

std::shared_ptr<ShortcutRegister> ShortcutRegister::create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                           std::shared_ptr<ShortcutModel> shortcuts) {
  std::shared_ptr<ShortcutRegister> coordinator;
  try {
    // If construction fails for a reason other than memory, the pointer stays null and is returned
    // so, which callers have to test.
    coordinator = makeShared(new ShortcutRegister(name, std::move(model), std::move(shortcuts)));
    coordinator->attach();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return coordinator;
}

void ShortcutRegister::addItem(const std::u16string& key, const std::shared_ptr<GuiComponent>& component) {
  if (component) items_[key] = component;
}

void ShortcutRegister::onNotify(int32_t, void*) {
  try {
    const std::shared_ptr<LocalStorage> storage = shortcuts_ ? shortcuts_->localStorage() : nullptr;
    if (!storage) return;
    const std::u16string name = JsonGetStringAt(storage->tempDocument, kNamePath);
    if (name.empty()) return;
    const std::u16string comment = JsonGetStringAt(storage->tempDocument, kCommentPath);
    // Both entries are emptied before registering, so a second notification finds no name and
    // returns instead of registering the same shortcut twice.
    writeStorageValue(storage->tempDocument, kNamePath, u"");
    writeStorageValue(storage->tempDocument, kCommentPath, u"");
    const std::u16string id = shortcuts_->registerShortcut(name, comment);
    shortcuts_->select(id);
    shortcuts_->commit();
  } catch (...) {
  }
}

void ShortcutRegister::onValueChanged() {
  try {
    const auto found = items_.find(u"register");
    if (found == items_.end() || !shortcuts_) return;
    if (shortcuts_->mode() == ShortcutModel::UntitledMode)
      found->second->setEnabled();
    else
      found->second->setDisabled();
  } catch (...) {
  }
}
