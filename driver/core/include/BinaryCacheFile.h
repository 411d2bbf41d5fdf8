// The binary cache files the databases keep in the driver's shared folder
// ("_common" of the local storage): one compiled copy of a JSON table of the
// archive, current while its last-write time equals the archive's time.
//
// The folder is shared by every user and by the spooler, so a file is not
// trusted on its time stamp alone: it must also be a plain file (no link)
// owned by the account that reads it and writable by nobody else, in a folder
// of the same kind. Anything else counts as no cache, and the caller builds
// from the source again.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileDateTime.h"
#include "windows.h"

class DataBuffer;
class PrinterHandle;

namespace BinaryCacheFile {

// <common application data>\TESKA\<escaped driver>\_common\<fileName>; empty
// without a printer or when its driver name cannot be read.
std::u16string pathFor(PrinterHandle* printer, const std::u16string& fileName);

// True when the file exists, is stamped with archiveTime and may be trusted.
bool isCurrent(const std::u16string& path, const FileDateTime& archiveTime);
// The whole file when it is current; false (bytes untouched) otherwise.
bool readCurrent(const std::u16string& path, const FileDateTime& archiveTime, std::vector<uint8_t>& bytes);
// Replaces the file (folders created) and stamps it with archiveTime; false
// when either step fails.
bool writeStamped(const std::u16string& path, const uint8_t* bytes, uint64_t size, const FileDateTime& archiveTime);

// Where a database's compiled table comes from: the archive of the module,
// the JSON source inside it and the cache file's name.
struct TableSource {
  HMODULE module;
  void* moduleLock;
  PrinterHandle* printer;
  const char16_t* source;
  const char16_t* cacheName;
  // A cache that cannot be written fails this load (the built bytes still
  // serve the next one) instead of loading the built bytes at once.
  bool unwrittenFails = false;
};

// Fills the buffer from the current cache (unless it already holds bytes) and
// parses it; when that fails, builds the buffer from the archive's source,
// writes it as the new cache and parses what was built. parse drops what it read on
// failure; build fills the buffer from the source bytes.
bool loadOrBuild(const TableSource& table, DataBuffer& buffer, const std::function<bool()>& parse,
                 const std::function<bool(const std::vector<uint8_t>&)>& build);

}  // namespace BinaryCacheFile
