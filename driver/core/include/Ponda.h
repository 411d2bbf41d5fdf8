// Client of the pop-up library: job-code data in and out, the print-time
// pop-up decision and dialog, and read access to stored code data and pop-up
// results. The library is bound when the object is made and freed when it
// is destroyed; no operation throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CriticalSection.h"
#include "DllFile.h"
#include "PondaApi.h"
#include "PrinterHandle.h"
#include "windows.h"

// Job-code data and the pop-up (slot order fixed).
class PondaInterface {
 public:
  virtual ~PondaInterface() = default;
  virtual bool getFactoryData(std::vector<BYTE>& data) = 0;
  virtual bool getCurrentData(std::vector<BYTE>& data) = 0;
  virtual bool setFactoryData(const std::vector<BYTE>& data) = 0;
  virtual bool setCurrentData(const std::vector<BYTE>& data) = 0;
  virtual bool isNeededPopup(MetaDataIF* metaData) = 0;
  virtual void popupDialog(const std::u16string& text) = 0;
};

// Stored code data and pop-up results, as the graphics module reads them
// (slot order fixed).
class PrivateInfomationGRInterface {
 public:
  virtual ~PrivateInfomationGRInterface() = default;
  virtual bool getCodeData(const std::u16string& item, std::vector<BYTE>& data) = 0;
  virtual bool getCodeValue(const std::u16string& item, const std::u16string& key, std::u16string& value) = 0;
  virtual bool getPopupResult(const std::u16string& item, uintptr_t first, uintptr_t second) = 0;
};

class Ponda final : public PondaInterface, public PrivateInfomationGRInterface {
 public:
  ~Ponda() override;
  Ponda(const Ponda&) = delete;
  Ponda& operator=(const Ponda&) = delete;

  bool getFactoryData(std::vector<BYTE>& data) override;
  bool getCurrentData(std::vector<BYTE>& data) override;
  bool setFactoryData(const std::vector<BYTE>& data) override;
  bool setCurrentData(const std::vector<BYTE>& data) override;
  bool isNeededPopup(MetaDataIF* metaData) override;
  void popupDialog(const std::u16string& text) override;

  // Code data of an item, asked once per item and kept by this object.
  bool getCodeData(const std::u16string& item, std::vector<BYTE>& data) override;
  // One value of the item's code data, read as a packed settings stream.
  bool getCodeValue(const std::u16string& item, const std::u16string& key, std::u16string& value) override;
  bool getPopupResult(const std::u16string& item, uintptr_t first, uintptr_t second) override;

  // Whether the library gave a pop-up object (every operation fails without).
  bool hasPopupObject() const { return bound_.pon != nullptr; }

 private:
  friend std::unique_ptr<Ponda> CreatePonda(HMODULE, CriticalSection*, PrinterHandle*, const std::u16string&,
                                            const std::u16string&);
  Ponda(HMODULE module, CriticalSection* lock, PrinterHandle* printer, std::u16string driverName,
        std::u16string printerName)
      : module_(module),
        lock_(lock),
        printer_(printer),
        driverName_(std::move(driverName)),
        printerName_(std::move(printerName)) {}

  bool load();
  bool bindExports();
  void unload();
  bool getData(uint32_t kind, std::vector<BYTE>& data);
  bool setData(uint32_t kind, const std::vector<BYTE>& data);
  bool loadCodeData(const std::u16string& item);

  HMODULE module_;
  CriticalSection* lock_;
  PrinterHandle* printer_;
  std::u16string driverName_;
  std::u16string printerName_;
  // The pop-up object and the calls bound from the library.
  struct Bound {
    void* pon = nullptr;
    PON_CreateTesPonFn createTesPon = nullptr;
    PON_ReleaseTesPonFn releaseTesPon = nullptr;
    PON_GetDataFn getData = nullptr;
    PON_SetDataFn setData = nullptr;
    PON_IsNeededPopupFn isNeededPopup = nullptr;
    PON_PopupDialogFn popupDialog = nullptr;
    PON_GetCodeDataFn getCodeData = nullptr;
    PON_GetPopupResultFn getPopupResult = nullptr;
  };
  std::unique_ptr<DllFile> library_;
  Bound bound_;
  std::u16string codeItem_;
  std::vector<BYTE> codeData_;
};

// Null for a null module or printer, an empty name, or when the library
// cannot be loaded or lacks an export. A library that gives no pop-up object
// still yields an object whose operations all fail.
std::unique_ptr<Ponda> CreatePonda(HMODULE module, CriticalSection* lock, PrinterHandle* printer,
                                   const std::u16string& driverName, const std::u16string& printerName);
