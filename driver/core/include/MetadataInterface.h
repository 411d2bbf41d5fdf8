// The graphics module's narrow window onto the driver's databases for one
// PDEV: devmode validation through a temporary Validation, the paper and
// media type databases, the plug-in folder with its job objects made, and the
// current values of the capabilities database's attributes.
//
// It keeps two metadata interfaces: one for validation (mode 1), used for
// everything but the plug-ins, and one for the plug-ins of the job (mode 0).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "DevmodeInfo.h"
#include "DrvDevmode.h"
#include "windows.h"

class CapsDBDll;
class CriticalSection;
class Encrypt;
class JobInfoFormatter;
class MediaTypeDB;
class MetaDataIF;
class MetaDataSources;
class PaperDB;
class PluginIF;
class Printer;
class PrinterDriverInfo;
class TlsAccess;

// It is the devmode information's validator: slot 1 is the same in both.
class MetadataInterface : public DevmodeValidator {
 public:
  MetadataInterface(HMODULE module, CriticalSection* moduleLock, std::shared_ptr<TlsAccess> tls,
                    std::shared_ptr<Printer> printer, std::shared_ptr<PrinterDriverInfo> driverInfo,
                    std::shared_ptr<Encrypt> encrypt);
  ~MetadataInterface() override;                                                   // 0
  bool validateDevmode(const DrvDevmode_S* input, DrvDevmode_S* output) override;  // 1
  virtual PluginIF* getPluginFolder();                                             // 2
  virtual PaperDB* getPaperDB();                                                   // 3
  virtual MediaTypeDB* getMediaTypeDB();                                           // 4
  virtual bool appendAttributeValues(JobInfoFormatter* formatter);                 // 5
  virtual std::u16string getAttributeValue(const std::u16string& name);            // 6

  MetadataInterface(const MetadataInterface&) = delete;
  MetadataInterface& operator=(const MetadataInterface&) = delete;

 private:
  bool makeValidationMetadata();
  void fillAttributeNames();

  HMODULE module_;
  CriticalSection* moduleLock_;
  std::shared_ptr<TlsAccess> tls_;
  std::shared_ptr<Printer> printer_;
  std::shared_ptr<PrinterDriverInfo> driverInfo_;
  std::shared_ptr<Encrypt> encrypt_;
  std::unique_ptr<MetaDataIF> validation_;
  std::unique_ptr<MetaDataSources> validationSources_;
  std::shared_ptr<MetaDataIF> plugins_;
  // The one binding of the capabilities database, made on first need.
  std::shared_ptr<CapsDBDll> dll_;
  std::vector<std::u16string> attributes_;
};
