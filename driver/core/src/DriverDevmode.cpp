/*
 * Carries settings between the public devmode fields, the devmode's streams and the capabilities
 * database. init comes first: it loads the map from field names to database items that mappedItem
 * serves to the other methods. readPublicFields pushes fields into the database, writePublicFields
 * sets fields from the stream values, mergePrinterDevmode lays the flagged fields over the
 * printer's own devmode, and completePublicPart replaces unusable values with reference ones.
 * Reading and writing skip a field that has no mapped item, while the support check treats it as
 * unsupported.
 */
#include "DriverDevmode.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cstring>
#include <new>

#include "CapabilityValueReaders.h"
#include "CapsDBIF.h"
#include "CfzAccess.h"
#include "DeviceDBIF.h"
#include "DevmodeAccess.h"
#include "JsonHelper.h"
#include "StorageFileAccess.h"
#include "StringHash.h"
#include "StringUtil.h"

namespace {

const char16_t kMapCache[] = u"public_item_map.dat";
const char16_t kMapFile[] = u"metadata/config/public_item_map.json";
const char16_t kCustomPaper[] = u"custompapersize";
constexpr int16_t kCustomPaperSize = 256;
constexpr uint16_t kCopiesWhenInvalid = 1;

// Releases an item or static-information record when it goes out of scope.
template <typename T>
struct Held {
  CapsDBIF* caps;
  T* record;
  Held(CapsDBIF* c, T* r) : caps(c), record(r) {}
  ~Held() {
    if (record) caps->releaseList(record);
  }
  // Copying is barred because two holders would release the same record twice.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

bool textIs(const char16_t* text, const char16_t* expected) { return text && std::u16string(text) == expected; }

void setItem(CapsDBIF* caps, const std::u16string& item, const std::u16string& value) {
  // An empty name or value is dropped here, so callers can pass on the result of a failed lookup
  // without testing it, and the database keeps its current value.
  if (!item.empty() && !value.empty()) caps->setItemCurrentValue(item.c_str(), value.c_str(), 1);
}

std::u16string optionNameOf(CapsDBIF* caps, const std::u16string& item, int32_t number) {
  Held<CdbItemStaticInfoRecord> info(caps, caps->getItemStaticInfo(item.c_str()));
  // The name is returned as a string of its own, because the record is released when this function
  // ends.
  return GetOptionNameByNumber(info.record, number);
}

int32_t optionNumberOf(CapsDBIF* caps, const std::u16string& item, const std::u16string& name) {
  Held<CdbItemStaticInfoRecord> info(caps, caps->getItemStaticInfo(item.c_str()));
  return GetOptionNumberByName(info.record, name);
}

}  // namespace

DriverDevmode::DriverDevmode(HMODULE module, void* moduleLock, PrinterHandle* printer, DriverDevmodeSources* sources,
                             int32_t keepCustomSize)
    : module_(module), moduleLock_(moduleLock), printer_(printer), sources_(sources), keepCustomSize_(keepCustomSize) {}

DriverDevmode::~DriverDevmode() = default;

bool DriverDevmode::init(const std::u16string& printerName, const StorageFileAccess* archive) {
  try {
    if (printerName.empty()) return false;
    printerName_ = printerName;
    work_.reset(new DrvDevmode_S);
    std::memset(work_.get(), 0, sizeof(DrvDevmode_S));
    fieldMap_.reset(new StringHash(true));
    // An archive passed in by the caller is used as it is; without one the module's own is opened
    // just for this load.
    if (archive) return loadFieldMap(*archive);
    std::unique_ptr<CfzAccess> cfz = CreateCfzAccess(module_, moduleLock_);
    return cfz && loadFieldMap(*cfz);
  } catch (...) {
    return false;
  }
}

bool DriverDevmode::loadFieldMap(const StorageFileAccess& archive) {
  // The archive's file time is stored with the cached map and given again on reading, which ties
  // the cache to the archive it was built from.
  const FileDateTime stamp = archive.fileTime(u"");
  // A map that maps nothing is rebuilt from the archive.
  if (printer_ && StringHashCache::read(kMapCache, printer_, *fieldMap_, stamp) && fieldMap_->count() > 0) return true;
  std::vector<uint8_t> bytes;
  if (!archive.read(kMapFile, bytes)) return false;
  std::unique_ptr<JsonHelper> doc = JsonHelper::createFromBytes(bytes, kMapFile);
  if (!doc) return false;
  const Json::Value& root = doc->root();
  const std::vector<std::u16string> names = JsonGetMemberNamesAt(root, u".");
  for (const std::u16string& name : names) {
    const std::u16string path = u"." + name;
    // A member is either a field with its item name or a group of such pairs, which is flattened.
    // For example, {"a":"x","g":{"b":"y"}} gives a to x and b to y; the group name g is not
    // stored.
    const std::u16string item = JsonGetStringAt(root, path);
    if (!item.empty()) {
      fieldMap_->insert(name.c_str(), item.c_str());
      continue;
    }
    for (const std::u16string& member : JsonGetMemberNamesAt(root, path)) {
      const std::u16string value = JsonGetStringAt(root, path + u"." + member);
      fieldMap_->insert(member.c_str(), value.c_str());
    }
  }
  // Only a map that loaded is kept for the next process.
  const bool loaded = !names.empty();
  if (loaded && printer_) StringHashCache::write(kMapCache, printer_, *fieldMap_, 1024, stamp);
  return loaded;
}

std::u16string DriverDevmode::mappedItem(const std::u16string& key) const {
  if (!fieldMap_) return std::u16string();
  const char16_t* item = fieldMap_->find(key.c_str());
  // An unknown key and a key mapped to empty text look the same to callers: no item.
  return item ? std::u16string(item) : std::u16string();
}

std::u16string DriverDevmode::trayKey(const std::u16string& slipsheet) const {
  // The paper source field maps to one of two items, depending on the slipsheet setting. Anything
  // but "on", including an empty value, picks the standard one.
  return slipsheet == u"on" ? u"dmDS_slipsheet" : u"dmDS_standard";
}

// Tells whether the database item mapped to key allows value. It answers false as well when the
// database, the mapping or the record is missing, which makes completePublicPart fall back to its
// reference value.
bool DriverDevmode::isFieldValueSupported(const std::u16string& key, int32_t value, uint32_t index) {
  try {
    CapsDBIF* caps = sources_ ? sources_->getCapsDB() : nullptr;
    const std::u16string item = mappedItem(key);
    if (!caps || item.empty()) return false;
    Held<CdbItemRecord> record(caps, caps->getItem(item.c_str()));
    if (!record.record) return false;
    if (textIs(record.record->kind, u"pickone")) {
      for (auto* o = static_cast<const CdbPickOneRecord*>(record.record->kindRecord); o; o = o->next) {
        const CdbDataValueRecord* d = o->dataValues;
        // index picks which data value of an option to compare. For an option with the values 600
        // and 1200, index 0 tests 600 and index 1 tests 1200; an option with too few values cannot
        // match.
        for (uint32_t i = 0; d && i < index; ++i) d = d->next;
        if (d && d->text && ParseLong(std::u16string(d->text)) == value) return true;
      }
      return false;
    }
    if (textIs(record.record->kind, u"range") && record.record->kindRecord) {
      const auto* r = static_cast<const CdbRangeRecord*>(record.record->kindRecord);
      // Both ends belong to the range: with 1 to 999, the values 1 and 999 pass and 0 does not.
      // index plays no part here.
      return r->minValue <= value && value <= r->maxValue;
    }
    return false;
  } catch (...) {
    return false;
  }
}

// Sets the database items that belong to the public fields. A field value with no counterpart
// leaves its item unchanged, and an exception ends the method with the items set so far left in
// place.
void DriverDevmode::readPublicFields(const DrvDevmode_S& dm) {
  try {
    CapsDBIF* caps = sources_ ? sources_->getCapsDB() : nullptr;
    if (!caps) return;
    const PublicDevmode_S& p = dm.dmPublic;

    std::u16string item = mappedItem(u"dmOrientation");
    if (!item.empty()) {
      if (p.dmOrientation == 1)
        setItem(caps, item, u"portrait");
      else if (p.dmOrientation == 2)
        setItem(caps, item, u"landscape");
    }

    item = mappedItem(u"dmPaperSize");
    if (!item.empty()) {
      const std::u16string name = optionNameOf(caps, item, p.dmPaperSize);
      setItem(caps, item, name);
      // Length and width are handed over only for the custom paper; a named size is set by its
      // name alone.
      if (name == kCustomPaper) {
        setItem(caps, mappedItem(u"dmPaperLength"), FormatInt(p.dmPaperLength));
        setItem(caps, mappedItem(u"dmPaperWidth"), FormatInt(p.dmPaperWidth));
      }
    }

    item = mappedItem(u"dmCopies");
    if (!item.empty() && isFieldValueSupported(u"dmCopies", p.dmCopies, 0)) setItem(caps, item, FormatInt(p.dmCopies));

    if (char16_t* slip = caps->getItemCurrentValue(u"slipsheet")) {
      // The text is copied before it is given back to the database, since it may not be used after
      // releaseStream.
      const std::u16string slipValue(slip);
      caps->releaseStream(slip);
      item = mappedItem(trayKey(slipValue));
      if (!item.empty()) setItem(caps, item, optionNameOf(caps, item, p.dmDefaultSource));
    }

    item = mappedItem(u"dmColor");
    if (!item.empty()) {
      if (p.dmColor == 2)
        setItem(caps, item, u"color");
      else if (p.dmColor == 1)
        setItem(caps, item, u"blackandwhite");
    }

    item = mappedItem(u"dmDuplex");
    if (!item.empty()) {
      static const char16_t* const kDuplex[] = {u"off", u"opentoleft", u"opentotop"};
      // The field counts from 1 and the table from 0, so 2 becomes kDuplex[1], "opentoleft". The
      // range test guards the index.
      if (p.dmDuplex >= 1 && p.dmDuplex <= 3) setItem(caps, item, kDuplex[p.dmDuplex - 1]);
    }

    item = mappedItem(u"dmPrintQuality");
    if (!item.empty()) {
      std::vector<std::u16string> candidates;
      {
        Held<CdbItemStaticInfoRecord> info(caps, caps->getItemStaticInfo(item.c_str()));
        // Several options can share one resolution, and the two numbers alone cannot tell them
        // apart.
        candidates = GetResolutionOptionNames(info.record, p.dmPrintQuality, p.dmYResolution);
      }
      if (!candidates.empty()) {
        std::unique_ptr<DevmodeAccess> access = CreateDevmodeAccess(&dm);
        const std::u16string stored = access ? access->getValue(item) : std::u16string();
        // The option stored in the devmode's streams wins if it is among the candidates; otherwise
        // the first candidate is taken. This keeps the user's choice between options of equal
        // resolution.
        const bool keep = std::find(candidates.begin(), candidates.end(), stored) != candidates.end();
        setItem(caps, item, keep ? stored : candidates.front());
      }
    }
  } catch (...) {
  }
}

void DriverDevmode::mergePrinterDevmode(DrvDevmode_S& dm) {
  try {
    DeviceDBIF* device = sources_ ? sources_->getDeviceDB() : nullptr;
    if (!device) return;
    std::unique_ptr<DrvDevmode_S> printer(new DrvDevmode_S);
    if (!device->getPrinterDevmode(printer.get())) return;
    // Starts as a copy of dm, so the streams and other private data stay those of dm; only the
    // public part is exchanged for the printer's.
    std::unique_ptr<DrvDevmode_S> merged(new DrvDevmode_S(dm));
    merged->dmPublic = printer->dmPublic;
    const PublicDevmode_S& w = dm.dmPublic;
    PublicDevmode_S& m = merged->dmPublic;
    // Each bit of dmFields says that dm sets the field itself. With 0x3, orientation and paper
    // size come from dm and the remaining public fields from the printer, apart from the custom
    // dimensions below.
    const uint32_t f = w.dmFields;
    if (f & 0x1) m.dmOrientation = w.dmOrientation;
    if (f & 0x2) {
      m.dmPaperSize = w.dmPaperSize;
      // A custom size means little without its dimensions, so they come along even when bits 0x4
      // and 0x8 are not set.
      if (w.dmPaperSize == kCustomPaperSize) {
        m.dmPaperLength = w.dmPaperLength;
        m.dmPaperWidth = w.dmPaperWidth;
      }
    }
    if (f & 0x4) m.dmPaperLength = w.dmPaperLength;
    if (f & 0x8) m.dmPaperWidth = w.dmPaperWidth;
    if (f & 0x100) m.dmCopies = w.dmCopies;
    if (f & 0x200) m.dmDefaultSource = w.dmDefaultSource;
    if (f & 0x800) m.dmColor = w.dmColor;
    if (f & 0x1000) m.dmDuplex = w.dmDuplex;
    if (f & 0x8000) m.dmCollate = w.dmCollate;
    if (f & 0x800000) m.dmICMMethod = w.dmICMMethod;
    if (f & 0x400) m.dmPrintQuality = w.dmPrintQuality;
    if (f & 0x2000) m.dmYResolution = w.dmYResolution;
    // dm is written only here, so a failed read or an exception earlier leaves it untouched.
    dm = *merged;
  } catch (...) {
  }
}

void DriverDevmode::setPaperSizeField(const std::u16string& item, const std::u16string& option, DrvDevmode_S& dm) {
  CapsDBIF* caps = sources_ ? sources_->getCapsDB() : nullptr;
  if (!caps || option.empty()) return;
  const int32_t number = optionNumberOf(caps, item, option);
  dm.dmPublic.dmPaperSize = static_cast<int16_t>(number);
  int32_t width = 0, height = 0;
  // The dimensions are replaced only when the paper is found; otherwise the fields keep their
  // earlier length and width.
  if (number != 0 && sources_->getPaperSizeById(number, width, height)) {
    dm.dmPublic.dmPaperWidth = static_cast<int16_t>(width);
    dm.dmPublic.dmPaperLength = static_cast<int16_t>(height);
  }
}

void DriverDevmode::writePublicFields(DrvDevmode_S& dm) {
  try {
    CapsDBIF* caps = sources_ ? sources_->getCapsDB() : nullptr;
    // The values come from the devmode's own streams, not from the current database values. The
    // database serves only to turn option names into numbers.
    std::unique_ptr<DevmodeAccess> streams = CreateDevmodeAccess(&dm);
    if (!caps || !streams) return;
    PublicDevmode_S& p = dm.dmPublic;
    auto valueOf = [&](const std::u16string& item) { return streams->getValue(item); };

    std::u16string item = mappedItem(u"dmOrientation");
    if (!item.empty()) {
      const std::u16string v = valueOf(item);
      // A missing value counts as portrait, and any value other than "portrait" as landscape.
      p.dmOrientation = (v.empty() || v == u"portrait") ? 1 : 2;
    }

    item = mappedItem(u"dmPaperSize");
    if (!item.empty()) {
      const std::u16string v = valueOf(item);
      // With keepCustomSize_ set, a custom paper leaves the size, length and width already in the
      // fields alone.
      if (v != kCustomPaper || keepCustomSize_ == 0) setPaperSizeField(item, v, dm);
    }

    item = mappedItem(u"dmCopies");
    if (!item.empty()) {
      // An empty or unreadable count prints one copy.
      const std::u16string v = valueOf(item);
      try {
        p.dmCopies = v.empty() ? kCopiesWhenInvalid : LexicalToInt16(v.c_str());
      } catch (const boost::bad_lexical_cast&) {
        p.dmCopies = kCopiesWhenInvalid;
      }
    }

    item = mappedItem(trayKey(valueOf(u"slipsheet")));
    if (!item.empty()) {
      const std::u16string v = valueOf(item);
      if (!v.empty()) p.dmDefaultSource = static_cast<int16_t>(optionNumberOf(caps, item, v));
    }

    item = mappedItem(u"dmColor");
    if (!item.empty()) p.dmColor = valueOf(item) == u"color" ? 2 : 1;

    item = mappedItem(u"dmDuplex");
    if (!item.empty()) {
      const std::u16string v = valueOf(item);
      // The reverse of the table in readPublicFields: empty or "off" gives 1, "opentoleft" 2, and
      // everything else 3.
      p.dmDuplex = (v.empty() || v == u"off") ? 1 : (v == u"opentoleft" ? 2 : 3);
    }

    item = mappedItem(u"dmPrintQuality");
    if (!item.empty()) {
      const std::u16string v = valueOf(item);
      Held<CdbItemRecord> record(caps, caps->getItem(item.c_str()));
      const CdbItemRecord* r = record.record;
      if (!v.empty() && r && textIs(r->kind, u"pickone") && textIs(r->name, u"resolution")) {
        for (auto* o = static_cast<const CdbPickOneRecord*>(r->kindRecord); o; o = o->next) {
          if (!o->name || v != o->name) continue;
          const CdbDataValueRecord* x = o->dataValues;
          const CdbDataValueRecord* y = x ? x->next : nullptr;
          // The first data value is the horizontal resolution and the second the vertical one, in
          // the order isFieldValueSupported counts them. A missing value gives 0.
          p.dmPrintQuality = x ? LexicalToInt16(x->text) : 0;
          p.dmYResolution = y ? LexicalToInt16(y->text) : 0;
          break;
        }
      }
    }
  } catch (...) {
  }
}

bool DriverDevmode::completePublicPart(DrvDevmode_S& dm) {
  try {
    CapsDBIF* caps = sources_ ? sources_->getCapsDB() : nullptr;
    DeviceDBIF* device = sources_ ? sources_->getDeviceDB() : nullptr;
    if (!caps || !device || !sources_->hasPaperDB()) return false;
    std::unique_ptr<DrvDevmode_S> reference(new DrvDevmode_S);
    std::memset(reference.get(), 0, sizeof(DrvDevmode_S));
    // The sizes and the fallback values come from the printer's devmode or
    // the factory default; without either no devmode of this driver can be
    // completed.
    if (!device->getPrinterDevmode(reference.get()) && !device->getDefaultDevmode(reference.get())) return false;
    const PublicDevmode_S& r = reference->dmPublic;
    // The checks work on a copy that is stored at the end, so dm stays unchanged when the method
    // fails.
    PublicDevmode_S p = dm.dmPublic;

    if (p.dmDeviceName[0] == 0) {
      std::memset(p.dmDeviceName, 0, sizeof p.dmDeviceName);
      // At most 31 characters are copied into the cleared field, so a longer printer name is cut
      // and still ends with a zero.
      const size_t n = std::min<size_t>(printerName_.size(), 31);
      std::memcpy(p.dmDeviceName, printerName_.data(), n * sizeof(char16_t));
    }
    p.dmSpecVersion = r.dmSpecVersion;
    p.dmDriverVersion = r.dmDriverVersion;
    p.dmSize = r.dmSize;
    p.dmDriverExtra = r.dmDriverExtra;
    p.dmFields = ComputePublicFields(caps, device, mappedItem(u"<fields_duplex>"), mappedItem(u"<fields_collate>"));
    if (p.dmOrientation != 1 && p.dmOrientation != 2) p.dmOrientation = r.dmOrientation;
    // Sizes 256 to 511 are folded into the one custom number before the support check, so 300 is
    // tested as 256 and not rejected for being unlisted.
    if (p.dmPaperSize >= 256 && p.dmPaperSize <= 511) p.dmPaperSize = kCustomPaperSize;
    if (!isFieldValueSupported(u"dmPaperSize", p.dmPaperSize, 0)) p.dmPaperSize = r.dmPaperSize;
    // Tested again because the line above may have brought in another size. A custom paper keeps
    // its own positive dimensions, each replaced separately if below 1; other sizes take theirs
    // from the paper database when it knows them.
    if (p.dmPaperSize == kCustomPaperSize) {
      if (p.dmPaperLength < 1) p.dmPaperLength = r.dmPaperLength;
      if (p.dmPaperWidth < 1) p.dmPaperWidth = r.dmPaperWidth;
    } else {
      int32_t width = 0, height = 0;
      if (sources_->getPaperSizeById(p.dmPaperSize, width, height)) {
        p.dmPaperLength = static_cast<int16_t>(height);
        p.dmPaperWidth = static_cast<int16_t>(width);
      }
    }
    p.dmScale = 100;
    if (!isFieldValueSupported(u"dmCopies", p.dmCopies, 0)) p.dmCopies = r.dmCopies;
    // Unlike writePublicFields, this takes the slipsheet setting from the database's current
    // value, so the database has to hold this job's settings by now.
    const std::u16string tray = trayKey(GetItemCurrentValueString(caps, u"slipsheet"));
    if (!isFieldValueSupported(tray, p.dmDefaultSource, 0)) p.dmDefaultSource = r.dmDefaultSource;
    if (!isFieldValueSupported(u"dmPrintQuality", p.dmPrintQuality, 0)) p.dmPrintQuality = r.dmPrintQuality;
    if (p.dmColor != 1 && p.dmColor != 2) p.dmColor = r.dmColor;
    if (p.dmDuplex < 1 || p.dmDuplex > 3) p.dmDuplex = r.dmDuplex;
    // Index 1, because the vertical resolution is the second data value of an option; it is
    // checked apart from the horizontal one.
    if (!isFieldValueSupported(u"dmYResolution", p.dmYResolution, 1)) p.dmYResolution = r.dmYResolution;
    p.dmTTOption = r.dmTTOption;
    if (p.dmCollate != 0 && p.dmCollate != 1) p.dmCollate = r.dmCollate;
    p.dmLogPixels = r.dmLogPixels;
    p.dmBitsPerPel = r.dmBitsPerPel;
    p.dmPelsWidth = r.dmPelsWidth;
    p.dmPelsHeight = r.dmPelsHeight;
    if (!isFieldValueSupported(u"dmNup", static_cast<int32_t>(p.dmNup), 0)) p.dmNup = r.dmNup;
    p.dmDisplayFrequency = 0;
    if (p.dmICMMethod < 1 || p.dmICMMethod > 4) p.dmICMMethod = r.dmICMMethod;
    if (p.dmICMIntent < 1 || p.dmICMIntent > 4) p.dmICMIntent = r.dmICMIntent;
    p.dmMediaType = r.dmMediaType;
    p.dmDitherType = r.dmDitherType;
    p.dmReserved1 = 0;
    p.dmReserved2 = 0;
    p.dmPanningWidth = r.dmPanningWidth;
    p.dmPanningHeight = r.dmPanningHeight;
    dm.dmPublic = p;
    return true;
  } catch (...) {
    return false;
  }
}
