/*
 * Registers each ShortcutManager command with the layout repository under its name, so that a
 * layout can start it by group and name on the manager it is given.
 */
#include "ShortcutFunctions.h"

#include <functional>

#include "Command.h"
#include "LayoutRepository.h"
#include "MakeShared.h"
#include "ShortcutManager.h"

namespace {

struct ManagerCommand {
  const char16_t* name;
  void (ShortcutManager::*operation)();
};

const ManagerCommand kCommands[] = {
    {u"store", &ShortcutManager::store},
    {u"rollBack", &ShortcutManager::rollBack},
    {u"up", &ShortcutManager::moveUp},
    {u"down", &ShortcutManager::moveDown},
    {u"delete", &ShortcutManager::deleteSelected},
    {u"import", &ShortcutManager::importFile},
    {u"export", &ShortcutManager::exportFile},
};

}  // namespace

void registerShortcutFunctions(LayoutRepository& repository) {
  for (const ManagerCommand& command : kCommands) {
    // Captured by value, as the lambda outlives the loop variable.
    auto operation = command.operation;
    repository.registerFunction(
        u"Gui::ShortcutList::Management", command.name,
        makeShared(new AttachedMemberFunction(u"ShortcutManager", [operation](const AnyRef& target) {
          if (!target) return;
          // static_cast checks nothing at run time, so the target must really be a
          // ShortcutManager.
          auto* manager = static_cast<ShortcutManager*>(static_cast<Coordinator*>(target.get()));
          (manager->*operation)();
        })));
  }
}
