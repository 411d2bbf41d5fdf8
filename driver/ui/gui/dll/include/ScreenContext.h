// The object every component factory receives as the definition parameter
// "context": the screen's window, the host's handles and weak references to
// the screen's and the session's objects.
#pragma once
#include <memory>

#include "windows.h"

class ControlIdPool;
class CriticalSection;
class DataModel;
class DriverInfo;
class FeatureAccess;
class InputChecker;
class LayoutRepository;
class LocalStorage;
class MetaDataIF;
class PrinterHandle;
class ShortcutModel;

// Every field is public and starts null or empty, so a reader must allow for one that was not
// filled in. Copies share the same targets.
class ScreenContext {
 public:
  virtual ~ScreenContext() = default;

  HWND window = nullptr;
  // Raw pointers are borrowed: destroying the context releases none of them, so their targets must
  // outlive every use made through it.
  PrinterHandle* printer = nullptr;
  MetaDataIF* metaData = nullptr;
  CriticalSection* lock = nullptr;
  // Weak, so a component that keeps the context does not prolong the life of the screen's or
  // session's objects.
  std::weak_ptr<LayoutRepository> layoutRepository;
  std::weak_ptr<DataModel> dataModel;
  std::weak_ptr<InputChecker> inputChecker;
  std::weak_ptr<LocalStorage> localStorage;
  std::weak_ptr<ControlIdPool> controlIdPool;
  std::weak_ptr<DriverInfo> driverInfo;
  std::weak_ptr<FeatureAccess> featureAccess;
  std::weak_ptr<ShortcutModel> shortcutModel;

  // Each getter yields null once its target is destroyed or if it was never set; test the result
  // and hold it while using the object.
  std::shared_ptr<LayoutRepository> getLayoutRepository() const { return layoutRepository.lock(); }
  std::shared_ptr<DataModel> getDataModel() const { return dataModel.lock(); }
  std::shared_ptr<InputChecker> getInputChecker() const { return inputChecker.lock(); }
  std::shared_ptr<LocalStorage> getLocalStorage() const { return localStorage.lock(); }
  std::shared_ptr<ControlIdPool> getControlIdPool() const { return controlIdPool.lock(); }
  std::shared_ptr<DriverInfo> getDriverInfo() const { return driverInfo.lock(); }
  std::shared_ptr<FeatureAccess> getFeatureAccess() const { return featureAccess.lock(); }
  std::shared_ptr<ShortcutModel> getShortcutModel() const { return shortcutModel.lock(); }
};
