// Multi-item texts handed to the capabilities database module through the
// driver core's client, as the settings streams use them, over the sample
// model of the driver folder. The first byte picks what the rest is:
//   0: a settings object (UTF-8) set in one call;
//   1: a list or object of item names (UTF-8) reset in one call;
//   2: UTF-16 code units as they are, set and then reset;
//   3: the text of a settings stream, packed and loaded as a devmode's
//      stream is loaded.
// The four streams are then written back from the database's values. Every
// input starts from the model's defaults: all items are reset afterwards.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CapsDB.h"
#include "CriticalSection.h"
#include "Deserialize.h"
#include "JsonHelper.h"
#include "PackedBlob.h"
#include "SamplePrinter.h"
#include "Serialize.h"
#include "StringUtil.h"
#include "tesnav/MessageBoxLog.h"

namespace {

struct Database {
  HMODULE module = nullptr;
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
  std::unique_ptr<CapsDB> caps;
  std::unique_ptr<Serialize> serialize;
  std::unique_ptr<Deserialize> deserialize;
  std::u16string allNames;  // a JSON list of every item
};

void appendNames(CdbNameRecord* head, std::u16string& list) {
  for (CdbNameRecord* r = head; r; r = r->next) {
    if (!r->text) continue;
    list += list.size() > 1 ? u",\"" : u"\"";
    list += JsonEscapeString(r->text) + u"\"";
  }
}

// Opened once and kept for the process.
Database& database() {
  static Database* const db = [] {
    fuzz_sample::addSamplePrinter();
    auto* d = new Database;
    d->lock.attach();
    d->module = fuzz_sample::driverModule("tesnavcd.dll");
    d->printer = PrinterHandle::create(fuzz_sample::kPrinter, 1);
    if (!d->printer) std::abort();
    d->caps = CreateCapsDB(d->module, &d->lock, d->printer.get(), nullptr, 0, nullptr);
    if (!d->caps || !d->caps->open()) std::abort();
    d->serialize = CreateSerialize(d->module, &d->lock, d->printer.get(), d->caps.get());
    d->deserialize = CreateDeserialize(d->module, &d->lock, d->printer.get(), d->caps.get());
    if (!d->serialize || !d->deserialize) std::abort();
    d->allNames = u"[";
    appendNames(d->caps->getFeatureNameList(), d->allNames);
    appendNames(d->caps->getOptionNameList(), d->allNames);
    appendNames(d->caps->getAttributeNameList(), d->allNames);
    if (d->allNames.size() < 2) std::abort();
    d->allNames += u"]";
    return d;
  }();
  return *db;
}

void readBack(Database& db) {
  std::vector<uint8_t> stream;
  db.serialize->collectDevmodeStream(stream);
  db.serialize->collectRegistoryStream(stream);
  db.serialize->collectJobcodeStream(stream);
  db.serialize->collectPluginStream(stream);
  for (const char16_t* name : {u"orientation", u"documentsize", u"copies", u"custompapersize_width_mm"}) {
    if (char16_t* value = db.caps->getItemCurrentValue(name)) db.caps->releaseStream(value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool small = (tesnav::msgbox::setBoxSize(8, 8), true);
  (void)small;
  Database& db = database();
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0]) {
    case 0:
      db.caps->setMultiItemCurrentValue(Utf8ToWide(rest).c_str());
      break;
    case 1:
      db.caps->resetMultiItemCurrentValue(Utf8ToWide(rest).c_str());
      break;
    case 2: {
      std::u16string units;
      for (size_t i = 0; i + 1 < rest.size(); i += 2)
        units.push_back(char16_t(uint8_t(rest[i]) | uint8_t(rest[i + 1]) << 8));
      db.caps->setMultiItemCurrentValue(units.c_str());
      db.caps->resetMultiItemCurrentValue(units.c_str());
      break;
    }
    case 3: {
      std::vector<uint8_t> packed;
      if (CompressWithLengthPrefix(rest.data(), rest.size(), &packed)) db.deserialize->loadStream(packed);
      break;
    }
    default:
      break;
  }
  readBack(db);
  db.caps->resetMultiItemCurrentValue(db.allNames.c_str());
  tesnav::msgbox::clearRecords();
  return 0;
}
