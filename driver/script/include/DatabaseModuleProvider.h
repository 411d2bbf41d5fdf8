// The database modules of print-time scripts: Tesk.CapsDB, Tesk.LangDB and
// Tesk.PaperDB over the host's metadata interface, announced by name so that
// Tesk.require finds them.
#pragma once

#include <memory>

#include "LuaModuleProvider.h"

class MetaDataIF;

// The metadata interface is not owned; it outlives the host the provider is
// added to. A name it does not offer, or a database the interface does not
// return, registers nothing.
std::shared_ptr<LuaModuleProvider> registerDatabaseModules(MetaDataIF* metaData);
