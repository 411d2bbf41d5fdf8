// The stand-in root: the folder under which the stand-in keeps what Windows keeps
// in the system (printers, registry, jobs, common application data, temporary,
// Windows and system folders, the current user's identity).
#pragma once
#include <string>

namespace tesnav {

// Native path of the root: $TESNAV_ROOT, else the build tree's default root.
// The folder is created on first use.
__attribute__((visibility("default"))) std::string rootFolder();

// Native path of a folder below the root ("printers", "registry", ...), created on demand;
// never made through a link that stands at one of its levels (see ownStorePath).
__attribute__((visibility("default"))) std::string rootSubfolder(const std::string& relative);

// The stores below the root (the printers, jobs, registry, named mutexes,
// track ids and the sheets' host files) never read or write through a link:
// true when no level of `path` below the root is a link, every level above the last is a
// folder, and the last, where it exists, is a folder or a plain file (never a
// pipe or a device, which a reader would wait on or read without end). A path
// outside these folders is not a store's and is taken as it is. False tells the
// level refused on the standard error (once a process) and sets errno to ELOOP.
__attribute__((visibility("default"))) bool ownStorePath(const std::string& path);

// open(2), closed on exec; for a file of a store below the root refused as
// ownStorePath refuses (-1, errno ELOOP), and opened without following a
// link in the file's own place (O_NOFOLLOW). Other paths open as they are.
__attribute__((visibility("default"))) int openStoreFile(const std::string& path, int flags, unsigned mode = 0600);

}  // namespace tesnav
