#pragma once
// Install-time data of the printer interface, applied at every printer
// initialisation: the install-data file (<module>.ixj, printer data every
// printer of the driver gets, then the values of its own driver name) and
// the driver-registration file (<module>.tdj, model names written into
// tesdb.ini in the system folder). Both are read only from the folder the
// installation put the module in.
#include <stdexcept>
#include <string>

#include <json/json.h>

class CriticalSection;
class Encrypt;
class PrinterHandle;

// An error that ends the printer initialisation.
class InitialisationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<folder><base name><extension>" when the folder is non-empty and the base
// name is a plain file name; "" otherwise.
std::u16string InstallFilePath(const std::u16string& moduleFolder, const std::u16string& baseName,
                               const std::u16string& extension);
// Reads and parses an install-time JSON file; false when it cannot be read
// or does not parse.
bool ReadInstallJson(const std::u16string& path, Json::Value& root);

class InstallData {
 public:
  InstallData(PrinterHandle* printer, CriticalSection* lock, Encrypt* encrypt);

  // Applies "common" then the section of the printer's driver name; the
  // result is that of "common".
  bool apply(const Json::Value& root);
  // The result of the last value written; false when none was.
  bool applySection(const Json::Value& root, const std::string& section);
  bool writeValue(const std::u16string& scope, const std::u16string& name, const std::u16string& type,
                  const std::u16string& text, const std::u16string& flag);

 private:
  PrinterHandle* m_printer;
  CriticalSection* m_lock;
  Encrypt* m_encrypt;
};

class DriverRegistration {
 public:
  DriverRegistration(const std::u16string& moduleFolder, const std::u16string& moduleBaseName);
  virtual ~DriverRegistration();
  // Writes every model of the registration file into tesdb.ini; the result
  // of the last model written. A missing or broken file throws
  // InitialisationError("Bad Allocation : JsonHelper.").
  bool run();
  // <Windows folder>\system32\tesdb.ini, "" without a Windows folder.
  static std::u16string registrationIniPath();

 private:
  std::u16string m_folder;
  std::u16string m_baseName;
};
