// One input feeds the three readers of outside bytes in the storage layer:
// the ZIP reader (list, read and time of every entry), the string-hash cache
// reader, and JSON parsing with path queries whose texts come from the input.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "JsonHelper.h"
#include "StorageFileAccess.h"
#include "StringHash.h"
#include "StringUtil.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

namespace {

std::string scratchPath(const char* name) { return tesnav::rootSubfolder("fuzz") + "/" + name; }

void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void zipReader(const uint8_t* data, size_t size) {
  const std::string path = scratchPath("input.zip");
  writeBytes(path, data, size);
  StorageZipAccess zip;
  zip.setArchivePath(tesnav::windowsPath(path));
  for (const std::u16string& entry : zip.list(u"")) {
    std::vector<uint8_t> bytes;
    zip.read(entry, bytes);
    zip.fileTime(entry);
  }
  zip.list(u"gui\\");
}

void cacheReader(const uint8_t* data, size_t size) {
  const std::string native = scratchPath("input.dat");
  writeBytes(native, data, size);
  const std::u16string path = tesnav::windowsPath(native);
  FolderStorageFileAccess folder;
  StringHash table(true);
  if (StringHashCache::readFile(path, table, folder.fileTime(path)))
    for (const StringHash::ElementList* n = table.getElementList(); n && n != table.getExtraList(); n = n->next)
      table.find(n->element->key.get());
}

void jsonReader(const uint8_t* data, size_t size) {
  // The first line is a path text, the rest the document.
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t newline = all.find('\n');
  const std::u16string path = Utf8ToWide(all.substr(0, newline == std::string::npos ? 0 : newline));
  const std::string text = newline == std::string::npos ? all : all.substr(newline + 1);
  auto helper = JsonHelper::createFromBytes(std::vector<uint8_t>(text.begin(), text.end()), u"fuzz");
  if (!helper) return;
  const JsonPathArgs args = {u"a", 0, u"b", 1, u"c"};
  JsonGetTypeAt(helper->root(), path, args);
  JsonGetStringAt(helper->root(), path, args);
  JsonGetMemberNamesAt(helper->root(), path, args);
  JsonGetSizeAt(helper->root(), path, args);
  writeStorageValue(helper->root(), path, u"v", args);
  JsonRemoveMemberAt(helper->root(), path, u"a", args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A syntax error is shown in a message box that answers itself; the
  // smallest box paints fastest, and its record is dropped after the run.
  static const bool small = (tesnav::msgbox::setBoxSize(8, 8), true);
  (void)small;
  zipReader(data, size);
  cacheReader(data, size);
  jsonReader(data, size);
  tesnav::msgbox::clearRecords();
  return 0;
}
