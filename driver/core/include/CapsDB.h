// The capabilities database client: one database object of the module bound
// through CapsDBDll, opened on first use, with its name lists and model name
// cached, and the inch and millimetre custom paper sizes kept in step.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "CapsDBDll.h"
#include "CapsDBIF.h"
#include "windows.h"

class CriticalSection;
class PrinterHandle;

class CapsDB : public CapsDBIF {
 public:
  // dll: a shared binding, or null for one of the client's own.
  CapsDB(HMODULE module, CriticalSection* lock, PrinterHandle* printer, CapsDBDll* dll, int32_t flag,
         void* pluginFolder);
  ~CapsDB() override;

  CdbNameRecord* getExtendDLLFileNameList() override;
  CdbNameRecord* getFeatureNameList() override;
  CdbNameRecord* getOptionNameList() override;
  CdbNameRecord* getAttributeNameList() override;
  char16_t* getItemCurrentValue(const char16_t* name) override;
  CdbItemRecord* getItem(const char16_t* name) override;
  CdbItemStaticInfoRecord* getItemStaticInfo(const char16_t* name) override;
  CdbDataItemRecord* getDataItemList(const char16_t* name) override;
  bool releaseStream(char16_t* text) override;
  bool releaseList(void* list) override;
  bool releaseItem(void* list) override { return releaseList(list); }
  bool releaseInfo(void* list) override { return releaseList(list); }
  bool setItemCurrentValue(const char16_t* name, const char16_t* value, uint32_t flag) override;
  bool setMultiItemCurrentValue(const char16_t* text) override;
  bool resetItemCurrentValue(const char16_t* name) override;
  bool resetMultiItemCurrentValue(const char16_t* text) override;
  uint32_t doUpdateNow() override;
  const char16_t* getModelName() override;

  bool open();

  // What the database's callbacks receive.
  struct CallbackContext {
    CriticalSection* lock;
    PrinterHandle* printer;
  };

 private:
  int32_t setCustomPaperSize(const std::u16string& name, const char16_t* value, uint32_t flag);
  int32_t clampToItemRange(const std::u16string& item, int32_t number);
  CdbNameRecord* cachedList(CdbNameRecord*& cache, CapsDBDll::NameListFn fn);
  void releaseAll();

  HMODULE module_;
  CriticalSection* lock_;
  PrinterHandle* printer_;
  CapsDBDll* dll_;
  void* pluginFolder_;
  int32_t flag_;
  bool ownsDll_;
  std::unique_ptr<CapsDBDll> ownDll_;
  CallbackContext context_;
  void* handle_ = nullptr;
  CdbNameRecord* features_ = nullptr;
  CdbNameRecord* options_ = nullptr;
  CdbNameRecord* attributes_ = nullptr;
  char16_t* modelName_ = nullptr;
};

// Null without module, lock or printer.
std::unique_ptr<CapsDB> CreateCapsDB(HMODULE module, CriticalSection* lock, PrinterHandle* printer, CapsDBDll* dll,
                                     int32_t flag, void* pluginFolder);

// A zero-filled copy with its terminator; null for no text or an empty one.
char16_t* DuplicateWideString(const char16_t* text);
