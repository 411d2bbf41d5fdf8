// Small services of the tesnavcd module: its own module handle and folder,
// the log settings beside it, heap texts that leave the module, text
// splitting and conversions, companion module names, and the adapter over
// the host's printer-information callbacks.
#pragma once

#include <string>

#include "CapsDbBase.h"
#include "CdbRecords.h"
#include "windows.h"

namespace capsdb {

// The module handle kept from the entry point (null before process attach).
HMODULE moduleHandle();
void setModuleHandle(HMODULE module);
// Full path of this module in Windows form; "" when unknown.
Text modulePath();
// Drive and directory of this module with the trailing backslash; "" when unknown.
Text moduleDirectory();

// Section "kolt" of "kolt_core_log.ini" beside the module. The outputs keep
// the caller's values for keys that are absent; a value that is not a whole
// decimal integer ends the reading ("log setting file cannot read." goes to
// the debugger output). Never throws.
void readLogSettings(HMODULE module, int32_t& target, int32_t& level, int32_t& output, Text& fileName);
// The same over the path of a settings file.
void readLogSettingsFile(const Text& path, int32_t& target, int32_t& level, int32_t& output, Text& fileName);

// Thread ANSI code page and given code page conversions; "" on failure.
std::string wideToThreadAnsi(const Text& text);
Text threadAnsiToWide(const std::string& text);
Text codePageToWide(const std::string& text, uint32_t codePage);

// A NUL-terminated copy from this module's heap (freed by CDB_ReleaseStream
// or CDB_ReleaseList); null when no memory can be had.
char16_t* copyToHeapText(const Text& text);
void freeHeapText(char16_t* text);

// Pieces between separators: "a;;b" -> a, "", b; "a;" -> a; "" -> none.
TextList splitText(const Text& text, const Text& separator);

// Sibling module path of this module (device::companionModulePath over its
// own path); "" when the module, the code or the extension is missing.
Text companionModulePath(const Text& code, const Text& extension);

// The host's printer-information callbacks as texts (empty when a callback
// is missing or answers null); every host text is released at once.
class PrinterInfoAdapter {
 public:
  PrinterInfoAdapter() : record_{} {}
  explicit PrinterInfoAdapter(const CDB_PrinterInfoAccess_S* record) : record_{} {
    if (record) record_ = *record;
  }
  Text driverName() const { return fetch(record_.getDriverName); }
  Text printerName() const { return fetch(record_.getPrinterName); }
  Text portInfo() const { return fetch(record_.getPortInfo); }

 private:
  Text fetch(CDB_GetInfoTextProc getter) const;
  CDB_PrinterInfoAccess_S record_;
};

}  // namespace capsdb
