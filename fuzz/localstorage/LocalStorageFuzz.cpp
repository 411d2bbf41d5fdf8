// One input is a resource URI (the first line) and a JSON document (the
// rest), as screen definitions and imported files bring them: the URI is
// parsed and resolved, and the document is read through local storage as
// "local.json", as the document the URI names and as the temporary document.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JsonHelper.h"
#include "LocalStorage.h"
#include "ResourceUri.h"
#include "StorageFileAccess.h"
#include "StringUtil.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Root.h"

namespace {

// A read-only base storage that answers every path with the document.
class OneDocumentStorage : public StorageFileAccess {
 public:
  explicit OneDocumentStorage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  bool read(const std::u16string&, std::vector<uint8_t>& bytes) const override {
    bytes = bytes_;
    return true;
  }
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return FileDateTime(); }

 private:
  std::vector<uint8_t> bytes_;
};

// Every document's lock is a named mutex whose files stay in the stand-in
// root's mutex folder; with document names from the input they would grow
// with the number of inputs run. No handle is open between inputs, so the
// next input starts from none.
void removeDocumentLocks() {
  std::error_code error;
  const std::filesystem::path folder = tesnav::rootSubfolder("mutex");
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().filename().string().find("ProgramData") != std::string::npos) stale.push_back(entry.path());
  for (const auto& path : stale) std::filesystem::remove(path, error);
}

void readInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t newline = all.find('\n');
  const std::u16string uri = Utf8ToWide(all.substr(0, newline));
  const std::string document = newline == std::string::npos ? std::string() : all.substr(newline + 1);

  std::vector<std::u16string> parts;
  std::u16string path;
  ResourceUriResolver::parse(uri, parts, path);
  ResourceUriResolver::isResourceUri(uri);
  const LocalUriParts local = ResourceUriResolver::splitLocalUri(uri);

  OneDocumentStorage base(std::vector<uint8_t>(document.begin(), document.end()));
  std::shared_ptr<LocalStorage> storage = LocalStorage::create(u"Fuzz Driver", u"Fuzz Printer", &base);
  for (const std::u16string& dir : storage->cachedDirs()) storage->resolveSection(dir);
  Json::Value temp;
  std::string errors;
  if (JsonParseText(document, temp, errors)) storage->tempDocument = temp;

  ResourceUriResolver resolver(storage);
  resolver.getValueType(uri);
  storage->getDocument(local.section, local.name);
  storage->getMemberNames(local.section, local.name, local.path, {u"a", 0});
  storage->getSize(local.section, local.name, local.path, {u"a", 0});
  storage->pushState();
  storage->copyDocument(local.section, local.name, u"fuzz", u"copy");
  storage->getOrInsertDocument(local.section, local.name + u"2");
  storage->restoreState();
  storage->removeDocument(u"fuzz", u"copy");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A syntax error is shown in a message box that answers itself; the
  // smallest box paints fastest, and its record is dropped after the run.
  static const bool small = (tesnav::msgbox::setBoxSize(8, 8), true);
  (void)small;
  readInput(data, size);
  removeDocumentLocks();
  tesnav::msgbox::clearRecords();
  return 0;
}
