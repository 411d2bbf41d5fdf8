#include "DamagedPrinter.h"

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

}  // namespace tesnav::host
