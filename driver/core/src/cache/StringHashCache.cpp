/*
 * Saves a StringHash to a per-driver file and loads it again, so that its source need not be
 * parsed each time. The file holds a 64-bit count and then the keys and values as DataBuffer
 * strings. Its file time is set to the archive's time, and a load is refused if the two differ.
 * read and write find the path through the printer's driver name, then hand over to readFile and
 * writeFile.
 */
#include <new>
#include <utility>
#include <vector>

#include "DataBuffer.h"
#include "LocalStorage.h"
#include "PrinterHandle.h"
#include "StorageBridge.h"
#include "StringHash.h"

namespace StringHashCache {

namespace {
constexpr char16_t kCommonLevel[] = u"_common";
// The smallest entry: two empty strings of four bytes each.
constexpr uint64_t kSmallestEntry = 8;
}  // namespace

std::u16string cachePath(const std::u16string& driverName, const std::u16string& fileName) {
  return LocalStorage::buildFolder(driverName, kCommonLevel, true) + fileName;
}

bool readFile(const std::u16string& path, StringHash& table, const FileDateTime& archiveTime) {
  try {
    if (!FileTimeEquals(storage_bridge::getTime(path), archiveTime)) return false;
    std::vector<uint8_t> bytes;
    if (!storage_bridge::read(path, bytes) || bytes.size() < 8) return false;
    DataBuffer buffer;
    buffer.assign(bytes.data(), bytes.size());
    uint64_t count = 0;
    buffer.readValue(count);
    // The count is bounded by what the file can hold before anything is read.
    if (count > buffer.remaining() / kSmallestEntry) return false;
    // Entries are gathered first and inserted only once the whole file has passed, so a damaged
    // file leaves the table as it was.
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    // The check above bounds this by the file size: 100 bytes left allow at most 12 entries.
    entries.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
      std::u16string key, value;
      if (!buffer.readText(key) || !buffer.readText(value)) return false;
      entries.emplace_back(std::move(key), std::move(value));
    }
    // Trailing bytes mean the file is not what was written.
    if (buffer.remaining() != 0) return false;
    for (const auto& entry : entries)
      if (!table.insert(entry.first.c_str(), entry.second.c_str())) return false;
    return true;
  } catch (...) {
    return false;
  }
}

bool writeFile(const std::u16string& path, const StringHash& table, uint64_t initialSize,
               const FileDateTime& archiveTime) {
  // The elements are reached through the list, so a table without one cannot be written.
  if (!table.keepsList()) return false;
  try {
    DataBuffer buffer;
    buffer.reserve(initialSize ? initialSize : 8192);
    const uint64_t count = table.count();
    buffer.appendQword(&count);
    for (const StringHash::ElementList* node = table.getElementList(); node && node != table.getExtraList();
         node = node->next) {
      if (!buffer.writeString(node->element->key.get()) || !buffer.writeString(node->element->value.get()))
        return false;
    }
    const std::vector<uint8_t> bytes(buffer.data(), buffer.data() + buffer.size());
    if (!storage_bridge::write(path, bytes)) return false;
    // Set last, because writing the file changes its time. A file whose time does not equal the
    // archive's is not loaded by readFile.
    return storage_bridge::setTime(path, archiveTime);
  } catch (...) {
    return false;
  }
}

namespace {
bool pathFor(const std::u16string& fileName, PrinterHandle* printer, std::u16string& path) {
  if (!printer || fileName.empty()) return false;
  const std::u16string driver = printer->getDriverName();
  // The driver name selects the folder, so without one both read and write answer false.
  if (driver.empty()) return false;
  path = cachePath(driver, fileName);
  return true;
}
}  // namespace

bool read(const std::u16string& fileName, PrinterHandle* printer, StringHash& table, const FileDateTime& archiveTime) {
  std::u16string path;
  return pathFor(fileName, printer, path) && readFile(path, table, archiveTime);
}

bool write(const std::u16string& fileName, PrinterHandle* printer, const StringHash& table, uint64_t initialSize,
           const FileDateTime& archiveTime) {
  std::u16string path;
  return pathFor(fileName, printer, path) && writeFile(path, table, initialSize, archiveTime);
}

}  // namespace StringHashCache
