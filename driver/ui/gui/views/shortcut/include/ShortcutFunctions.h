// The commands a screen's buttons run on its shortcut-management list
// ("store", "rollBack", "up", "down", "delete", "import", "export"): each
// reaches the ShortcutManager that owns the list of the named module.
#pragma once

class LayoutRepository;

void registerShortcutFunctions(LayoutRepository& repository);
