/*
 * Puts into words the damage to a printer's record or its saved device options. Both checks return
 * an empty string when there is nothing to tell, so a caller can test the text itself.
 */
#include "DamagedPrinter.h"

#include "PrinterInterface.h"

#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"

namespace tesnav::host {

std::string DamagedRecordText(const std::u16string& name) {
  return "the record of \"" + utf8FromUtf16(name) +
         "\" is damaged (tesnav-spool remove removes it, tesnav-spool add makes the printer again)";
}

std::string DamagedPrinterText(const std::u16string& name) {
  return tesnav::spool::printerDamaged(name) ? DamagedRecordText(name) : std::string();
}

std::string DamagedDeviceOptionsText(const PrinterInterface& driver, HANDLE printer, const std::u16string& name) {
  constexpr DWORD kDamaged = 2;
  // State 2 alone counts as damage; any other state gives an empty text.
  if (driver.deviceSettingsState(printer) != kDamaged) return std::string();
  const std::string printerName = utf8FromUtf16(name);
  return "the device options saved in the properties of \"" + printerName +
         "\" are damaged: the model's defaults are used for them (tesnav-sheet \"" + printerName +
         "\" --device --set ... saves them again)";
}

}  // namespace tesnav::host
