// MetaData and DatabaseFactory: the metadata interface and the factory that
// creates every database on first use and owns it.
//
// Modes: 0 the graphics module's metadata serving the plug-ins of a print
// job; 1 validation without plug-ins; 2 the interface module's property
// sheets and print-time pop-up (the only interactive owner).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "MetaDataIF.h"
#include "windows.h"

class CapsDBDll;
class CapsDBIF;
class CapsDBSources;
class CriticalSection;
class PluginIF;
class PrinterHandle;

// How a factory makes its capabilities client: (module, lock, printer, binding
// or null, writable, plug-in folder or null) -> a new client or null.
using CapsDBCreator = std::function<CapsDBIF*(HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool, PluginIF*)>;
// Replaces the creator every factory made afterwards uses (tests); an empty
// function restores the built-in one, CreateCapsDB over the library that the
// configuration names.
void SetCapsDBCreator(CapsDBCreator creator);

class DatabaseFactory : public DatabaseFactoryIF {
 public:
  DatabaseFactory(HMODULE module, CriticalSection* lock, PrinterHandle* printer, int32_t mode, CapsDBDll* dll);
  ~DatabaseFactory() override;
  CapsDBIF* createCapsDB(int32_t flag) override;
  LangDB* createLangDB(int32_t flag) override;
  PaperDB* createPaperDB() override;
  DeviceDBIF* createDeviceDB() override;
  HelpDB* createHelpDB() override;
  MediaTypeDB* createMediaTypeDB() override;
  PluginIF* createPluginFolder(int32_t flag) override;

 private:
  HMODULE module_;
  CriticalSection* lock_;
  PrinterHandle* printer_;
  int32_t mode_;
  CapsDBDll* dll_;
  CapsDBCreator creator_;
  std::unique_ptr<CapsDBIF> caps_;
  std::unique_ptr<CapsDBSources> sources_;
  std::unique_ptr<LangDB> lang_;
  std::unique_ptr<PaperDB> paper_;
  std::unique_ptr<DeviceDBIF> device_;
  std::unique_ptr<HelpDB> help_;
  std::unique_ptr<MediaTypeDB> mediaType_;
  std::unique_ptr<PluginIF> plugins_;
};

class MetaData : public MetaDataIF {
 public:
  // The factory holds the creation parameters.
  MetaData(int32_t mode, std::unique_ptr<DatabaseFactoryIF> factory);
  ~MetaData() override;
  CapsDBIF* getCapsDB(int32_t flag) override;
  LangDB* getLangDB(int32_t flag) override;
  PaperDB* getPaperDB() override;
  DeviceDBIF* getDeviceDB() override;
  HelpDB* getHelpDB() override;
  MediaTypeDB* getMediaTypeDB() override;
  PluginIF* getPluginFolder(int32_t flag) override;

  int32_t mode() const { return mode_; }

 private:
  int32_t mode_;
  std::unique_ptr<DatabaseFactoryIF> factory_;
  CapsDBIF* caps_ = nullptr;
  LangDB* lang_ = nullptr;
  PaperDB* paper_ = nullptr;
  DeviceDBIF* device_ = nullptr;
  HelpDB* help_ = nullptr;
  MediaTypeDB* mediaType_ = nullptr;
  PluginIF* plugins_ = nullptr;
};

// Null when any of module, lock and printer is null, or out of memory.
DatabaseFactoryIF* CreateDatabaseFactory(HMODULE module, CriticalSection* lock, PrinterHandle* printer, int32_t mode,
                                         CapsDBDll* dll);
MetaDataIF* CreateMetaData(HMODULE module, CriticalSection* lock, PrinterHandle* printer, int32_t mode, CapsDBDll* dll);
