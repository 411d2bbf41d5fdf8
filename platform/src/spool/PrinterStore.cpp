/*
 * Keeps each printer and port as one record file under the store's root and converts it to and
 * from its in-memory form. A record is a magic number and a version, then fields made of an id, a
 * byte count and the bytes, so a reader can step over an id it does not know. Reads of a printer
 * by name go through viewPrinter, which shares decoded records, while listings decode the files
 * directly. Changes first take the lock file of the printer or port and then write the record
 * whole. The spool functions at the end wrap this and mostly turn error codes into true or false.
 */
#include "PrinterStore.h"
#include "SpoolerStart.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DriverInstall.h"
#include "FileSnapshot.h"
#include "JobStore.h"
#include "StoreFile.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "win/error.h"
#include "win/registry.h"

#ifndef TESNAV_DEFAULT_ROOT
// Here it only serves defaultDriverFolder, which places the driver folder beside this root.
#define TESNAV_DEFAULT_ROOT "/tmp/tesnav-root"
#endif

namespace tesnav::store {
namespace {

// Written by putU32 with the lowest byte first, so the file begins with the letters in the order
// shown.
constexpr uint32_t kPrinterMagic = 0x52504E54;  // "TNPR"
constexpr uint32_t kPortMagic = 0x54504E54;     // "TNPT"
constexpr uint32_t kVersion = 1;

// These numbers are stored in the files, so an existing one must not change or be reused.
// Inserting a name in the middle would shift those after it; a new field goes after the last of
// its group, as kDriverFile (13) follows kStatus (12). Printers and ports share kName.
enum Field : uint32_t {
  kName = 1,
  kDriverName,
  kDriverFolder,
  kPortName,
  kServerName,
  kShareName,
  kComment,
  kLocation,
  kAttributes,
  kDeniedAccess,
  kDevmode,
  kStatus,
  kDriverFile,
  kConfigFile,
  kDataFile,
  kData = 20,
  kHostAddress = 30,
  kCommunity,
  kProtocol,
  kPortNumber,
  kSnmpEnabled,
  kSnmpDevIndex,
  kQueue,
  kStandardTcpIp,
};

std::string printersFolder() { return rootSubfolder("printers"); }
// Ports have a folder of their own, so a port and a printer of the same name do not share a lock
// file.
std::string portsFolder() { return rootSubfolder("printers/ports"); }
std::string printerPath(const std::u16string& name) { return printersFolder() + "/" + fileNameFor(name) + ".printer"; }
// The same for reading only: the folder is not made when it is missing.
std::string printerFile(const std::u16string& name) {
  return rootFolder() + "/printers/" + fileNameFor(name) + ".printer";
}
// The lock is a separate file with its own suffix, so a listing of ".printer" files does not pick
// it up.
std::string printerLock(const std::u16string& name) { return printersFolder() + "/" + fileNameFor(name) + ".lock"; }
std::string portPath(const std::u16string& name) { return portsFolder() + "/" + fileNameFor(name) + ".port"; }
std::string portLock(const std::u16string& name) { return portsFolder() + "/" + fileNameFor(name) + ".lock"; }

// No count is written here, since the field around it carries the byte count: "AB" becomes 41 00
// 42 00.
Bytes textBytes(const std::u16string& text) {
  Bytes b;
  for (char16_t c : text) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}
std::u16string bytesText(const Bytes& b) {
  std::u16string t;
  // An odd last byte is dropped: 5 bytes give 2 units.
  for (size_t i = 0; i + 1 < b.size(); i += 2) t.push_back(char16_t(b[i] | (b[i + 1] << 8)));
  return t;
}
Bytes numberBytes(uint32_t v) {
  Bytes b;
  putU32(b, v);
  return b;
}
uint32_t bytesNumber(const Bytes& b) {
  size_t off = 0;
  uint32_t v = 0;
  // With fewer than 4 bytes getU32 fails and leaves v at 0, so a short field reads as zero; bytes
  // after the fourth are ignored.
  getU32(b, off, v);
  return v;
}
void field(Bytes& out, uint32_t id, const Bytes& bytes) {
  putU32(out, id);
  putBytes(out, bytes);
}

Bytes encodePrinter(const PrinterRecord& r) {
  Bytes out;
  putU32(out, kPrinterMagic);
  putU32(out, kVersion);
  const auto& c = r.config;
  // The name must stay the first field, because nameOfDamaged looks for it only there.
  field(out, kName, textBytes(c.name));
  field(out, kDriverName, textBytes(c.driverName));
  // The folder is a narrow string and is stored byte for byte, not as UTF-16.
  field(out, kDriverFolder, Bytes(c.driverFolder.begin(), c.driverFolder.end()));
  field(out, kDriverFile, textBytes(c.driverFile));
  field(out, kConfigFile, textBytes(c.configFile));
  field(out, kDataFile, textBytes(c.dataFile));
  field(out, kPortName, textBytes(c.portName));
  field(out, kServerName, textBytes(c.serverName));
  field(out, kShareName, textBytes(c.shareName));
  field(out, kComment, textBytes(c.comment));
  field(out, kLocation, textBytes(c.location));
  field(out, kAttributes, numberBytes(c.attributes));
  field(out, kDeniedAccess, numberBytes(c.deniedAccess));
  field(out, kDevmode, r.devmode);
  field(out, kStatus, numberBytes(r.status));
  // The tree is written to its own buffer first, because the field needs its byte count ahead of
  // it.
  Bytes data;
  writeKey(data, r.data);
  field(out, kData, data);
  return out;
}

// Reads fields in whatever order they come; when an id is repeated, the later one wins. A wrong
// magic number or version, a field cut short, a malformed data tree or a record without a name
// gives false, and r may then be partly filled.
bool decodePrinter(const Bytes& in, PrinterRecord& r) {
  size_t off = 0;
  uint32_t magic = 0, version = 0;
  if (!getU32(in, off, magic) || magic != kPrinterMagic || !getU32(in, off, version) || version != kVersion)
    return false;
  // Starting from a fresh record gives absent fields their defaults instead of what r held before.
  r = PrinterRecord();
  bool haveName = false;
  while (off < in.size()) {
    uint32_t id = 0;
    Bytes b;
    if (!getU32(in, off, id) || !getBytes(in, off, b)) return false;
    auto& c = r.config;
    switch (id) {
      case kName:
        c.name = bytesText(b);
        haveName = true;
        break;
      case kDriverName:
        c.driverName = bytesText(b);
        break;
      case kDriverFolder:
        c.driverFolder.assign(b.begin(), b.end());
        break;
      case kDriverFile:
        c.driverFile = bytesText(b);
        break;
      case kConfigFile:
        c.configFile = bytesText(b);
        break;
      case kDataFile:
        c.dataFile = bytesText(b);
        break;
      case kPortName:
        c.portName = bytesText(b);
        break;
      case kServerName:
        c.serverName = bytesText(b);
        break;
      case kShareName:
        c.shareName = bytesText(b);
        break;
      case kComment:
        c.comment = bytesText(b);
        break;
      case kLocation:
        c.location = bytesText(b);
        break;
      case kAttributes:
        c.attributes = bytesNumber(b);
        break;
      case kDeniedAccess:
        c.deniedAccess = bytesNumber(b);
        break;
      case kDevmode:
        r.devmode = std::move(b);
        break;
      case kStatus:
        r.status = bytesNumber(b);
        break;
      case kData: {
        size_t k = 0;
        // The tree must use up its field exactly; left-over bytes mean a damaged record.
        if (!readKey(b, k, r.data) || k != b.size()) return false;
        break;
      }
      default:
        break;  // a field of a later version
    }
  }
  // A record kept before printers had their driver's files recorded.
  if (haveName && r.config.driverFile.empty()) completeInstallRecord(r.config);
  // A record without a name field is refused even when all its fields are whole.
  return haveName;
}

// The name a record that does not decode still tells: its name field, the
// first of a record, when that is whole; else the name its file is named by
// (in lower case).
std::u16string nameOfDamaged(const std::string& path, const Bytes& in) {
  size_t off = 0;
  uint32_t magic = 0, version = 0, id = 0;
  Bytes b;
  // The version is read past but not compared, so a record of a different version can still tell
  // its name.
  if (getU32(in, off, magic) && magic == kPrinterMagic && getU32(in, off, version) && getU32(in, off, id) &&
      id == kName && getBytes(in, off, b) && !b.empty())
    return bytesText(b);
  std::string file = path.substr(path.find_last_of('/') + 1);
  // The paths come from a listing of ".printer" files, so the suffix is there to cut off; a
  // shorter file name would make the size wrap.
  file.resize(file.size() - std::string(".printer").size());
  std::string name;
  for (size_t i = 0; i < file.size(); ++i) {
    // A percent sign with two hex digits stands for one byte: "a%20b" becomes "a b". Without two
    // hex digits after it the sign is kept as it is.
    if (file[i] == '%' && i + 2 < file.size() && std::isxdigit(static_cast<unsigned char>(file[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(file[i + 2]))) {
      name.push_back(static_cast<char>(std::strtol(file.substr(i + 1, 2).c_str(), nullptr, 16)));
      i += 2;
    } else {
      name.push_back(file[i]);
    }
  }
  // The conversion waits until all bytes are collected, since one character may be spread over
  // several escapes.
  return utf16FromUtf8(name);
}

// Uses the same layout as a printer record; the different magic number keeps either decoder from
// accepting the other's file.
Bytes encodePort(const spool::PortConfig& p) {
  Bytes out;
  putU32(out, kPortMagic);
  putU32(out, kVersion);
  field(out, kName, textBytes(p.name));
  field(out, kHostAddress, textBytes(p.hostAddress));
  field(out, kCommunity, textBytes(p.community));
  field(out, kProtocol, numberBytes(p.protocol));
  field(out, kPortNumber, numberBytes(p.portNumber));
  field(out, kSnmpEnabled, numberBytes(p.snmpEnabled));
  field(out, kSnmpDevIndex, numberBytes(p.snmpDevIndex));
  field(out, kQueue, textBytes(p.queue));
  field(out, kStandardTcpIp, numberBytes(p.standardTcpIp ? 1 : 0));
  return out;
}

// Unlike decodePrinter this does not insist on a name field. After a false result p may be partly
// filled.
bool decodePort(const Bytes& in, spool::PortConfig& p) {
  size_t off = 0;
  uint32_t magic = 0, version = 0;
  if (!getU32(in, off, magic) || magic != kPortMagic || !getU32(in, off, version) || version != kVersion) return false;
  p = spool::PortConfig();
  while (off < in.size()) {
    uint32_t id = 0;
    Bytes b;
    if (!getU32(in, off, id) || !getBytes(in, off, b)) return false;
    switch (id) {
      case kName:
        p.name = bytesText(b);
        break;
      case kHostAddress:
        p.hostAddress = bytesText(b);
        break;
      case kCommunity:
        p.community = bytesText(b);
        break;
      case kProtocol:
        p.protocol = bytesNumber(b);
        break;
      case kPortNumber:
        p.portNumber = bytesNumber(b);
        break;
      case kSnmpEnabled:
        p.snmpEnabled = bytesNumber(b);
        break;
      case kSnmpDevIndex:
        p.snmpDevIndex = bytesNumber(b);
        break;
      case kQueue:
        p.queue = bytesText(b);
        break;
      case kStandardTcpIp:
        p.standardTcpIp = bytesNumber(b) != 0;
        break;
      default:
        break;
    }
  }
  return true;
}

std::string hexBytes(const Bytes& b) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) s.push_back(' ');
    // High half first, then low: 0x2F gives "2F".
    s.push_back(hex[b[i] >> 4]);
    s.push_back(hex[b[i] & 15]);
  }
  return s;
}

std::string quoted(const std::u16string& text) {
  std::string s = "\"";
  // Escaping byte by byte is right in UTF-8, where the bytes of a quote or backslash do not occur
  // inside a longer character.
  for (char c : utf8FromUtf16(text)) {
    if (c == '"' || c == '\\') s.push_back('\\');
    s.push_back(c);
  }
  return s + "\"";
}

// Writes a key's heading and values, then its subkeys depth first. An empty path marks the root,
// which gets no heading and whose own values are not written: a root holding A, which holds B,
// gives [A] and then [A\B].
void dumpKey(const Key& key, const std::u16string& path, std::string& out) {
  if (!path.empty()) {
    out += "[" + utf8FromUtf16(path) + "]\n";
    for (const auto& v : key.values) {
      out += utf8FromUtf16(v.name.empty() ? u"(default)" : v.name) + " ";
      const Bytes& d = v.data;
      std::u16string units = bytesText(d);
      switch (v.type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
          // Text is shown up to its first null, but the size printed is that of all stored bytes.
          // Without a null, find gives npos and the whole text is shown.
          std::u16string t = units.substr(0, units.find(u'\0'));
          out += "REG_SZ " + quoted(t) + " (" + std::to_string(d.size()) + " bytes)";
          break;
        }
        case REG_MULTI_SZ: {
          out += "REG_MULTI_SZ";
          size_t pos = 0;
          while (pos < units.size()) {
            size_t end = units.find(u'\0', pos);
            if (end == std::u16string::npos) end = units.size();
            // An empty string ends the list: in "a\0b\0\0" the strings start at 0 and 2, and at 4
            // the end equals the start.
            if (end == pos) break;
            out += " " + quoted(units.substr(pos, end - pos));
            // When the last string has no null, this moves past the end and the loop stops.
            pos = end + 1;
          }
          out += " (" + std::to_string(d.size()) + " bytes)";
          break;
        }
        case REG_DWORD:
          // A number that is not 4 bytes long falls through to the hex form, so its real bytes are
          // seen.
          if (d.size() == 4) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "REG_DWORD %u (0x%08X)", bytesNumber(d), bytesNumber(d));
            out += buf;
            break;
          }
          [[fallthrough]];
        default:
          out += (v.type == REG_BINARY ? std::string("REG_BINARY") : "type " + std::to_string(v.type)) + " " +
                 std::to_string(d.size()) + " bytes: " + hexBytes(d);
      }
      out += "\n";
    }
  }
  for (const auto& k : key.keys) dumpKey(*k, path.empty() ? k->name : path + u"\\" + k->name, out);
}

}  // namespace

// Returns the decoded record shared with the cache, or null with the reason in rc. The record must
// not be changed; it stays alive for as long as the caller holds the pointer, even after the cache
// has dropped its entry.
std::shared_ptr<const PrinterRecord> viewPrinter(const std::u16string& name, uint32_t& rc) {
  rc = ERROR_INVALID_PRINTER_NAME;
  if (name.empty()) return nullptr;
  // Every printer data call reads the record: the decoded one is kept.
  static auto* records = new FileSnapshots<PrinterRecord>;  // outlives every caller
  SnapshotRead result;
  std::shared_ptr<const PrinterRecord> record = records->view(printerFile(name), decodePrinter, result);
  switch (result) {
    case SnapshotRead::Missing:
      rc = ERROR_INVALID_PRINTER_NAME;
      break;
    case SnapshotRead::Malformed:
      // The file is there but does not decode; printerDamaged relies on this code being distinct
      // from that of a missing printer.
      rc = ERROR_BADKEY;
      break;
    case SnapshotRead::Read:
      rc = ERROR_SUCCESS;
      break;
  }
  return record;
}

// Gives the caller a copy of its own to change; out is left untouched on failure.
uint32_t loadPrinter(const std::u16string& name, PrinterRecord& out) {
  uint32_t rc;
  std::shared_ptr<const PrinterRecord> record = viewPrinter(name, rc);
  if (record) out = *record;
  return rc;
}

// Reads, changes and writes back one record under its lock. A code other than ERROR_SUCCESS from
// change abandons the whole change, and the file stays as it was.
uint32_t modifyPrinter(const std::u16string& name, const std::function<uint32_t(PrinterRecord&)>& change) {
  if (name.empty()) return ERROR_INVALID_PRINTER_NAME;
  FileLock lock(printerLock(name));
  if (!lock.locked()) return ERROR_CANTWRITE;
  PrinterRecord record;
  // The record is loaded only once the lock is held; loaded earlier, it could miss a change made
  // by another holder, and the write below would undo that change.
  uint32_t rc = loadPrinter(name, record);
  if (rc != ERROR_SUCCESS) return rc;
  rc = change(record);
  if (rc != ERROR_SUCCESS) return rc;
  return writeAtomically(printerPath(name), encodePrinter(record), Keep::Flushed) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Ports are read from disk at each call, with no cache. Only ERROR_SUCCESS makes out usable, since
// a damaged record may have filled part of it.
uint32_t loadPort(const std::u16string& name, spool::PortConfig& out) {
  if (name.empty()) return ERROR_UNKNOWN_PORT;
  Bytes bytes;
  if (!readWholeFile(portPath(name), bytes)) return ERROR_UNKNOWN_PORT;
  return decodePort(bytes, out) ? ERROR_SUCCESS : ERROR_BADKEY;
}

}  // namespace tesnav::store

namespace tesnav::spool {
using namespace tesnav::store;

std::string defaultDriverFolder() {
  const char* env = std::getenv("TESNAV_DRIVER_DIR");
  // A variable that is set but empty counts as unset.
  if (env && *env) return env;
  std::string root = TESNAV_DEFAULT_ROOT;
  auto slash = root.find_last_of('/');
  // Replaces the last part of the root: "/tmp/tesnav-root" gives "/tmp/driver". A root without a
  // slash gives "./driver".
  return (slash == std::string::npos ? std::string(".") : root.substr(0, slash)) + "/driver";
}

std::string spoolFolder() { return rootSubfolder("spool"); }

// Fails for an empty name, a lock that cannot be had, a printer that already exists or a failed
// write.
bool addPrinter(const PrinterConfig& config) {
  recoverAtStart();
  if (config.name.empty()) return false;
  FileLock lock(printerLock(config.name));
  if (!lock.locked()) return false;
  // Tested under the lock, so that of two callers adding the same name only one finds it free.
  if (::access(printerPath(config.name).c_str(), F_OK) == 0) return false;
  PrinterRecord record;
  record.config = config;
  // The folder in force now is stored with the printer, so a later change of TESNAV_DRIVER_DIR
  // does not move it to another driver. It is set before the install record is completed from that
  // folder.
  if (record.config.driverFolder.empty()) record.config.driverFolder = defaultDriverFolder();
  completeInstallRecord(record.config);
  return writeAtomically(printerPath(config.name), encodePrinter(record));
}

bool removePrinter(const std::u16string& name) {
  if (name.empty()) return false;
  FileLock lock(printerLock(name));
  if (!lock.locked()) return false;
  // The record goes first: if it cannot be deleted, for instance because there is no such printer,
  // the jobs and the lock file are left alone.
  if (::unlink(printerPath(name).c_str()) != 0) return false;
  removeJobsOf(name);
  // The lock file goes last, so the lock covers the removal of the jobs too.
  lock.removeFile();
  return true;
}

bool getPrinter(const std::u16string& name, PrinterConfig& out) {
  recoverAtStart();
  PrinterRecord r;
  if (loadPrinter(name, r) != ERROR_SUCCESS) return false;
  out = r.config;
  return true;
}

bool updatePrinter(const PrinterConfig& config) {
  return modifyPrinter(config.name, [&](PrinterRecord& r) {
           // The stored name is kept, since config.name may differ from it in case and only serves
           // to find the record.
           std::u16string keep = r.config.name;
           // This replaces the whole configuration, so a field the caller leaves empty is cleared.
           // The devmode, status and printer data lie outside config and stay.
           r.config = config;
           r.config.name = keep;
           if (r.config.driverFolder.empty()) r.config.driverFolder = defaultDriverFolder();
           completeInstallRecord(r.config);
           return uint32_t(ERROR_SUCCESS);
         }) == ERROR_SUCCESS;
}

namespace {

// Every printer record, whole or not: the printers and the names of the
// records that do not decode, each sorted by name.
void eachRecord(std::vector<PrinterConfig>* whole, std::vector<std::u16string>* damaged) {
  recoverAtStart();
  for (const auto& path : filesWithSuffix(printersFolder(), ".printer")) {
    Bytes bytes;
    PrinterRecord r;
    if (!readWholeFile(path, bytes)) continue;  // gone since the folder was read
    if (decodePrinter(bytes, r)) {
      if (whole) whole->push_back(r.config);
    } else if (damaged) {
      // The bytes are passed along so that the name can come from the record itself, with its
      // case, before the file name is tried.
      damaged->push_back(nameOfDamaged(path, bytes));
    }
  }
  // The order ignores ASCII case: "alpha" comes before "Beta", which a plain comparison would put
  // first.
  const auto byName = [](const std::u16string& a, const std::u16string& b) { return compareNoCase(a, b) < 0; };
  if (whole)
    std::sort(whole->begin(), whole->end(),
              [&](const PrinterConfig& a, const PrinterConfig& b) { return byName(a.name, b.name); });
  if (damaged) std::sort(damaged->begin(), damaged->end(), byName);
}

}  // namespace

// Records that do not decode are left out here without notice; damagedPrinters names them.
std::vector<PrinterConfig> listPrinters() {
  std::vector<PrinterConfig> out;
  eachRecord(&out, nullptr);
  return out;
}

std::vector<std::u16string> damagedPrinters() {
  std::vector<std::u16string> out;
  eachRecord(nullptr, &out);
  return out;
}

// A missing printer is not damaged: it gives a different code and so false.
bool printerDamaged(const std::u16string& name) {
  PrinterRecord r;
  return loadPrinter(name, r) == ERROR_BADKEY;
}

// Creates the port or replaces it whole; unlike addPrinter it does not mind an existing one.
bool setPort(const PortConfig& config) {
  if (config.name.empty()) return false;
  FileLock lock(portLock(config.name));
  return lock.locked() && writeAtomically(portPath(config.name), encodePort(config));
}

bool getPort(const std::u16string& name, PortConfig& out) { return loadPort(name, out) == ERROR_SUCCESS; }

bool removePort(const std::u16string& name) {
  if (name.empty()) return false;
  FileLock lock(portLock(name));
  // False also when there was no such port, because unlink then fails.
  return lock.locked() && ::unlink(portPath(name).c_str()) == 0;
}

std::vector<PortConfig> listPorts() {
  std::vector<PortConfig> out;
  for (const auto& path : filesWithSuffix(portsFolder(), ".port")) {
    Bytes bytes;
    PortConfig p;
    // A port file that is gone or does not decode is skipped, and the others are still listed.
    if (readWholeFile(path, bytes) && decodePort(bytes, p)) out.push_back(p);
  }
  return out;
}

// True means that the printer was read; out is empty when no devmode has been stored for it.
bool savedDevmode(const std::u16string& name, std::vector<uint8_t>& out) {
  PrinterRecord r;
  if (loadPrinter(name, r) != ERROR_SUCCESS) return false;
  out = r.devmode;
  return true;
}

bool dumpPrinterData(const std::u16string& name, std::string& out) {
  PrinterRecord r;
  if (loadPrinter(name, r) != ERROR_SUCCESS) return false;
  // Cleared only after a successful load, so a failed call leaves out as it was; dumpKey itself
  // only appends.
  out.clear();
  dumpKey(r.data, u"", out);
  return true;
}

}  // namespace tesnav::spool
