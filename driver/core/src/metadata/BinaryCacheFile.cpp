/*
 * Serves a table from a binary file whose time stamp ties it to the archive the table is built
 * from. loadOrBuild fills an empty buffer from that file and parses it; when that gives nothing,
 * it reads the source out of the archive, lets the caller's build function fill the buffer, writes
 * the bytes stamped with the archive's time and parses again. A file with another stamp, another
 * owner or write access for others is passed over, so an archive with a new time leads to a new
 * build.
 */
#include "BinaryCacheFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "CfzAccess.h"
#include "DataBuffer.h"
#include "LocalStorage.h"
#include "PrinterHandle.h"
#include "StorageBridge.h"
#include "tesnav/Paths.h"

namespace BinaryCacheFile {
namespace {

constexpr char16_t kCommonLevel[] = u"_common";

// Owned by the reading account, not a link, and closed to group and others.
bool ownedAndClosed(const std::string& native) {
  struct stat info;
  // lstat looks at the path itself; stat would follow a link and report on its target, so the link
  // test below could never succeed.
  if (::lstat(native.c_str(), &info) != 0) return false;
  if (S_ISLNK(info.st_mode)) return false;
  return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string parentOf(const std::string& native) {
  // "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result can be passed to
  // lstat in each case.
  const size_t slash = native.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

bool trusted(const std::u16string& path) {
  const std::string native = tesnav::nativePath(path);
  // The folder is held to the same rules as the file, because write access to a folder is enough
  // to replace a file in it.
  return ownedAndClosed(native) && ownedAndClosed(parentOf(native));
}

}  // namespace

std::u16string pathFor(PrinterHandle* printer, const std::u16string& fileName) {
  if (!printer || fileName.empty()) return std::u16string();
  const std::u16string driver = printer->getDriverName();
  if (driver.empty()) return std::u16string();
  return LocalStorage::buildFolder(driver, kCommonLevel, true) + fileName;
}

bool isCurrent(const std::u16string& path, const FileDateTime& archiveTime) {
  // Windows file times begin in 1601, so an earlier year means that no archive time was found; it
  // must not match a file whose time is likewise unknown.
  if (path.empty() || archiveTime.year < 1601) return false;
  if (!FileTimeEquals(storage_bridge::getTime(path), archiveTime)) return false;
  return trusted(path);
}

bool readCurrent(const std::u16string& path, const FileDateTime& archiveTime, std::vector<uint8_t>& bytes) {
  if (!isCurrent(path, archiveTime)) return false;
  // Read into a local vector first, so that the caller's bytes stay as they were when the read
  // fails.
  std::vector<uint8_t> data;
  if (!storage_bridge::read(path, data)) return false;
  bytes.swap(data);
  return true;
}

bool writeStamped(const std::u16string& path, const uint8_t* bytes, uint64_t size, const FileDateTime& archiveTime) {
  if (path.empty()) return false;
  const std::vector<uint8_t> data(bytes, bytes + size);
  if (!storage_bridge::write(path, data)) return false;
  // The stamp comes after the write, since writing gives the file a new modification time.
  return storage_bridge::setTime(path, archiveTime);
}

namespace {

void readCache(const TableSource& table, DataBuffer& buffer) {
  std::unique_ptr<CfzAccess> cfz = CreateCfzAccess(table.module, table.moduleLock);
  if (!cfz) return;
  std::vector<uint8_t> bytes;
  if (readCurrent(pathFor(table.printer, table.cacheName), cfz->fileTime(u""), bytes) && !bytes.empty())
    buffer.assign(bytes.data(), bytes.size());
}

bool buildCache(const TableSource& table, DataBuffer& buffer,
                const std::function<bool(const std::vector<uint8_t>&)>& build) {
  try {
    std::unique_ptr<CfzAccess> cfz = CreateCfzAccess(table.module, table.moduleLock);
    if (!cfz) return false;
    std::vector<uint8_t> source;
    // The build function must leave its result in the same buffer, as the buffer is what gets
    // written and parsed next.
    if (!cfz->read(table.source, source) || !build(source)) return false;
    const bool written =
        writeStamped(pathFor(table.printer, table.cacheName), buffer.data(), buffer.size(), cfz->fileTime(u""));
    // Unless the table demands a written file, a failed write is tolerated: the buffer already
    // holds the table, and only the next load has to build it again.
    return written || !table.unwrittenFails;
  } catch (...) {
    return false;
  }
}

bool parseFilled(DataBuffer& buffer, const std::function<bool()>& parse) { return buffer.remaining() != 0 && parse(); }

}  // namespace

bool loadOrBuild(const TableSource& table, DataBuffer& buffer, const std::function<bool()>& parse,
                 const std::function<bool(const std::vector<uint8_t>&)>& build) {
  if (buffer.remaining() == 0) readCache(table, buffer);
  // Bytes that the parser refuses are treated like an absent file and lead to a build.
  if (parseFilled(buffer, parse)) return true;
  return buildCache(table, buffer, build) && parseFilled(buffer, parse);
}

}  // namespace BinaryCacheFile
