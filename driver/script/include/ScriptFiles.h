// File operations of the script loader and its compiled-chunk cache, on
// Windows-form paths, each as one step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileDateTime.h"

namespace ScriptFiles {

bool exists(const std::u16string& path);
bool read(const std::u16string& path, std::vector<uint8_t>& bytes);
// Replaces the file; missing folders are created.
bool write(const std::u16string& path, const std::vector<uint8_t>& bytes);
bool remove(const std::u16string& path);
// Last write time (UTC, whole seconds); 1601-01-01 for a missing file.
FileDateTime getTime(const std::u16string& path);
// False for a record that is no valid file time (a year before 1601).
bool setTime(const std::u16string& path, const FileDateTime& time);

// A folder that only the current user can write to: made when missing with
// owner-only access; true when it exists and is the user's own.
bool makePrivateFolder(const std::u16string& path);
// True when the file and the folder holding it belong to the current user and
// nobody else may write to them.
bool isPrivateFile(const std::u16string& path);

}  // namespace ScriptFiles
