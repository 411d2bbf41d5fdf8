// The version record of a module file (tesnav/VersionRecord.h): found in the
// file's ELF section and read into the form of the version table.
#pragma once
#include <string>

#include "tesnav/VersionInfo.h"
#include "windows.h"

namespace tesnav::version {

// False with `error` set when the file cannot be read (ERROR_FILE_NOT_FOUND,
// ...) or carries no sound record (ERROR_RESOURCE_TYPE_NOT_FOUND).
bool readVersionRecord(const std::string& nativePath, FileVersion& out, DWORD& error);

// The record's text (without its zero byte) as the table holds it; false when
// it does not start with the magic line or names no translation.
bool parseVersionRecord(const std::string& text, FileVersion& out);

}  // namespace tesnav::version
