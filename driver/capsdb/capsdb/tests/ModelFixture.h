// Test helpers: an in-memory printer-data store behind the host callback
// record, model packages written on the fly, and a loader over them.
#pragma once

#include <minizip/zip.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ItemTable.h"
#include "PsdLoader.h"
#include "References.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace capsdb::testing {

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Printer data of one printer, reached through CDB_DataAccess_S.
struct FakePrinterData {
  std::map<std::u16string, Bytes> values;
  // Counts accepted writes only; a refused one returns before the count, so a test can tell
  // whether anything was stored.
  int writes = 0;
  bool refuseWrites = false;

  // A value is copied whole or not at all. With a null or short buffer the call returns 0 but
  // still reports the size through needed, so a caller can ask first and read second. A missing
  // name reports 0, and so does an empty value asked for with a null buffer.
  static int32_t read(void* ctx, const char16_t* name, void* buffer, uint32_t size, uint32_t* needed) {
    auto* self = static_cast<FakePrinterData*>(ctx);
    auto it = self->values.find(name);
    if (it == self->values.end()) {
      if (needed) *needed = 0;
      return 0;
    }
    if (needed) *needed = uint32_t(it->second.size());
    if (!buffer || size < it->second.size()) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(buffer));
    return 1;
  }
  static int32_t write(void* ctx, const char16_t* name, const void* data, uint32_t size) {
    auto* self = static_cast<FakePrinterData*>(ctx);
    if (self->refuseWrites) return 0;
    auto* p = static_cast<const uint8_t*>(data);
    self->values[name] = Bytes(p, p + size);
    ++self->writes;
    return 1;
  }
  // The record carries this object's address as its context, so the store must stay in place and
  // outlive whatever uses the record. A read-only host is shown by a null write callback, unlike
  // refuseWrites, where the callback exists and returns 0.
  CDB_DataAccess_S record(bool writable = true) {
    return {this, &FakePrinterData::read, writable ? &FakePrinterData::write : nullptr};
  }
  // Indexing creates an empty entry when there is none, and hasCache() then answers true; ask
  // hasCache() first.
  Bytes& cache() { return values[u"CDB_SERIALIZEDPSD"]; }
  bool hasCache() const { return values.count(u"CDB_SERIALIZEDPSD") != 0; }
};

// Writes a ZIP with the given entries; answers the module path whose
// package it is (<dir>/tesnavcd.dll -> <dir>/tesnavcd.psz).
inline std::u16string writePackage(const std::vector<std::pair<std::string, std::string>>& entries,
                                   const std::string& tag = "pkg") {
  std::string dir = tesnav::testing::tempFolder(tag);
  std::string path = dir + "/tesnavcd.psz";
  zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  for (auto& e : entries) {
    zip_fileinfo info{};
    zipOpenNewFileInZip(zf, e.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zf, e.second.data(), unsigned(e.second.size()));
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
  // Only the package is written. The module path names a file that is not created; it serves to
  // locate the package beside it.
  return tesnav::windowsPath(dir + "/tesnavcd.dll");
}

inline std::string checkEntryFor(const std::string& doc, const char* version = "1.0") {
  uint32_t sum = 0;
  // The unsigned type keeps bytes above 0x7F from being subtracted. The sum is printed in hex:
  // "AB" gives 65 + 66 = 131, written as 83.
  for (unsigned char c : doc) sum += c;
  char buf[200];
  snprintf(buf, sizeof buf, "<psdhash version=\"%s\"><key value=\"%x\"/></psdhash>", version, sum);
  return buf;
}

inline std::string psd(const std::string& model, const std::string& items, const char* version = "1.0") {
  return std::string("<psd version=\"") + version + "\"><model id=\"" + model + "\">" + items + "</model></psd>";
}

inline const std::string kEmptyInner = "<innerpsd/>";

// The sample model's module path in the built driver folder.
inline std::u16string sampleModulePath() {
  return tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavcd.dll");
}
inline const std::u16string kSampleModel = u"Teska Sample Printer";

struct LoadedModel {
  FakePrinterData data;
  ItemTable items;
  bool customized = false;
  bool ok = false;
  bool usedCache = false;

  // Items are rebuilt on each call while data stays, so a second load can find what the first one
  // stored. The loader lives only for this call, which is why usedCache is copied out.
  bool load(const std::u16string& modulePath, const std::u16string& model) {
    items.clear();
    PsdLoader loader(PrinterDataAccessor(data.record()));
    loader.setModulePath(modulePath);
    ok = loader.load(model, items, customized, {});
    usedCache = loader.usedCache();
    return ok;
  }
  CapsItem& item(const std::u16string& name) {
    CapsItem* i = items.find(name);
    if (!i) throw std::runtime_error("no item " + tesnav::utf8FromUtf16(name));
    return *i;
  }
  std::u16string value(const std::u16string& name) { return item(name).getCurrentValueCopy(); }
  // A user's choice as the database makes it: set, then recompute.
  bool set(const std::u16string& name, const std::u16string& v, int32_t mode = 0) {
    bool r = item(name).setValue(v, mode);
    // A refused value leaves the other items as they were, so nothing is recomputed.
    if (r) items.recomputeAfterChange({name});
    return r;
  }
};

struct MetricLocale {
  MetricLocale() {
    setMeasureQuery([] { return std::string("0"); });
  }
  // Puts back an empty query, not the one set before, so nested instances would not restore the
  // outer one.
  ~MetricLocale() { setMeasureQuery({}); }
};

}  // namespace capsdb::testing
