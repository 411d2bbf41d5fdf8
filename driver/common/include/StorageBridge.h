// What the storage code and the driver core's caches take from the rest of
// the foundation, in one place: text conversions, the shared file operations
// (SharedFile), the storage folders' access rules, the common application-data
// folder and the interactive user.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FileDateTime.h"

namespace storage_bridge {

std::string toUtf8(const std::u16string& text);
std::u16string fromUtf8(const std::string& text);
// Thread ANSI code page (ZIP entry names).
std::string toAnsi(const std::u16string& text);
std::u16string fromAnsi(const std::string& text);

// The shared file operations (per-path named mutex), paths in Windows form.
std::vector<std::u16string> list(const std::u16string& folder);
bool read(const std::u16string& path, std::vector<uint8_t>& bytes);
bool write(const std::u16string& path, const std::vector<uint8_t>& bytes);
bool exists(const std::u16string& path);
bool isDirectory(const std::u16string& path);
// A folder that is no link to one elsewhere.
bool isOwnFolder(const std::u16string& path);
// A link (of a file or a folder), with or without a trailing separator.
bool isLink(const std::u16string& path);
bool remove(const std::u16string& path);
bool copy(const std::u16string& source, const std::u16string& target, bool overwrite);
FileDateTime getTime(const std::u16string& path);
bool setTime(const std::u16string& path, const FileDateTime& time);

// Who may change a folder of the local storage.
enum class FolderAccess {
  Shared,  // levels above the user folders: everyone reads and adds folders
  Common,  // the driver's shared data: only the system and administrators write
  User,    // one user's folder: that user, the system and administrators
};
// Creates the folder chain when missing; new folders get the access form, and
// are hidden when asked. A link in the folder's place is removed first (its
// target untouched) and a real folder made.
void createFolder(const std::u16string& path, FolderAccess access, const std::u16string& user, bool hidden);
// The common application-data folder (CSIDL_COMMON_APPDATA), without a trailing backslash.
std::u16string commonAppDataFolder();
// The user whose folders the storage uses.
std::u16string interactiveUserName();

// Debugger output (OutputDebugStringW).
void debugOutput(const std::u16string& text);

}  // namespace storage_bridge
