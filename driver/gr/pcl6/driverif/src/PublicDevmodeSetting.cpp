// Device settings over the public devmode fields.
#include <cstring>

#include "DeviceSettingIF.h"
#include "JobInfoFormatter.h"
#include "JsonHelper.h"
#include "PackedBlob.h"
#include "StringUtil.h"

// Splits the page into bands whose bitmap fits 0x500000 bytes, which is 5242880. At 4762 by 6817
// dots and 24 bits a row takes 14288 bytes, so a band has 366 rows and rounding up gives 19 bands,
// the last with 229 rows in use. An empty page returns false and leaves s as it was.
bool computeBandGeometry(SurfaceRecord& s) {
  const uint64_t limit = 0x500000;
  uint64_t stride = ((uint64_t(s.bitsPerPixel) * s.width + 31) >> 5) << 2;
  if (stride == 0 || s.height == 0 || stride > 0xFFFFFFFFull) return false;
  uint64_t bandHeight = s.height;
  uint64_t bandCount = 1;
  if (stride * s.height > limit) {
    // A row longer than the limit still makes a band of one row, so the count below never divides
    // by zero.
    bandHeight = std::max<uint64_t>(1, limit / stride);
    bandCount = (s.height + bandHeight - 1) / bandHeight;
  }
  s.bandWidth = s.width;
  s.bandHeight = static_cast<DWORD>(bandHeight);
  s.bandCount = static_cast<DWORD>(bandCount);
  return true;
}

// An unknown name and a missing surface both read as 0, which enableSurface takes as an empty
// band.
DWORD DeviceSettingIF::integer(const std::u16string& name) {
  if (!surface_) return 0;
  if (name == u"pagesize_x") return surface_->width;
  if (name == u"pagesize_y") return surface_->height;
  if (name == u"bandsize_x") return surface_->bandWidth;
  if (name == u"bandsize_y") return surface_->bandHeight;
  if (name == u"bandnum") return surface_->bandCount;
  return 0;
}

bool DeviceSettingIF::createJobInfo(const std::u16string& documentName, DWORD jobId) {
  documentName_ = documentName;
  jobId_ = jobId;
  return true;
}

void DeviceSettingIF::takeOverJobState(DeviceSettingIF& old) {
  documentName_ = old.documentName_;
  jobId_ = old.jobId_;
}

// The first surface stays; one passed later is destroyed on return.
void DeviceSettingIF::attachSurface(std::unique_ptr<SurfaceRecord> surface) {
  if (!surface_) surface_ = std::move(surface);
}

namespace {

struct Paper {
  const char16_t* name;
  SHORT dmPaper;
  DWORD width, height;  // tenths of a millimetre
};
const Paper kPapers[] = {
    {u"a4", DMPAPER_A4, 2100, 2970},     {u"a3", DMPAPER_A3, 2970, 4200},   {u"a5", DMPAPER_A5, 1480, 2100},
    {u"b5jis", DMPAPER_B5, 1820, 2570},  {u"letter", DMPAPER_LETTER, 2159, 2794},
    {u"legal", DMPAPER_LEGAL, 2159, 3556},
};
const DWORD kMargin = 42;  // tenths of a millimetre

const Paper* findPaper(const std::u16string& name) {
  for (const Paper& p : kPapers)
    if (name == p.name) return &p;
  return nullptr;
}

// An inch is 254 tenths of a millimetre, and adding 127 rounds to the nearest dot: 2100 at 600 dpi
// gives 1260127 / 254 = 4961. The product is 64 bits wide so that a large size does not wrap.
DWORD toUnit(DWORD tenths, DeviceSettingIF::Unit unit, DWORD resolution) {
  if (unit == DeviceSettingIF::TenthsMillimetre) return tenths;
  return static_cast<DWORD>((uint64_t(tenths) * resolution + 127) / 254);
}

}  // namespace

PublicDevmodeSetting::PublicDevmodeSetting(const DEVMODEW* dm, std::map<std::u16string, std::u16string> settings,
                                           std::shared_ptr<Printer> printer)
    : printer_(std::move(printer)) {
  // Later sources override earlier ones: these defaults, the public devmode fields, the settings
  // packed into the devmode, then the settings passed in.
  std::map<std::u16string, std::u16string> base{{u"graphicsmode", u"vector"}, {u"resolution", u"600"},
                                                {u"orientation", u"portrait"}, {u"documentsize", u"a4"},
                                                {u"colorbw", u"color"}, {u"edgetoedgeprint", u"off"}};
  if (dm && dm->dmSize >= sizeof(DEVMODEW)) {
    if (dm->dmFields & DM_ORIENTATION)
      base[u"orientation"] = dm->dmOrientation == DMORIENT_LANDSCAPE ? u"landscape" : u"portrait";
    if (dm->dmFields & DM_PAPERSIZE)
      for (const Paper& p : kPapers)
        if (p.dmPaper == dm->dmPaperSize) base[u"documentsize"] = p.name;
    if (dm->dmFields & DM_COLOR) base[u"colorbw"] = dm->dmColor == DMCOLOR_MONOCHROME ? u"blackandwhite" : u"color";
    // A positive dmYResolution wins over dmPrintQuality. The negative DMRES_ codes are below 1200
    // and so leave the default of 600 in place.
    SHORT quality = (dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0 ? dm->dmYResolution : dm->dmPrintQuality;
    if ((dm->dmFields & (DM_PRINTQUALITY | DM_YRESOLUTION)) && quality >= 1200) base[u"resolution"] = u"1200";
    if (dm->dmFields & DM_COPIES) base[u"copies"] = Utf8ToWide(std::to_string(dm->dmCopies));
    stamp_ = 0;
    // The stamp occupies bytes 232 to 235; a 220-byte DEVMODEW with 16 extra bytes ends at 236,
    // just enough to hold it.
    if (dm->dmDriverExtra >= 16) std::memcpy(&stamp_, reinterpret_cast<const BYTE*>(dm) + 232, 4);
  }
  for (auto& s : readJobSettings(dm)) base[s.first] = s.second;
  for (auto& s : settings) base[s.first] = s.second;
  settings_ = std::move(base);
}

std::u16string PublicDevmodeSetting::settingText(const std::u16string& name) {
  auto it = settings_.find(name);
  return it == settings_.end() ? std::u16string() : it->second;
}

bool PublicDevmodeSetting::paperSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) {
  const Paper* p = findPaper(paper);
  if (!p) return false;
  out = SIZEL{static_cast<LONG>(toUnit(p->width, unit, resolution)), static_cast<LONG>(toUnit(p->height, unit, resolution))};
  return true;
}

bool PublicDevmodeSetting::printableSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) {
  const Paper* p = findPaper(paper);
  if (!p) return false;
  // The margin comes off both sides; the narrowest paper, 1480 wide, leaves 1396, so the unsigned
  // subtraction cannot wrap.
  out = SIZEL{static_cast<LONG>(toUnit(p->width - 2 * kMargin, unit, resolution)),
              static_cast<LONG>(toUnit(p->height - 2 * kMargin, unit, resolution))};
  return true;
}

bool PublicDevmodeSetting::printableOffset(const std::u16string& paper, Unit unit, DWORD resolution, POINTL& out) {
  if (!findPaper(paper)) return false;
  LONG m = static_cast<LONG>(toUnit(kMargin, unit, resolution));
  out = POINTL{m, m};
  return true;
}

// Event 0 describes the job with its settings, name and id, so createJobInfo has to run first;
// event 2 gives the page number. Other events format an empty set.
bool PublicDevmodeSetting::eventText(int event, DWORD page, std::string& out) {
  JobInfoFormatter f;
  if (event == 0) {
    for (auto& s : settings_) f.add(s.first, s.second);
    f.add(u"jobname", documentName_);
    f.add(u"printjobid", Utf8ToWide(std::to_string(jobId_)));
  } else if (event == 2) {
    f.add(u"page", Utf8ToWide(std::to_string(page)));
  }
  return f.format(out);
}

int PublicDevmodeSetting::printPermission() { return settingText(u"printpermission") == u"0" ? 0 : 1; }

// The text is parsed as decimal up to the first character that is no digit, so 12 gives 12 but 0x4
// gives 0.
DWORD PublicDevmodeSetting::noDrawObjects() {
  std::string v = WideToUtf8(settingText(u"NODRAW_OBJECT"));
  return v.empty() ? 0 : static_cast<DWORD>(std::strtoul(v.c_str(), nullptr, 10));
}

// Lays out the public part, a zero-filled gap up to kJobSettingsOffset, then the compressed JSON
// that readJobSettings reads back. An empty vector means failure.
std::vector<BYTE> makeJobDevmode(const DEVMODEW& publicPart, const std::map<std::u16string, std::u16string>& settings) {
  Json::Value root(Json::objectValue);
  for (auto& s : settings) root[WideToUtf8(s.first)] = WideToUtf8(s.second);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  std::string text = Json::writeString(builder, root);
  std::vector<BYTE> packed;
  if (!CompressWithLengthPrefix(text.data(), text.size(), &packed)) return {};
  size_t extra = kJobSettingsOffset - sizeof(DEVMODEW) + packed.size();
  // dmDriverExtra is a 16-bit field, so a larger block could not be described.
  if (extra > 0xFFFF) return {};
  std::vector<BYTE> out(sizeof(DEVMODEW) + extra, 0);
  std::memcpy(out.data(), &publicPart, sizeof(DEVMODEW));
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  // readJobSettings accepts only this exact dmSize, whatever publicPart carried.
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(extra);
  std::memcpy(out.data() + kJobSettingsOffset, packed.data(), packed.size());
  return out;
}

// Damaged or absent settings give an empty map, so the constructor keeps its earlier values.
std::map<std::u16string, std::u16string> readJobSettings(const DEVMODEW* dm) {
  std::map<std::u16string, std::u16string> out;
  if (!dm || dm->dmSize != sizeof(DEVMODEW) || dm->dmDriverExtra <= kJobSettingsOffset - sizeof(DEVMODEW) + 4)
    return out;
  const BYTE* p = reinterpret_cast<const BYTE*>(dm) + kJobSettingsOffset;
  DWORD count = static_cast<DWORD>(dm->dmDriverExtra - (kJobSettingsOffset - sizeof(DEVMODEW)));
  std::vector<BYTE> text;
  // Settings texts are small: a larger length is damage, not a setting.
  DWORD length = DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
  if (length > 0x100000 || !DecompressWithLengthPrefix(p, count, &text)) return out;
  Json::Value root;
  std::string errors;
  if (!JsonParseText(std::string(text.begin(), text.end()), root, errors) || !root.isObject()) return out;
  // Members that are not strings are skipped: 600 as a JSON number is ignored, as text it is
  // taken.
  for (const auto& name : root.getMemberNames())
    if (root[name].isString()) out[Utf8ToWide(name)] = Utf8ToWide(root[name].asString());
  return out;
}
