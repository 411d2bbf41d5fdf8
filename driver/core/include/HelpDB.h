// The help database: opens the driver's compiled help at the topic of a help
// key. The help map is the document "help" of the section "metadata/help";
// the help file of the user's language ("<lang>.chm" of the same section) is
// copied out of the driver's storage into the driver's shared folder and
// opened from there with HTML Help.
#pragma once
#include <string>

#include "windows.h"

class CriticalSection;
class LangDB;
class PrinterHandle;

class HelpDB {
 public:
  // Null when any argument is null or the object cannot be made.
  static HelpDB* create(HMODULE module, CriticalSection* moduleLock, PrinterHandle* printer,
                        const char16_t* printerName, const char16_t* driverName, LangDB* lang);

  virtual ~HelpDB();  // 0
  // True when a topic was found and a help file could be provided for it.
  virtual bool showHelp(const char16_t* key, bool usePatterns);  // 1

  HelpDB(const HelpDB&) = delete;
  HelpDB& operator=(const HelpDB&) = delete;

 private:
  HelpDB(HMODULE module, CriticalSection* moduleLock, PrinterHandle* printer, std::u16string printerName,
         std::u16string driverName, LangDB* lang);

  HMODULE module_;
  CriticalSection* moduleLock_;
  PrinterHandle* printer_;
  std::u16string printerName_;
  std::u16string driverName_;
  LangDB* lang_;
};
