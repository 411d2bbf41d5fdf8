/*
 * Creates the metadata databases of one printer on demand and keeps them for later calls.
 * DatabaseFactory owns the objects and creates what each depends on first: help asks for language,
 * and language, paper and media type ask for the capabilities client. MetaData sits on top, owns
 * the factory and remembers the plain pointers it hands out. The arguments of the first successful
 * call decide how an object is made; later calls return the same object whatever flag they pass.
 */
#include "MetaData.h"

#include <mutex>
#include <new>

#include "CapsDB.h"
#include "CapsDBIF.h"
#include "CapsDBSources.h"
#include "CriticalSection.h"
#include "DeviceDB.h"
#include "HelpDB.h"
#include "LangDB.h"
#include "LocalStorage.h"
#include "MediaTypeDB.h"
#include "PaperDB.h"
#include "PluginFolder.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"

namespace {

// A static inside the function is built at first use, so the lock and the slot work even when
// called during the start-up of other static objects.
std::mutex& creatorLock() {
  static std::mutex m;
  return m;
}
CapsDBCreator& creatorSlot() {
  static CapsDBCreator creator;
  return creator;
}

// The capabilities database client over the library of the configuration.
CapsDBIF* createClient(HMODULE module, CriticalSection* lock, PrinterHandle* printer, CapsDBDll* dll, bool writable,
                       PluginIF* plugins) {
  // release() gives up ownership here because the factory puts the plain pointer into caps_, which
  // then deletes it.
  return CreateCapsDB(module, lock, printer, dll, writable ? 1 : 0, plugins).release();
}

// Returns a copy made under the lock, so the caller can run it later without holding the lock. An
// empty slot means createClient.
CapsDBCreator currentCreator() {
  std::lock_guard<std::mutex> guard(creatorLock());
  return creatorSlot() ? creatorSlot() : CapsDBCreator(createClient);
}

}  // namespace

// Affects only factories built afterwards, since each one copies the creator in its constructor.
// An empty creator brings the default back.
void SetCapsDBCreator(CapsDBCreator creator) {
  std::lock_guard<std::mutex> guard(creatorLock());
  creatorSlot() = std::move(creator);
}

// --- DatabaseFactory -------------------------------------------------------

DatabaseFactory::DatabaseFactory(HMODULE module, CriticalSection* lock, PrinterHandle* printer, int32_t mode,
                                 CapsDBDll* dll)
    : module_(module), lock_(lock), printer_(printer), mode_(mode), dll_(dll), creator_(currentCreator()) {}

DatabaseFactory::~DatabaseFactory() {
  // Those that borrow the capabilities client go before it; the plug-in
  // folder, which the database still calls while it is released, goes last.
  device_.reset();
  paper_.reset();
  lang_.reset();
  caps_.reset();
  sources_.reset();
  help_.reset();
  mediaType_.reset();
  plugins_.reset();
}

// The plug-in folder comes first because the client receives it at creation; in mode 1 the client
// gets none. A failure leaves nothing in caps_, so a later call tries again.
CapsDBIF* DatabaseFactory::createCapsDB(int32_t flag) {
  if (caps_) return caps_.get();
  try {
    PluginIF* plugins = mode_ == 1 ? nullptr : createPluginFolder(flag);
    if (!creator_) return nullptr;
    caps_.reset(creator_(module_, lock_, printer_, dll_, flag != 0, plugins));
    if (caps_) sources_.reset(new CapsDBSources(caps_.get()));
  } catch (...) {
    // Reached also when the client exists but CapsDBSources could not be allocated. Dropping both
    // keeps the rule that a client in caps_ has its sources_ beside it.
    caps_.reset();
    sources_.reset();
  }
  return caps_.get();
}

LangDB* DatabaseFactory::createLangDB(int32_t flag) {
  if (lang_) return lang_.get();
  try {
    // The flag reaches the client only if none exists yet. Without a client the language database
    // is still attempted, with null sources.
    if (!caps_) createCapsDB(flag);
    lang_.reset(CreateLangDB(module_, lock_, printer_, sources_.get()));
  } catch (...) {
  }
  return lang_.get();
}

PaperDB* DatabaseFactory::createPaperDB() {
  if (paper_) return paper_.get();
  try {
    if (!caps_) createCapsDB(0);
    paper_.reset(PaperDB::create(module_, lock_, printer_, sources_.get(), mode_ == 2));
  } catch (...) {
  }
  return paper_.get();
}

DeviceDBIF* DatabaseFactory::createDeviceDB() {
  if (device_) return device_.get();
  try {
    device_.reset(CreateDeviceDB(module_, lock_, printer_));
  } catch (...) {
  }
  return device_.get();
}

HelpDB* DatabaseFactory::createHelpDB() {
  if (help_) return help_.get();
  try {
    // This can create the language database and the capabilities client with flag 0, so a caller
    // that needs another flag for them must ask for them before help.
    if (!lang_) createLangDB(0);
    const std::u16string printerName = printer_->getPrinterName();
    const std::u16string driverName = printer_->getDriverName();
    help_.reset(HelpDB::create(module_, lock_, printer_, printerName.c_str(), driverName.c_str(), lang_.get()));
  } catch (...) {
  }
  return help_.get();
}

MediaTypeDB* DatabaseFactory::createMediaTypeDB() {
  if (mediaType_) return mediaType_.get();
  try {
    if (!caps_) createCapsDB(0);
    // Here the client is required, because the platform is read from it.
    if (!caps_) return nullptr;
    int32_t platform = 0;
    if (char16_t* value = caps_->getItemCurrentValue(u"controllerplatformtype")) {
      // Only the exact text "2" gives 1; another value, or no value, gives 0.
      platform = std::u16string(value) == u"2" ? 1 : 0;
      caps_->releaseStream(value);
    }
    mediaType_.reset(MediaTypeDB::create(module_, lock_, printer_, platform));
  } catch (...) {
  }
  return mediaType_.get();
}

// Reads the configured plug-ins and loads each one. With an empty section nothing is stored, so
// the next call reads the section again.
PluginIF* DatabaseFactory::createPluginFolder(int32_t flag) {
  if (plugins_) return plugins_.get();
  try {
    const auto section = ReadPluginSection(module_);
    if (section.empty()) return nullptr;
    LocalStorage::buildFolder(printer_->getDriverName(), ReadPrinterDirectoryName(printer_, lock_), true);
    std::unique_ptr<PluginFolder> folder(new PluginFolder());
    // Flag 1 gives 2 whatever the mode is. Otherwise mode 0 gives 0 and other modes give 1, so
    // flag 0 in mode 2 gives 1.
    const int32_t pluginMode = flag == 1 ? 2 : (mode_ != 0 ? 1 : 0);
    for (const auto& entry : section) {
      std::unique_ptr<Plugin> plugin = Plugin::create(entry.first, module_, lock_, printer_, entry.second, pluginMode);
      // A plug-in that cannot be created is left out and the others still load.
      if (plugin) folder->add(entry.first.c_str(), std::move(plugin));
    }
    // The folder is stored only once it is filled, so an exception in the loop leaves plugins_
    // empty instead of half loaded.
    plugins_ = std::move(folder);
  } catch (...) {
  }
  return plugins_.get();
}

DatabaseFactoryIF* CreateDatabaseFactory(HMODULE module, CriticalSection* lock, PrinterHandle* printer, int32_t mode,
                                         CapsDBDll* dll) {
  // The library binding may be null at this point; the other three pointers may not.
  if (!module || !lock || !printer) return nullptr;
  try {
    return new DatabaseFactory(module, lock, printer, mode, dll);
  } catch (...) {
    return nullptr;  // "Bad Allocation : DatabaseFactory."
  }
}

// --- MetaData --------------------------------------------------------------

MetaData::MetaData(int32_t mode, std::unique_ptr<DatabaseFactoryIF> factory)
    : mode_(mode), factory_(std::move(factory)) {}

MetaData::~MetaData() = default;

MetaDataIF* CreateMetaData(HMODULE module, CriticalSection* lock, PrinterHandle* printer, int32_t mode,
                           CapsDBDll* dll) {
  if (!printer) return nullptr;
  try {
    std::unique_ptr<DatabaseFactoryIF> factory(CreateDatabaseFactory(module, lock, printer, mode, dll));
    if (!factory) return nullptr;
    return new MetaData(mode, std::move(factory));
  } catch (...) {
    return nullptr;  // "Bad Allocation : MetaData."
  }
}

namespace {
// Returns the cached pointer or asks the factory, caching what it gives.
template <typename T, typename Make>
T* cached(T*& slot, Make make) {
  // Only a non-null result is kept, so a failed creation is asked for again at the next call. The
  // pointers belong to the factory and must not be deleted through the slot.
  if (slot) return slot;
  try {
    slot = make();
  } catch (...) {
    slot = nullptr;
  }
  return slot;
}
}  // namespace

CapsDBIF* MetaData::getCapsDB(int32_t flag) {
  return cached(caps_, [&] { return factory_->createCapsDB(flag); });
}
LangDB* MetaData::getLangDB(int32_t flag) {
  return cached(lang_, [&] { return factory_->createLangDB(flag); });
}
PaperDB* MetaData::getPaperDB() {
  return cached(paper_, [&] { return factory_->createPaperDB(); });
}
DeviceDBIF* MetaData::getDeviceDB() {
  return cached(device_, [&] { return factory_->createDeviceDB(); });
}
HelpDB* MetaData::getHelpDB() {
  return cached(help_, [&] { return factory_->createHelpDB(); });
}
MediaTypeDB* MetaData::getMediaTypeDB() {
  return cached(mediaType_, [&] { return factory_->createMediaTypeDB(); });
}
PluginIF* MetaData::getPluginFolder(int32_t flag) {
  return cached(plugins_, [&] { return factory_->createPluginFolder(flag); });
}
