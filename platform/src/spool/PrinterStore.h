// Printer and port records of the stand-in spooler, one file each under
// rootSubfolder("printers"). Every change runs under the record's lock file and
// re-reads the record first, so concurrent writers of one printer (threads or
// processes) never lose each other's changes.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "KeyTree.h"
#include "tesnav/Spooler.h"

namespace tesnav::store {

struct PrinterRecord {
  spool::PrinterConfig config;
  Bytes devmode;  // the stored default devmode, empty when none
  uint32_t status = 0;
  Key data;  // printer data; the root has no name
};

// Win32 error codes: ERROR_SUCCESS, ERROR_INVALID_PRINTER_NAME (no such
// printer), ERROR_BADKEY (record unreadable; it is left untouched),
// ERROR_CANTWRITE (store not writable or lock not taken).
uint32_t loadPrinter(const std::u16string& name, PrinterRecord& out);
// The same record shared, never changed (empty unless rc is ERROR_SUCCESS).
std::shared_ptr<const PrinterRecord> viewPrinter(const std::u16string& name, uint32_t& rc);
// Runs change on the current record under its lock; the record is stored
// (on the disk before it replaces the old one) when change answers
// ERROR_SUCCESS. Answers change's code or a store error.
uint32_t modifyPrinter(const std::u16string& name, const std::function<uint32_t(PrinterRecord&)>& change);

uint32_t loadPort(const std::u16string& name, spool::PortConfig& out);

}  // namespace tesnav::store
