/*
 * Turns the bytes of a JSON document into the public part of a factory default devmode. The
 * version and sizes are fixed values, two names and a table of integer fields come from the
 * document, and the public checksum is computed last over the result. The private part and its
 * checksum are left untouched. Failures of any kind end in false, possibly with some fields
 * already written.
 */
#include "FactoryDefaultDevmode.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "JsonHelper.h"
#include "StreamAccess.h"

namespace {

struct IntField {
  const char16_t* name;
  size_t offset;
  // storeInt treats a width other than 2 as 4, so a field of another size must not enter the
  // table.
  size_t width;  // 2 or 4 bytes
};

// The name in the document and the member are given separately because they can differ:
// "dmDisplayFlags" is stored in dmNup. The u## prefix makes the name a UTF-16 literal.
#define DM_FIELD(name, member) \
  { u##name, offsetof(PublicDevmode_S, member), sizeof(PublicDevmode_S::member) }

// In reading order: "dmNup" comes after "dmDisplayFlags" and overwrites the shared field.
const IntField kIntFields[] = {
    DM_FIELD("dmDriverVersion", dmDriverVersion),
    DM_FIELD("dmFields", dmFields),
    DM_FIELD("dmOrientation", dmOrientation),
    DM_FIELD("dmPaperSize", dmPaperSize),
    DM_FIELD("dmPaperLength", dmPaperLength),
    DM_FIELD("dmPaperWidth", dmPaperWidth),
    DM_FIELD("dmScale", dmScale),
    DM_FIELD("dmCopies", dmCopies),
    DM_FIELD("dmDefaultSource", dmDefaultSource),
    DM_FIELD("dmPrintQuality", dmPrintQuality),
    DM_FIELD("dmColor", dmColor),
    DM_FIELD("dmDuplex", dmDuplex),
    DM_FIELD("dmYResolution", dmYResolution),
    DM_FIELD("dmTTOption", dmTTOption),
    DM_FIELD("dmCollate", dmCollate),
    DM_FIELD("dmLogPixels", dmLogPixels),
    DM_FIELD("dmBitsPerPel", dmBitsPerPel),
    DM_FIELD("dmPelsWidth", dmPelsWidth),
    DM_FIELD("dmPelsHeight", dmPelsHeight),
    DM_FIELD("dmDisplayFlags", dmNup),
    DM_FIELD("dmNup", dmNup),
    DM_FIELD("dmDisplayFrequency", dmDisplayFrequency),
    DM_FIELD("dmICMMethod", dmICMMethod),
    DM_FIELD("dmICMIntent", dmICMIntent),
    DM_FIELD("dmMediaType", dmMediaType),
    DM_FIELD("dmDitherType", dmDitherType),
    DM_FIELD("dmReserved1", dmReserved1),
    DM_FIELD("dmReserved2", dmReserved2),
    DM_FIELD("dmPanningWidth", dmPanningWidth),
    DM_FIELD("dmPanningHeight", dmPanningHeight),
};

#undef DM_FIELD

// A two-byte field keeps the low 16 bits without a range check: 70000 is stored as 4464, and -1 as
// 0xFFFF.
void storeInt(PublicDevmode_S* dm, const IntField& field, int32_t value) {
  uint8_t* p = reinterpret_cast<uint8_t*>(dm) + field.offset;
  if (field.width == 2) {
    const uint16_t low = static_cast<uint16_t>(value);
    std::memcpy(p, &low, 2);
  } else {
    const uint32_t all = static_cast<uint32_t>(value);
    std::memcpy(p, &all, 4);
  }
}

// At most 31 units, so the field keeps its terminating zero.
void storeName(char16_t (&field)[32], const std::u16string& text) {
  const size_t n = text.size() < 31 ? text.size() : 31;
  // Only the copied units are written; those behind them keep what the caller's structure held, so
  // a zeroed structure is expected.
  std::memcpy(field, text.data(), n * sizeof(char16_t));
}

}  // namespace

bool BuildFactoryDefaultDevmode(const std::vector<uint8_t>& fileBytes, DrvDevmode_S* out) {
  try {
    if (fileBytes.empty() || !out) return false;
    std::unique_ptr<JsonHelper> doc = JsonHelper::createFromBytes(fileBytes, std::u16string());
    if (!doc) throw std::runtime_error("Bad Allocation : JsonHelper.");
    const Json::Value& root = doc->root();
    PublicDevmode_S* dm = &out->dmPublic;
    dm->dmSpecVersion = kDevmodeSpecVersion;
    // Needed before the checksum below, which comes out as 0 unless dmSize has this value.
    dm->dmSize = kPublicDevmodeSize;
    dm->dmDriverExtra = kDriverExtraSize;
    storeName(dm->dmDeviceName, JsonGetMemberString(root, u"dmDeviceName"));
    storeName(dm->dmFormName, JsonGetMemberString(root, u"dmFormName"));
    for (const IntField& field : kIntFields) storeInt(dm, field, JsonGetIntMember(root, field.name));
    out->publicChecksum = ComputePublicDevmodeChecksum(dm);
    // Zero is reported as failure because the validity check would refuse a stored zero.
    return out->publicChecksum != 0;
  } catch (...) {
    return false;
  }
}
