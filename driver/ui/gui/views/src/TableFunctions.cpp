/*
 * Registers the table operations as named functions under Gui::Table::Feature, each running on the
 * TableCoordinator it is attached to.
 */
#include "TableFunctions.h"

#include "Command.h"
#include "LayoutRepository.h"
#include "MakeShared.h"
#include "TableCoordinator.h"

namespace {

struct TableCommand {
  const char16_t* name;
  bool (TableCoordinator::*operation)();
};

const TableCommand kCommands[] = {
    {u"add", &TableCoordinator::add},
    {u"modify", &TableCoordinator::modify},
    {u"delete", &TableCoordinator::deleteRow},
    {u"deleteAll", &TableCoordinator::deleteAll},
};

}  // namespace

void registerTableFunctions(LayoutRepository& repository) {
  for (const TableCommand& command : kCommands) {
    auto operation = command.operation;
    repository.registerFunction(
        u"Gui::Table::Feature", command.name,
        makeShared(new AttachedPredicateFunction(u"TableCoordinator", [operation](const AnyRef& target) {
          // A missing target answers false, just as a refused operation does.
          if (!target) return false;
          // The cast goes through Coordinator, so the target has to be handed over as a pointer to
          // that base.
          auto* table = static_cast<TableCoordinator*>(static_cast<Coordinator*>(target.get()));
          return (table->*operation)();
        })));
  }
}
