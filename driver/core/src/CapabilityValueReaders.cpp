/*
 * Turns the capabilities database's linked records into plain strings, numbers and vectors. The
 * pick-one lookups walk an item's option list and parse its data values strictly: a bad number
 * leaves the two name/number lookups as boost::bad_lexical_cast, while the resolution lookup
 * catches it and answers with an empty list. Current values are copied out through CapsDBIF, so
 * callers have nothing to release, and the devmode field mask is built from such reads.
 */
#include "CapabilityValueReaders.h"

#include <boost/lexical_cast.hpp>

#include <cstring>
#include <limits>

#include "DeviceDBIF.h"
#include "StringUtil.h"
#include "windows.h"

namespace {

// Starting mask when there is no device database or it cannot give its default devmode.
constexpr uint32_t kDefaultFields = 0x2F0F;
constexpr uint32_t kDmDuplex = 0x1000;
constexpr uint32_t kDmCollate = 0x8000;
constexpr uint32_t kDmColourFields = 0x3800000;  // ICM method, ICM intent, media type

bool textIs(const char16_t* text, const char16_t* expected) { return text && std::u16string(text) == expected; }

bool isPickOne(const CdbItemStaticInfoRecord* info) { return info && textIs(info->kind, u"pickone"); }

// Leading blanks and one sign are accepted, anything after the digits is not: " +12" gives 12, "12
// " throws. Null, a lone sign and a value outside low..high throw too.
int64_t lexical(const char16_t* text, int64_t low, int64_t high) {
  if (!text) throw boost::bad_lexical_cast();
  const std::u16string s(text);
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  size_t j = i;
  if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
  if (j == s.size()) throw boost::bad_lexical_cast();
  for (size_t k = j; k < s.size(); ++k)
    if (s[k] < u'0' || s[k] > u'9') throw boost::bad_lexical_cast();
  // At most 18 digits, leading zeros included, so the value cannot overflow 64 bits before the
  // range check.
  if (s.size() - j > 18) throw boost::bad_lexical_cast();
  const int64_t v = ParseInt64(s.substr(i));
  if (v < low || v > high) throw boost::bad_lexical_cast();
  return v;
}

// Digits after the point for a magnification of 1, 10, 100 ...
uint32_t decimalsOf(int32_t magnification) {
  // 100 takes two divisions to fall below 10 and gives 2; 1, zero and negative values give 0.
  uint32_t d = 0;
  for (int64_t m = magnification; m >= 10; m /= 10) ++d;
  return d;
}

std::u16string limitText(const CdbItemRecord* item, bool maximum) {
  if (!item || !item->kind || !item->kindRecord) return std::u16string();
  if (textIs(item->kind, u"range")) {
    const auto* r = static_cast<const CdbRangeRecord*>(item->kindRecord);
    const int32_t v = maximum ? r->maxValue : r->minValue;
    const uint32_t d = decimalsOf(r->magnification);
    return d == 0 ? FormatInt(v) : FormatFixedPoint(v, d);
  }
  // For a string item the limits are text lengths, not values.
  if (textIs(item->kind, u"string")) {
    const auto* s = static_cast<const CdbStringRecord*>(item->kindRecord);
    return FormatInt(maximum ? s->maxLength : s->minLength);
  }
  return std::u16string();
}

}  // namespace

int32_t LexicalToInt32(const char16_t* text) { return static_cast<int32_t>(lexical(text, INT32_MIN, INT32_MAX)); }

int16_t LexicalToInt16(const char16_t* text) { return static_cast<int16_t>(lexical(text, INT16_MIN, INT16_MAX)); }

// Only an option's first data value is compared, and options without one are skipped. The first
// match ends the search even when it has no name. Text that is no number throws if it is reached
// before a match.
std::u16string GetOptionNameByNumber(const CdbItemStaticInfoRecord* info, int32_t number) {
  if (!isPickOne(info)) return std::u16string();
  for (const CdbPickOneElementRecord* o = info->options; o; o = o->next) {
    if (!o->dataValues) continue;
    if (LexicalToInt32(o->dataValues->text) == number) return o->name ? std::u16string(o->name) : std::u16string();
  }
  return std::u16string();
}

// 0 means not found as well as an option whose number is 0. Only the matching option's text is
// parsed, so bad numbers in other options do no harm here.
int32_t GetOptionNumberByName(const CdbItemStaticInfoRecord* info, const std::u16string& name) {
  if (!isPickOne(info) || name.empty()) return 0;
  for (const CdbPickOneElementRecord* o = info->options; o; o = o->next) {
    if (o->dataValues && o->name && name == o->name) return LexicalToInt32(o->dataValues->text);
  }
  return 0;
}

std::vector<std::u16string> GetResolutionOptionNames(const CdbItemStaticInfoRecord* info, int16_t x, int16_t y) {
  std::vector<std::u16string> names;
  if (!isPickOne(info) || x == 0 || y == 0 || !textIs(info->name, u"resolution")) return names;
  // One unreadable number discards the names already collected, so the result is complete or
  // empty.
  try {
    for (const CdbPickOneElementRecord* o = info->options; o; o = o->next) {
      int16_t numbers[3] = {0, 0, 0};
      int count = 0;
      // Up to three values are parsed but only the first two are compared; a third that is no
      // 16-bit number still empties the result.
      for (const CdbDataValueRecord* d = o->dataValues; d && count < 3; d = d->next)
        numbers[count++] = LexicalToInt16(d->text);
      if (count >= 2 && numbers[0] == x && numbers[1] == y && o->name) names.emplace_back(o->name);
    }
  } catch (const boost::bad_lexical_cast&) {
    names.clear();
  }
  return names;
}

std::u16string GetItemMinimumText(const CdbItemRecord* item) { return limitText(item, false); }
std::u16string GetItemMaximumText(const CdbItemRecord* item) { return limitText(item, true); }

std::u16string GetItemCurrentValueString(CapsDBIF* caps, const std::u16string& name) {
  try {
    if (!caps || name.empty()) return std::u16string();
    char16_t* text = caps->getItemCurrentValue(name.c_str());
    if (!text) return std::u16string();
    // Copied before the release, since the text belongs to the database client.
    std::u16string value(text);
    caps->releaseStream(text);
    return value;
  } catch (...) {
    return std::u16string();
  }
}

// Bits are only added to the starting mask, never cleared: 0x2F0F with duplex and collate on
// becomes 0xBF0F. A duplex bit already in the default devmode stays even when the item is off.
uint32_t ComputePublicFields(CapsDBIF* caps, DeviceDBIF* deviceDB, const std::u16string& duplexItem,
                             const std::u16string& collateItem) {
  uint32_t fields = kDefaultFields;
  if (deviceDB) {
    DrvDevmode_S def;
    std::memset(&def, 0, sizeof def);
    if (deviceDB->getDefaultDevmode(&def)) fields = def.dmPublic.dmFields;
  }
  if (!caps) return fields;
  if (GetItemCurrentValueString(caps, duplexItem) == u"on") fields |= kDmDuplex;
  if (GetItemCurrentValueString(caps, collateItem) == u"on") fields |= kDmCollate;
  // A value that cannot be read comes back empty, which differs from "monochrome" and so sets the
  // colour bits.
  if (GetItemCurrentValueString(caps, u"colorspec") != u"monochrome") fields |= kDmColourFields;
  return fields;
}

// Appends to out without clearing it; the list stays with the caller, and a null list adds
// nothing.
bool NameListToVector(const CdbNameRecord* list, std::vector<std::u16string>& out) {
  for (const CdbNameRecord* n = list; n; n = n->next)
    if (n->text) out.emplace_back(n->text);
  return true;
}

std::u16string GetLastErrorMessage() {
  LPWSTR buffer = nullptr;
  // The call allocates the text itself and stores its address in buffer, hence the cast and the
  // LocalFree below.
  const DWORD n = FormatMessageW(0x1300, nullptr, GetLastError(), 0x400, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::u16string text;
  if (n && buffer) text.assign(buffer, n);
  if (buffer) LocalFree(buffer);
  return text;
}
