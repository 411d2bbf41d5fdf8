// The watermark plug-in's instance (one per host plug-in object, made by
// function 0): the services it builds on, the watermark store, the feature
// set the host reads through ids 40 to 47, and the per-job object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "windows.h"

class CriticalSection;
class DriverInfo;
class LocalStorage;
class MetaDataIF;
class PluginJob;
class PluginPaperDB;
class PluginWordings;
class PrinterHandle;
class StorageFileAccess;
class WatermarkDialogContext;
class WatermarkFeatureSet;
class WatermarkStore;

class WatermarkPlugin {
 public:
  // Null without a host lock, module handle or printer handle; raises nothing.
  static WatermarkPlugin* create(PrinterHandle* printer, const WCHAR* name, CriticalSection* hostLock, HINSTANCE module,
                                 int32_t mode);
  WatermarkPlugin(CriticalSection* hostLock, HINSTANCE module, PrinterHandle* printer, int32_t mode);
  virtual ~WatermarkPlugin();
  WatermarkPlugin(const WatermarkPlugin&) = delete;
  WatermarkPlugin& operator=(const WatermarkPlugin&) = delete;

  virtual CriticalSection* getHostLock() const { return hostLock_; }
  virtual PrinterHandle* getPrinterHandle() const { return printer_; }
  virtual HINSTANCE getModuleHandle() const { return module_; }
  virtual void setName(const WCHAR* name);
  virtual std::u16string getName() const { return name_; }
  virtual std::shared_ptr<WatermarkFeatureSet> getFeatureSet() const { return featureSet_; }
  virtual std::shared_ptr<WatermarkStore> getStore() const { return store_; }
  // What the watermark dialog over the owner window is made from; empty
  // when a service, the store or an argument is missing.
  virtual std::shared_ptr<WatermarkDialogContext> createDialogContext(HWND owner, MetaDataIF* metaData);
  // Once until resetPrepared: the services, the store and the feature set.
  // Marks the instance prepared whether or not that worked.
  virtual void prepare(void* a, void* b, void* c);
  virtual void resetPrepared() { prepared_ = false; }
  virtual void beginEdit(void* a, void* b, void* c);
  virtual void endEdit() { editing_ = false; }
  virtual bool isEditing() const { return editing_; }
  virtual bool isPrepared() const { return prepared_; }
  virtual void setJob(std::shared_ptr<PluginJob> job);
  virtual std::shared_ptr<PluginJob> getJob() const { return job_; }
  // True when a store exists afterwards.
  virtual bool initServices();
  virtual std::shared_ptr<WatermarkStore> createStore();
  virtual std::shared_ptr<WatermarkFeatureSet> createFeatureSet(std::shared_ptr<WatermarkStore> store);

  int32_t mode() const { return mode_; }
  const std::shared_ptr<LocalStorage>& localStorage() const { return localStorage_; }
  const std::shared_ptr<PluginWordings>& wordings() const { return wordings_; }

 private:
  CriticalSection* hostLock_;
  HINSTANCE module_;
  PrinterHandle* printer_;
  std::shared_ptr<PluginJob> job_;
  std::shared_ptr<WatermarkFeatureSet> featureSet_;
  std::shared_ptr<WatermarkStore> store_;
  std::shared_ptr<DriverInfo> driverInfo_;
  std::shared_ptr<LocalStorage> localStorage_;
  std::shared_ptr<StorageFileAccess> archive_;
  std::shared_ptr<PluginWordings> wordings_;
  bool editing_ = false;
  bool prepared_ = false;
  int32_t mode_;
  std::u16string name_;
};
