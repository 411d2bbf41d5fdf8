// Set-up side of the stand-in spooler: what an administrator does with the
// print system's own tools (add and remove printers, ports and drivers), for
// host programs and tests. Printers live under rootSubfolder("printers"), one
// record file per printer; the Windows calls of win/spool.h read and change them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#define TESNAV_SPOOL_API __attribute__((visibility("default")))

namespace tesnav::spool {

struct PrinterConfig {
  std::u16string name;
  // The install record: the printer's driver and the driver's files in its
  // folder. Parts left empty are taken from the installation file of the
  // driver folder (its first *.inf file) when the printer is added.
  std::u16string driverName;
  std::string driverFolder;   // native path; empty = defaultDriverFolder()
  std::u16string driverFile;  // the graphics module
  std::u16string configFile;  // the printer interface module
  std::u16string dataFile;
  std::u16string portName;
  std::u16string serverName;  // "\\srv" for a connection, empty for a local printer
  std::u16string shareName;
  std::u16string comment;
  std::u16string location;
  uint32_t attributes = 0x40;  // PRINTER_ATTRIBUTE_LOCAL
  // OpenPrinterW asking for any of these access bits is refused with
  // ERROR_ACCESS_DENIED (0x4 refuses administrator access, 0x8 every open).
  uint32_t deniedAccess = 0;
};

// A port of the standard TCP/IP port monitor (or, with standardTcpIp false,
// a port of another monitor, which answers no "GetConfigInfo").
struct PortConfig {
  std::u16string name;
  std::u16string hostAddress;
  std::u16string community = u"public";
  uint32_t protocol = 1;  // PROTOCOL_RAWTCP_TYPE
  uint32_t portNumber = 9100;
  uint32_t snmpEnabled = 1;
  uint32_t snmpDevIndex = 1;
  std::u16string queue;
  bool standardTcpIp = true;
};

// The driver folder a printer gets when none is given: $TESNAV_DRIVER_DIR,
// else the build tree's driver/ folder beside the default root.
TESNAV_SPOOL_API std::string defaultDriverFolder();
// Native folder of the spool files.
TESNAV_SPOOL_API std::string spoolFolder();

// False when the name is empty or a printer of that name (any case) exists.
TESNAV_SPOOL_API bool addPrinter(const PrinterConfig& config);
// Removes the printer record with its printer data; false when missing.
TESNAV_SPOOL_API bool removePrinter(const std::u16string& name);
TESNAV_SPOOL_API bool getPrinter(const std::u16string& name, PrinterConfig& out);
// Replaces the configuration of an existing printer (the name stays); printer
// data and the stored devmode are kept.
TESNAV_SPOOL_API bool updatePrinter(const PrinterConfig& config);
// The printers whose records can be read, by name.
TESNAV_SPOOL_API std::vector<PrinterConfig> listPrinters();
// The printers whose records are there but cannot be read (cut short or
// garbled): the name each record still tells, else the name its file is
// named by. Such a printer opens nowhere; removePrinter removes its record
// and addPrinter can then make it again.
TESNAV_SPOOL_API std::vector<std::u16string> damagedPrinters();
// True when the record of `name` is there but cannot be read.
TESNAV_SPOOL_API bool printerDamaged(const std::u16string& name);

TESNAV_SPOOL_API bool setPort(const PortConfig& config);
TESNAV_SPOOL_API bool getPort(const std::u16string& name, PortConfig& out);
TESNAV_SPOOL_API bool removePort(const std::u16string& name);
TESNAV_SPOOL_API std::vector<PortConfig> listPorts();

// The devmode the printer's record keeps, its bytes as they stand (the
// Windows calls hand out only a devmode whose sizes fit them); false when
// the printer's record cannot be read. Empty when none is kept.
TESNAV_SPOOL_API bool savedDevmode(const std::u16string& name, std::vector<uint8_t>& out);
// Printer data of a printer as text: one "[key]" line per key, then one line
// per value: name, type, and the value (text, number or hex bytes).
TESNAV_SPOOL_API bool dumpPrinterData(const std::u16string& name, std::string& out);

// Scripted faults of WritePrinter for tests, for this process only:
// each call writes at most maxBytesPerCall bytes (0 = no limit), and the
// failAfterCalls-th call from now and every later one fail (0 = never).
TESNAV_SPOOL_API void scriptWritePrinter(uint32_t maxBytesPerCall, uint32_t failAfterCalls);
// The byte counts asked of WritePrinter since the last reset; calls are
// recorded once a script or a reset was made in this process.
TESNAV_SPOOL_API std::vector<uint32_t> writePrinterCalls();
TESNAV_SPOOL_API void resetWritePrinterRecord();

// Native path of a job's spool file (whether or not it exists).
TESNAV_SPOOL_API std::string spoolFilePath(uint32_t jobId);

}  // namespace tesnav::spool
