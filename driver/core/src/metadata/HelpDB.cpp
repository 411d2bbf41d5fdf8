#include "HelpDB.h"

#include <memory>

#include "BinaryCacheFile.h"
#include "DriverInfo.h"
#include "JsonHelper.h"
#include "LangDB.h"
#include "LocalStorage.h"
#include "RegistoryAccess.h"
#include "StorageBridge.h"
#include "StorageFileAccess.h"
#include "win/htmlhelp.h"

namespace {

constexpr char16_t kSection[] = u"metadata/help";
constexpr char16_t kMapName[] = u"help";

// The extracted copy of one language's help file, current and with the bytes
// of the storage's file: the shared folder is writable by others than the
// user who opens the help, so a copy is only opened when it holds exactly
// what the driver's storage holds.
bool provideHelpFile(LocalStorage& storage, const std::u16string& language, const std::u16string& target) {
  const std::u16string name = language + u".chm";
  std::vector<uint8_t> source;
  if (!storage.readWithFallback(kSection, name, source) || source.empty()) return false;
  const FileDateTime archiveTime = storage.getArchiveTime();
  std::vector<uint8_t> extracted;
  if (BinaryCacheFile::readCurrent(target, archiveTime, extracted) && extracted == source) return true;
  if (!storage_bridge::write(target, source)) return false;
  storage_bridge::setTime(target, archiveTime);
  return true;
}

}  // namespace

HelpDB::HelpDB(HMODULE module, CriticalSection* moduleLock, PrinterHandle* printer, std::u16string printerName,
               std::u16string driverName, LangDB* lang)
    : module_(module),
      moduleLock_(moduleLock),
      printer_(printer),
      printerName_(std::move(printerName)),
      driverName_(std::move(driverName)),
      lang_(lang) {}

HelpDB::~HelpDB() = default;

HelpDB* HelpDB::create(HMODULE module, CriticalSection* moduleLock, PrinterHandle* printer, const char16_t* printerName,
                       const char16_t* driverName, LangDB* lang) {
  if (!module || !moduleLock || !printer || !printerName || !driverName || !lang) return nullptr;
  try {
    return new HelpDB(module, moduleLock, printer, printerName, driverName, lang);
  } catch (...) {
    return nullptr;  // "Bad Allocation : HelpDB."
  }
}

bool HelpDB::showHelp(const char16_t* key, bool usePatterns) {
  if (!key || !*key) return false;
  try {
    std::unique_ptr<DriverInfo> info = DriverInfo::create(moduleLock_, module_, printer_);
    if (!info) return false;
    StorageZipAccess archive;
    const std::u16string archivePath = info->getModuleConfigPath(u"Archive_FileName", u"common_scope");
    if (!archivePath.empty()) archive.setArchivePath(archivePath);
    const std::u16string printerDirectory = ReadPrinterDirectoryName(printer_, moduleLock_);
    std::unique_ptr<LocalStorage> storage = LocalStorage::create(driverName_, printerDirectory, &archive);
    if (!storage) return false;

    const std::u16string folder = storage->commonFolder();
    std::u16string helpFile;
    bool provided = false;
    for (const char16_t* candidate : {lang_->getLanguage(), lang_->getDefaultLanguage()}) {
      const std::u16string language = candidate ? candidate : u"";
      // a language name comes from the selection file; it names a file, never a folder
      if (language.empty() || !LocalStorage::isSafeName(language + u".chm")) continue;
      helpFile = folder + language + u".chm";
      if (provideHelpFile(*storage, language, helpFile)) {
        provided = true;
        break;
      }
    }

    const Json::Value* map = storage->getDocument(kSection, kMapName);
    if (!map) return false;
    std::u16string topic = JsonGetStringAt(*map, u".%", {std::u16string(key)});
    if (topic.empty() && usePatterns) {
      for (const std::u16string& name : JsonGetMemberNamesAt(*map, u"")) {
        if (name.find(u'*') == std::u16string::npos || !PathMatchSpecW(key, name.c_str())) continue;
        topic = JsonGetStringAt(*map, u".%", {name});
        break;
      }
    }
    if (topic.empty()) return false;
    // Without a help file there is nothing to open.
    if (!provided) return false;
    const std::u16string target = helpFile + u"::" + topic;
    HtmlHelpW(nullptr, target.c_str(), HH_DISPLAY_TOPIC, 0);
    return true;
  } catch (...) {
    return false;
  }
}
