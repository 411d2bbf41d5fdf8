// The stand-in root: the folder under which the stand-in keeps what Windows keeps
// in the system (printers, registry, jobs, common application data, temporary,
// Windows and system folders, the current user's identity).
#pragma once
#include <string>

namespace tesnav {

// Native path of the root: $TESNAV_ROOT, else the build tree's default root.
// The folder is created on first use.
__attribute__((visibility("default"))) std::string rootFolder();

// Native path of a folder below the root ("printers", "registry", ...), created on demand.
__attribute__((visibility("default"))) std::string rootSubfolder(const std::string& relative);

}  // namespace tesnav
