// The wording database of the sample printer (the driver folder's archive),
// for tests that read the system's own texts.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CriticalSection.h"
#include "FakeCapsDB.h"
#include "MetaData.h"
#include "PrinterHandle.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "winspool.h"

// Adds a printer to the test spooler, stores its model name, and builds the metadata from the
// driver's resource library and a fake capabilities database. Tests read the texts through lang(),
// whose result belongs to this object and is null when no metadata could be made.
class SampleWordings {
 public:
  SampleWordings() {
    tesnav::spool::PrinterConfig config;
    config.name = u"Wordings";
    config.driverFolder = TESNAV_DRIVER_DIR;
    tesnav::spool::addPrinter(config);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(u"Wordings", &printer, &admin)) {
      const std::u16string model = u"Teska Sample Printer";
      // The size is in bytes and includes the terminating null: two bytes for each UTF-16 unit,
      // plus one unit.
      SetPrinterDataExW(printer, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ,
                        reinterpret_cast<const BYTE*>(model.c_str()), static_cast<DWORD>((model.size() + 1) * 2));
      ClosePrinter(printer);
    }
    module_ = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavug.dll").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE);
    lock_.attach();
    printer_ = PrinterHandle::create(u"Wordings", 0);
    // Has to be set before CreateMetaData() is called below.
    SetCapsDBCreator([](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool, PluginIF*) -> CapsDBIF* {
      return new FakeCapsDB;
    });
    meta_.reset(CreateMetaData(module_, &lock_, printer_.get(), 2, nullptr));
  }
  ~SampleWordings() {
    // The metadata goes first, while the lock, printer and module it was created with still exist.
    meta_.reset();
    SetCapsDBCreator(nullptr);
    lock_.detach();
    if (module_) FreeLibrary(module_);
  }
  LangDB* lang() const { return meta_ ? meta_->getLangDB(0) : nullptr; }

 private:
  HMODULE module_ = nullptr;
  CriticalSection lock_;
  std::unique_ptr<PrinterHandle> printer_;
  std::unique_ptr<MetaDataIF> meta_;
};
