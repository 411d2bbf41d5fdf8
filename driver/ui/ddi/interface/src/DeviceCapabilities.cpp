/*
 * Answers one capability query for a printer: fixed values come straight from a switch, the rest
 * from the printer's metadata or its capabilities database. HandleDeviceCapabilities opens the
 * printer handle, bundles it with the two sources in a Query and calls Answer, which fetches a
 * source only when the requested code needs it. The list readers work in two passes: with a null
 * output they just count, with a buffer they also fill it, so the buffer must have room for as
 * many entries as the counting call returned. Failures, exceptions included, reach the caller as
 * -1.
 */
#include "DeviceCapabilities.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "CapsDBIF.h"
#include "DeviceDBIF.h"
#include "DrvDevmode.h"
#include "LangDB.h"
#include "MetaDataIF.h"
#include "PaperDB.h"
#include "PrinterHandle.h"
#include "StringUtil.h"
#include "compstui.h"

namespace {

// Holds the sources by reference and the handle as a plain pointer, so it must not outlive the
// HandleDeviceCapabilities call that builds it. An unset source yields a null pointer, which
// Answer turns into a failure.
struct Query {
  PrinterHandle* printer;
  const DEVMODEW* devmode;
  const CapsDBSource& source;
  const MetaDataSource& metaData;
  std::shared_ptr<CapsDBIF> db(bool load) const { return source ? source(printer, devmode, load) : nullptr; }
  std::shared_ptr<MetaDataIF> meta() const { return metaData ? metaData(printer) : nullptr; }
};

// Starting point for DC_FIELDS when the device database gives no default devmode. Neither 0x1000
// nor 0x8000 is part of it, so duplex and collate then appear only if the capabilities database
// reports them.
constexpr uint32_t kDefaultFields = 0x2F0F;
constexpr uint32_t kDuplexField = 0x1000;
constexpr uint32_t kCollateField = 0x8000;
constexpr uint32_t kColorFields = 0x00800000 | 0x01000000 | 0x02000000;  // ICM method, ICM intent, media type

// An item record, released on every path.
class Item {
 public:
  // A null database is accepted and behaves like a missing item, so the readers need just one
  // check.
  Item(CapsDBIF* db, const char16_t* name) : m_db(db), m_item(db ? db->getItem(name) : nullptr) {}
  ~Item() {
    if (m_item) m_db->releaseList(m_item);
  }
  // A copy would hand the same record to releaseList twice.
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  const CdbItemRecord* operator->() const { return m_item; }
  explicit operator bool() const { return m_item != nullptr; }
  // Also false for a missing item or one without a kind, which lets ReadRange call it without
  // testing the item first.
  bool isKind(const char16_t* kind) const { return m_item && m_item->kind && std::u16string(m_item->kind) == kind; }

 private:
  CapsDBIF* m_db;
  CdbItemRecord* m_item;
};

// Throws instead of returning an error value, because any number could be a real option value. The
// exception ends in HandleDeviceCapabilities, which makes the whole query -1.
int32_t ParseDecimal(const char16_t* text) {
  if (!text) throw std::invalid_argument("no number");
  size_t end = 0;
  const int32_t value = ParseLong(std::u16string(text), &end);
  if (end == 0) throw std::invalid_argument("not a number");
  return value;
}

// The slot length counts characters, not bytes, and must be at least 1. With slot 24 and index 2
// the text starts at character 48 and keeps at most 23 characters. Clearing the slot first leaves
// the terminating zero and wipes what the caller's buffer held.
void WriteSlot(void* output, size_t slot, size_t index, const std::u16string& text) {
  auto* target = static_cast<char16_t*>(output) + slot * index;
  std::memset(target, 0, slot * sizeof(char16_t));
  std::memcpy(target, text.data(), std::min(text.size(), slot - 1) * sizeof(char16_t));
}

std::u16string CurrentValue(CapsDBIF* db, const char16_t* name) {
  if (!db) return u"";
  char16_t* value = db->getItemCurrentValue(name);
  if (!value) return u"";
  // The text is copied before the stream goes back to the database, since the pointer must not be
  // used after the release.
  std::u16string text = value;
  db->releaseStream(value);
  return text;
}

// Returns false only when the item is missing; an item that is not a pick list succeeds with a
// count of 0. The numbers are parsed only when a buffer is given, so an option without a usable
// number makes the filling pass throw, not the counting pass.
bool ReadOptionNumbers(CapsDBIF* db, const char16_t* name, WORD* out, LONG& count, bool skipFlagged) {
  Item item(db, name);
  if (!item) return false;
  count = 0;
  if (!item.isKind(u"pickone")) return true;
  for (auto* option = static_cast<CdbPickOneRecord*>(item->kindRecord); option; option = option->next) {
    // Skipped options do not advance the count, so the output has no gaps: if the second of three
    // options is disabled, entries 0 and 1 hold the first and the third.
    if (skipFlagged && option->disabled) continue;
    if (out) out[count] = static_cast<WORD>(ParseDecimal(option->dataValues ? option->dataValues->text : nullptr));
    ++count;
  }
  return true;
}

// Display texts of the options ReadOptionNumbers would pick, one slot each.
bool ReadOptionTexts(CapsDBIF* db, const char16_t* name, LangDB* lang, size_t slot, void* out, LONG& count,
                     bool skipFlagged) {
  // Tested before the item is read, so a counting call fails without a language database as well,
  // although counting looks up no wording.
  if (!lang) return false;
  Item item(db, name);
  if (!item) return false;
  count = 0;
  if (!item.isKind(u"pickone")) return true;
  // Walks the list in the same order and with the same filter as ReadOptionNumbers. Entry i of the
  // bin or paper names therefore belongs to entry i of the numbers, and a change to one loop must
  // be made in the other.
  for (auto* option = static_cast<CdbPickOneRecord*>(item->kindRecord); option; option = option->next) {
    if (skipFlagged && option->disabled) continue;
    if (out) {
      // The wording of the option; the database's own display text, then
      // its name, where the wording has none.
      const char16_t* text = option->name ? lang->getOptionWording(name, option->name, 0) : nullptr;
      if (!text || !*text) text = option->displayText;
      if (!text || !*text) text = option->name;
      WriteSlot(out, slot, static_cast<size_t>(count), text ? text : u"");
    }
    ++count;
  }
  return true;
}

// Turns the option numbers into width and height style pairs, two LONGs for each paper, so paper 3
// lands in out[6] and out[7]. The paper database is required only when there is a buffer to fill.
bool ReadPaperSizes(CapsDBIF* db, PaperDB* paper, LONG* out, LONG& count) {
  if (!out) return ReadOptionNumbers(db, u"documentsize", nullptr, count, false);
  if (!paper) return false;
  // The first call measures, the second fills; both use the same item and filter, so the vector
  // fits exactly.
  LONG options = 0;
  if (!ReadOptionNumbers(db, u"documentsize", nullptr, options, false)) return false;
  std::vector<WORD> numbers(static_cast<size_t>(options));
  if (!ReadOptionNumbers(db, u"documentsize", numbers.data(), count, false)) return false;
  for (LONG i = 0; i < count; ++i) {
    // Starts at zero so that a lookup which leaves the pair untouched reports 0 by 0 and not stack
    // contents.
    int32_t pair[2] = {0, 0};
    paper->getPaperSizeById(pair, numbers[static_cast<size_t>(i)], 0, 0);
    out[i * 2] = pair[0];
    out[i * 2 + 1] = pair[1];
  }
  return true;
}

bool ReadMediaReady(CapsDBIF* db, LangDB* lang, void* out, LONG& count) {
  count = 0;
  if (!lang) return false;
  Item item(db, u"papersettings_list");
  if (!item) return false;
  const std::vector<std::u16string> papers = MediaReadyPapers(item->currentValue ? item->currentValue : u"");
  for (const auto& paper : papers) {
    if (out) {
      // The list holds internal paper names, which are looked up as options of documentsize; a
      // paper without wording is shown under its internal name.
      const char16_t* text = lang->getOptionWording(u"documentsize", paper.c_str(), 0);
      WriteSlot(out, 64, static_cast<size_t>(count), text && *text ? std::u16string(text) : paper);
    }
    ++count;
  }
  return true;
}

bool ReadResolutionPairs(CapsDBIF* db, LONG* out, LONG& count) {
  Item item(db, u"resolution");
  if (!item) return false;
  count = item->optionCount;
  if (!out || !item.isKind(u"pickone")) return true;
  LONG index = 0;
  // Stops at the end of the list or at optionCount, whichever comes first, because the caller's
  // buffer is sized from that count.
  for (auto* option = static_cast<CdbPickOneRecord*>(item->kindRecord); option && index < count;
       option = option->next, ++index) {
    // An option with one value keeps 0 as its second number, and values after the second are
    // ignored. For the option at index 1, the values 600 and 1200 go to out[2] and out[3].
    int32_t values[2] = {0, 0};
    int i = 0;
    for (auto* value = option->dataValues; value && i < 2; value = value->next, ++i)
      values[i] = ParseDecimal(value->text);
    out[index * 2] = values[0];
    out[index * 2 + 1] = values[1];
  }
  return true;
}

bool ReadRange(CapsDBIF* db, const char16_t* name, int32_t& minimum, int32_t& maximum) {
  Item item(db, name);
  // The kind has to be tested before the cast, since kindRecord is untyped. On failure both
  // outputs keep what the caller put in them.
  if (!item.isKind(u"range") || !item->kindRecord) return false;
  const auto* range = static_cast<const CdbRangeRecord*>(item->kindRecord);
  minimum = range->minValue;
  maximum = range->maxValue;
  return true;
}

bool ReadNumberValue(CapsDBIF* db, const char16_t* name, LONG& result) {
  Item item(db, name);
  if (!item || !item->currentValue) return false;
  result = ParseLong(std::u16string(item->currentValue));
  return true;
}

// Works in stages: fixed answers, then metadata, then the capabilities database. A return of false
// becomes -1 in the caller; a return of true with result left alone gives -1 too, as result starts
// at that value.
bool Answer(WORD code, const Query& query, void* output, LONG& result) {
  switch (code) {
    case DC_SIZE:
      result = 220;
      return true;
    case DC_EXTRA:
      result = 4620;
      return true;
    case DC_VERSION:
      result = 0x401;
      return true;
    case DC_TRUETYPE:
      result = DCTT_SUBDEV;
      return true;
    case DC_ORIENTATION:
      result = 270;
      return true;
    case DC_PRINTRATEUNIT:
      result = 1;
      return true;
    case DC_NUP:
      result = -1;
      return true;
    case DC_FILEDEPENDENCIES:
    case DC_BINADJUST:
    case DC_EMF_COMPLIANT:
    case DC_DATATYPE_PRODUCED:
    case DC_MANUFACTURER:
    case DC_MODEL:
    case DC_MEDIATYPENAMES:
    case DC_MEDIATYPES:
      result = 0;
      return true;
    default:
      break;
  }
  // Handed on to the database source unchanged. DC_BINS and DC_BINNAMES are both in the set, so
  // the two lists that must match by index are read with the same flag.
  const bool load = code == DC_BINS || code == DC_DUPLEX || code == DC_COLLATE || code == DC_STAPLE ||
                    code == DC_FIELDS || code == DC_BINNAMES || code == DC_MEDIAREADY;
  std::shared_ptr<MetaDataIF> meta;
  // The switch further down uses meta without a null test for these codes. A new case that needs
  // metadata has to be added here as well.
  if (code == DC_FIELDS || code == DC_PAPERSIZE || code == DC_DRIVER || code == DC_BINNAMES || code == DC_PAPERNAMES ||
      code == DC_MEDIAREADY) {
    meta = query.meta();
    if (!meta) return false;
  }
  // Answered from the printer's own devmode alone, before the capabilities database is requested.
  if (code == DC_DRIVER) {
    DeviceDBIF* device = meta->getDeviceDB();
    auto buffer = std::make_unique<DrvDevmode_S>();
    std::memset(buffer.get(), 0, sizeof(DrvDevmode_S));
    if (!device || !device->getPrinterDevmode(buffer.get())) return false;
    result = buffer->dmPublic.dmDriverVersion;
    return true;
  }
  std::shared_ptr<CapsDBIF> db = query.db(load);
  if (!db) return false;
  switch (code) {
    case DC_FIELDS: {
      uint32_t fields = kDefaultFields;
      DeviceDBIF* device = meta->getDeviceDB();
      auto defaults = std::make_unique<DrvDevmode_S>();
      std::memset(defaults.get(), 0, sizeof(DrvDevmode_S));
      // The default devmode's fields replace the built-in set; the database checks after it can
      // add bits but do not remove those already there.
      if (device && device->getDefaultDevmode(defaults.get())) fields = defaults->dmPublic.dmFields;
      if (CurrentValue(db.get(), u"supportduplex") == u"on") fields |= kDuplexField;
      if (CurrentValue(db.get(), u"supportcollate") == u"on") fields |= kCollateField;
      // Only the exact text "monochrome" withholds the colour bits, the same test DC_COLORDEVICE
      // uses, so the two answers agree.
      if (CurrentValue(db.get(), u"colorspec") != u"monochrome") fields |= kColorFields;
      result = static_cast<LONG>(fields);
      return true;
    }
    case DC_PAPERSIZE:
      return ReadPaperSizes(db.get(), meta->getPaperDB(), static_cast<LONG*>(output), result);
    case DC_BINNAMES:
      return ReadOptionTexts(db.get(), u"standardpages_inputtray", meta->getLangDB(0), 24, output, result, true);
    case DC_PAPERNAMES:
      return ReadOptionTexts(db.get(), u"documentsize", meta->getLangDB(0), 64, output, result, false);
    case DC_MEDIAREADY:
      return ReadMediaReady(db.get(), meta->getLangDB(0), output, result);
    case DC_PAPERS:
      return ReadOptionNumbers(db.get(), u"documentsize", static_cast<WORD*>(output), result, false);
    case DC_BINS:
      return ReadOptionNumbers(db.get(), u"standardpages_inputtray", static_cast<WORD*>(output), result, true);
    case DC_ENUMRESOLUTIONS:
      return ReadResolutionPairs(db.get(), static_cast<LONG*>(output), result);
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
      int32_t lengthMin = 0, lengthMax = 0, widthMin = 0, widthMax = 0;
      // Both ranges must be readable, even though only one end of each goes into the answer.
      if (!ReadRange(db.get(), u"custompapersize_length_mm", lengthMin, lengthMax) ||
          !ReadRange(db.get(), u"custompapersize_width_mm", widthMin, widthMax))
        return false;
      const bool minimum = code == DC_MINEXTENT;
      const uint16_t high = static_cast<uint16_t>(minimum ? lengthMin : lengthMax);
      const uint16_t low = static_cast<uint16_t>(minimum ? widthMin : widthMax);
      // Packs the length into the high word and the width into the low word, each cut to 16 bits:
      // length 148 and width 100 give 148 * 65536 + 100 = 9699428. Widening to uint32_t first
      // keeps the shift out of the sign bit.
      result = static_cast<LONG>((static_cast<uint32_t>(high) << 16) | low);
      return true;
    }
    case DC_COPIES: {
      int32_t minimum = 0, maximum = 0;
      if (!ReadRange(db.get(), u"copies", minimum, maximum)) return false;
      result = maximum;
      return true;
    }
    case DC_DUPLEX:
      result = CurrentValue(db.get(), u"supportduplex") == u"on" ? 1 : 0;
      return true;
    case DC_COLLATE:
      result = CurrentValue(db.get(), u"supportcollate") == u"on" ? 1 : 0;
      return true;
    case DC_STAPLE:
      result = CurrentValue(db.get(), u"supportstaple") == u"on" ? 1 : 0;
      return true;
    case DC_COLORDEVICE:
      result = CurrentValue(db.get(), u"colorspec") == u"monochrome" ? 0 : 1;
      return true;
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM:
      return ReadNumberValue(db.get(), u"ppm", result);
    case DC_PRINTERMEM:
      return ReadNumberValue(db.get(), u"memory", result);
    case DC_PERSONALITY: {
      const std::u16string pdl = CurrentValue(db.get(), u"pdl");
      if (CurrentValue(db.get(), u"controllerplatformtype") != u"2" || pdl.empty()) return true;  // stays -1
      // The single name fills slot 0 of 32 characters; the count is 1 whether or not a buffer was
      // passed.
      if (output) WriteSlot(output, 32, 0, pdl);
      result = 1;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Splits the value at semicolons and takes the second colon-separated field of each entry, keeping
// the first appearance of each paper in order. "tray1:a4:plain;tray2:a4;tray3:unspecified;tray4"
// gives just "a4": the second entry repeats it, the third is the excluded name and the fourth has
// no colon.
std::vector<std::u16string> MediaReadyPapers(const std::u16string& value) {
  std::vector<std::u16string> papers;
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find(u';', start);
    if (end == std::u16string::npos) end = value.size();
    const std::u16string entry = value.substr(start, end - start);
    // An entry without a paper name (no ":") names nothing.
    const size_t colon = entry.find(u':');
    if (colon != std::u16string::npos) {
      const size_t next = entry.find(u':', colon + 1);
      // In "t1:a4:x" the colons are at 2 and 5, so the name has 5 - 2 - 1 = 2 characters; without
      // a second colon it runs to the end of the entry.
      const std::u16string paper =
          entry.substr(colon + 1, next == std::u16string::npos ? std::u16string::npos : next - colon - 1);
      bool seen = paper == u"unspecified";
      for (const auto& known : papers) seen = seen || known == paper;
      if (!seen) papers.push_back(paper);
    }
    start = end + 1;
  }
  return papers;
}

LONG HandleDeviceCapabilities(HANDLE printer, WORD code, void* output, const DEVMODEW* devmode,
                              const CapsDBSource& source, const MetaDataSource& metaData) {
  // Codes outside the known range are refused before the printer is opened.
  if (code < DC_FIELDS || code > DC_MEDIATYPES) return -1;
  try {
    std::unique_ptr<PrinterHandle> handle = CreatePrinterHandle(printer);
    if (!handle) return -1;
    Query query{handle.get(), devmode, source, metaData};
    LONG result = -1;
    return Answer(code, query, output, result) ? result : -1;
  } catch (...) {
    return -1;
  }
}
