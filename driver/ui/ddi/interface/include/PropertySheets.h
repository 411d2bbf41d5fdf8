#pragma once
// The property sheets of the printer interface: the printing-preferences
// sheet (DrvDocumentPropertySheets) and the printer-properties sheet
// (DrvDevicePropertySheets) from REASON_INIT to REASON_DESTROY, the writes on
// apply, and the devmode calls that applications make without a sheet (size,
// default devmode, conversion with a small per-thread cache).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gui.h"
#include "compstui.h"
#include "windows.h"

class ComponentFactoryIF;
class CriticalSection;
class MetaDataIF;
class PrinterHandle;
class ValidationIF;
struct DrvDevmode_S;

// Makes the component factory of a kind (1: conversion, 2: sheet) over a
// printer; null when it cannot.
using ComponentFactoryMaker = std::function<std::unique_ptr<ComponentFactoryIF>(PrinterHandle*, int32_t kind)>;

class PropertySheets {
 public:
  static constexpr int32_t kDocument = 0;
  static constexpr int32_t kDevice = 1;
  static constexpr uint32_t kCacheEntries = 3;

  // The factories carry the module; the lock guards the printer-data writes.
  PropertySheets(CriticalSection* lock, ComponentFactoryMaker factories, PrinterHandle* printer, int32_t kind);
  virtual ~PropertySheets();
  PropertySheets(const PropertySheets&) = delete;
  PropertySheets& operator=(const PropertySheets&) = delete;

  bool prepare(const DrvDevmode_S* input, DrvDevmode_S* output);
  bool createPages(bool isDevice, HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetFunction);
  void onGuiResult(bool result, LPARAM a, LPARAM b);
  bool applySettings();
  bool applyUnlessCancelled();
  // The outcome of the sheet at REASON_DESTROY: applied, or closed without
  // a cancel from pages that report one. Writes what that asks for.
  bool finishSheet();
  bool releaseGui();
  bool releaseInterfaces();
  bool mergeDevmode(const DrvDevmode_S* input, DrvDevmode_S* output, DWORD* outputSize, DWORD mode, LONG* result);

  bool findConvertedDevmode(const DrvDevmode_S* input, DrvDevmode_S* output, uint32_t publicSum,
                            uint32_t privateSum) const;
  bool rememberConvertedDevmode(const DrvDevmode_S* input, const DrvDevmode_S* output, uint32_t publicSum,
                                uint32_t privateSum);

  PrinterHandle* printer() const { return m_printer; }
  int32_t kind() const { return m_kind; }
  bool applied() const { return m_applied; }
  bool cancelled() const { return m_cancelled; }
  uint32_t cachedConversions() const { return m_cacheUsed; }
  // How many conversions reached the validation (not answered from the cache).
  uint32_t conversions() const { return m_conversions; }

 private:
  MetaDataIF* makeMetaData(int32_t kind);
  ValidationIF* makeValidation(int32_t kind, MetaDataIF* metaData);
  bool makeConversionInterfaces(bool withValidation);

  struct CacheEntry {
    uint32_t publicSum = 0;
    uint32_t privateSum = 0;
    std::unique_ptr<DrvDevmode_S> devmode;
  };

  CriticalSection* m_lock;
  ComponentFactoryMaker m_factories;
  PrinterHandle* m_printer;
  int32_t m_kind;
  MetaDataIF* m_sheetMetaData = nullptr;
  MetaDataIF* m_conversionMetaData = nullptr;
  ValidationIF* m_sheetValidation = nullptr;
  ValidationIF* m_conversionValidation = nullptr;
  GuiIF* m_gui = nullptr;
  UpdateDelegateIF* m_delegate = nullptr;
  bool m_applied = false;
  bool m_cancelled = false;
  std::unique_ptr<std::array<CacheEntry, kCacheEntries>> m_cache;
  uint32_t m_cacheUsed = 0;
  uint32_t m_conversions = 0;
};

// What the sheet leaves in PROPSHEETUI_INFO::UserData while it is shown.
struct PropSheetUserData_S {
  PrinterHandle* printer;
  PropertySheets* sheets;
};

// Hands the sheet's GUI reports to PropertySheets::onGuiResult.
class UpdateDelegate : public UpdateDelegateIF {
 public:
  explicit UpdateDelegate(PropertySheets* target) : m_target(target) {}
  void update(bool applied, LPARAM a, LPARAM b) override { m_target->onGuiResult(applied, a, b); }

 private:
  PropertySheets* m_target;
};

// The objects a thread keeps for its devmode calls without a sheet.
struct SheetCache {
  PropertySheets* sheets = nullptr;
  PrinterHandle* printer = nullptr;
  std::u16string printerName;
};

// The per-thread SheetCache under one TLS index.
class ThreadLocalStorage {
 public:
  static std::unique_ptr<ThreadLocalStorage> create();
  ~ThreadLocalStorage();
  SheetCache* getSheetCache();
  // Empties the calling thread's cache (the objects, then the record).
  bool releaseThreadValue();
  // Deletes what the thread's cache holds and keeps the record.
  void clearSheetCache();

 private:
  explicit ThreadLocalStorage(DWORD index) : m_index(index) {}
  DWORD m_index;
};

// A printer object for a header: around the caller's handle when one is
// given, else opened by name on first use. Null when there is neither.
std::unique_ptr<PrinterHandle> CreateNamedPrinterHandle(const char16_t* name, HANDLE handle, int32_t mode);

// What both exports borrow from the module.
struct SheetContext {
  HMODULE module = nullptr;
  CriticalSection* lock = nullptr;
  ComponentFactoryMaker factories;
  ThreadLocalStorage* threads = nullptr;  // may be null
};

LONG HandleDocumentPropertySheets(const SheetContext& context, PROPSHEETUI_INFO* info, LPARAM lParam);
LONG HandleDevicePropertySheets(const SheetContext& context, PROPSHEETUI_INFO* info, LPARAM lParam);
