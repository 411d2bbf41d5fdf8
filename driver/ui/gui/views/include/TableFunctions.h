// The table operations screen definitions bind to push buttons: "add",
// "modify", "delete" and "deleteAll" of a table item's TableCoordinator.
#pragma once

class LayoutRepository;

void registerTableFunctions(LayoutRepository& repository);
