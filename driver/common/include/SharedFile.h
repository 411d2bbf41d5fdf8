// The file operations of the framework, each serialised across processes by
// the named mutex of its path (FileMutexLock). Several processes load the
// driver at once and share per-user files, caches and compiled scripts:
// nothing of the framework opens a data file by another road.
//
// The mutex name is the path as given with "\" turned into "/", so the two
// separator forms of a path meet, while a relative and an absolute form do
// not. A thread may re-enter a mutex it holds. A wait that runs past
// FileMutexWaitLimit() makes the operation fail. No operation throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileDateTime.h"
#include "PathUtil.h"
#include "SecurityDescriptor.h"
#include "StringUtil.h"

namespace SharedFile {

// Creates every missing level of a backslash-separated folder path, each new
// level with a descriptor built from `entries` when given. Always true.
bool createDirectories(const std::u16string& folder, const std::vector<AceEntry>* entries = nullptr);
bool isDirectory(const std::u16string& path);
// Every file below the folder (which ends with a backslash), sub-folders
// included, as NormalizeSeparators(folder, '/') + name, in the order the
// file system returns them. Links to elsewhere are not followed.
WideStringList list(const std::u16string& folder);
// The whole file; false when it cannot be opened or read in full. An empty
// file gives true and an empty vector.
bool read(const std::u16string& path, ByteVector& bytes);
// Replaces the whole file (missing folders are created first); true only when
// every byte was written. The old content stays when the write fails.
bool write(const std::u16string& path, const ByteVector& bytes, uint32_t reserved = 0,
           uint32_t attributes = FILE_ATTRIBUTE_NORMAL);
bool exists(const std::u16string& path);
bool remove(const std::u16string& path);
// CopyFileW(source, target, fail-if-exists = !overwrite) under both mutexes.
bool copy(const std::u16string& source, const std::u16string& target, bool overwrite);
// Last write time in UTC; 1601-01-01 00:00:00 for a missing file, the default
// record (year 0) when no mutex can be had (an empty path among others).
FileDateTime getTime(const std::u16string& path);
// Sets creation, access and write time; false for a record that is no valid
// file time (a year below 1601) or a file that cannot be opened.
bool setTime(const std::u16string& path, const FileDateTime& time);

}  // namespace SharedFile
