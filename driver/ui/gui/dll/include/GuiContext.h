// The record handed to every page and dialog of a GUI session: the host's
// printer, metadata interface and lock, and weak references to the objects
// the session owns. Destroying it releases only the weak references.
#pragma once
#include <memory>

class CriticalSection;
class DriverInfo;
class FeatureAccess;
class LayoutRepository;
class LocalStorage;
class MetaDataIF;
class PrinterHandle;
class ShortcutModel;

struct GuiContext {
  PrinterHandle* printer = nullptr;
  MetaDataIF* metaData = nullptr;
  CriticalSection* lock = nullptr;
  std::weak_ptr<DriverInfo> driverInfo;
  std::weak_ptr<LayoutRepository> layoutRepository;
  std::weak_ptr<FeatureAccess> featureAccess;
  std::weak_ptr<LocalStorage> localStorage;
  std::weak_ptr<ShortcutModel> shortcutModel;

  std::shared_ptr<LayoutRepository> getLayoutRepository() const { return layoutRepository.lock(); }
  std::shared_ptr<FeatureAccess> getFeatureAccess() const { return featureAccess.lock(); }
  std::shared_ptr<ShortcutModel> getShortcutModel() const { return shortcutModel.lock(); }
};
