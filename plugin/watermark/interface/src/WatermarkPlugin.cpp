/*
 * Builds and holds the services behind one watermark plugin: driver information, wordings,
 * storage, the store of watermark entries and the feature set on top of it. create() only records
 * the host's handles; prepare() does the building on first use, and beginEdit() calls it if that
 * has not happened yet. Dialog contexts and features are given the same store_, so both work on
 * the same entries. Exceptions raised while building are caught here and come back as null or
 * false.
 */
#include "WatermarkPlugin.h"

#include "DriverInfo.h"
#include "LocalStorage.h"
#include "ModuleConfig.h"
#include "PluginJob.h"
#include "PluginPaperDB.h"
#include "PluginWordings.h"
#include "RegistoryAccess.h"
#include "StorageFileAccess.h"
#include "WatermarkDialogContext.h"
#include "WatermarkFeatureBuilders.h"
#include "WatermarkFeatureSet.h"
#include "WatermarkListStorage.h"
#include "WatermarkStore.h"

WatermarkPlugin* WatermarkPlugin::create(PrinterHandle* printer, const WCHAR* name, CriticalSection* hostLock,
                                         HINSTANCE module, int32_t mode) {
  if (!hostLock || !module || !printer) return nullptr;
  try {
    std::unique_ptr<WatermarkPlugin> plugin(new WatermarkPlugin(hostLock, module, printer, mode));
    plugin->setName(name);
    // Until this point the unique_ptr frees the plugin if setName() throws; from here the caller
    // owns the raw pointer.
    return plugin.release();
  } catch (...) {
    return nullptr;
  }
}

WatermarkPlugin::WatermarkPlugin(CriticalSection* hostLock, HINSTANCE module, PrinterHandle* printer, int32_t mode)
    : hostLock_(hostLock), module_(module), printer_(printer), mode_(mode) {}

WatermarkPlugin::~WatermarkPlugin() {
  // The job and the features first: they share the store and the services.
  job_.reset();
  featureSet_.reset();
  store_.reset();
}

void WatermarkPlugin::setName(const WCHAR* name) {
  if (name) name_ = name;
}

std::shared_ptr<WatermarkDialogContext> WatermarkPlugin::createDialogContext(HWND owner, MetaDataIF* metaData) {
  // A dialog needs a prepare() that got as far as the store: store_ is the last member
  // initServices() fills, after the two services tested beside it.
  if (!hostLock_ || !driverInfo_ || !localStorage_ || !store_ || !owner || !metaData) return nullptr;
  try {
    return WatermarkDialogContext::create(hostLock_, printer_, driverInfo_, localStorage_, owner, metaData, store_);
  } catch (...) {
    return nullptr;
  }
}

void WatermarkPlugin::prepare(void* /*a*/, void* /*b*/, void* /*c*/) {
  if (prepared_) return;
  try {
    if (initServices()) featureSet_ = createFeatureSet(store_);
  } catch (...) {
  }
  // Set after a failure too, so the services are built at most once. featureSet_ then stays null,
  // and later calls return at the top.
  prepared_ = true;
}

void WatermarkPlugin::beginEdit(void* a, void* b, void* c) {
  if (!prepared_) prepare(a, b, c);
  editing_ = true;
}

void WatermarkPlugin::setJob(std::shared_ptr<PluginJob> job) { job_ = std::move(job); }

bool WatermarkPlugin::initServices() {
  try {
    // Comes first because the archive path and the local storage below both ask driverInfo_ for
    // names.
    driverInfo_ = DriverInfo::create(hostLock_, module_, printer_);
    if (!driverInfo_) return false;
    wordings_ = CreatePluginWordings(module_, hostLock_, printer_);
    // The driver archive, named beside the module; plain files without a printer.
    if (printer_) {
      auto zip = std::make_shared<StorageZipAccess>();
      if (!GetModuleConfigString(module_, u"Archive_FileName", u"common_scope").empty())
        zip->setArchivePath(driverInfo_->getModuleConfigPath(u"Archive_FileName", u"common_scope"));
      archive_ = zip;
    } else {
      archive_ = std::make_shared<FolderStorageFileAccess>();
    }
    // archive_ is lent as a bare pointer and the member stays its owner, so archive_ must be set
    // before this call.
    localStorage_ = LocalStorage::create(driverInfo_->getDriverName(), ReadPrinterDirectoryName(printer_, hostLock_),
                                         archive_.get());
    store_ = createStore();
    return store_ != nullptr;
  } catch (...) {
    return false;
  }
}

std::shared_ptr<WatermarkStore> WatermarkPlugin::createStore() {
  try {
    if (!localStorage_ || !wordings_) return nullptr;
    return WatermarkStore::create(WatermarkListStorage::create(localStorage_, wordings_), wordings_);
  } catch (...) {
    return nullptr;
  }
}

std::shared_ptr<WatermarkFeatureSet> WatermarkPlugin::createFeatureSet(std::shared_ptr<WatermarkStore> store) {
  try {
    std::shared_ptr<PluginPaperDB> paper = PluginPaperDB::create(module_, hostLock_, printer_);
    // One paper database serves both the feature builders and the set itself, so they look up
    // sizes in the same place.
    return WatermarkFeatureSet::create(buildWatermarkFeatures(store, paper, printer_, mode_), paper);
  } catch (...) {
    return nullptr;
  }
}
