/*
 * Answers the driver's questions about a job from a table of named text values, a short list of
 * paper sizes and, once attached, a device surface. The constructor fills the table in layers,
 * where each later layer replaces entries of the one before: defaults, devmode fields, caller's
 * settings. Paper queries ignore the table and convert stored tenths of a millimetre to the unit
 * asked for. Surface and job information arrive after construction, and the methods that use them
 * depend on those earlier calls.
 */
#include "PublicDevmodeSetting.h"

#include <cstring>

#include "JobInfoFormatter.h"
#include "StringUtil.h"

namespace {

struct Paper {
  const char16_t* name;
  SHORT dmPaper;
  DWORD width, height;  // tenths of a millimetre
};
const Paper kPapers[] = {
    {u"a4", DMPAPER_A4, 2100, 2970},    {u"a3", DMPAPER_A3, 2970, 4200},         {u"a5", DMPAPER_A5, 1480, 2100},
    {u"b5jis", DMPAPER_B5, 1820, 2570}, {u"letter", DMPAPER_LETTER, 2159, 2794}, {u"legal", DMPAPER_LEGAL, 2159, 3556},
};
const DWORD kMargin = 42;  // tenths of a millimetre

// Names match exactly, including case. The result points into the static table and is null for an
// unknown paper.
const Paper* findPaper(const std::u16string& name) {
  for (const Paper& p : kPapers)
    if (name == p.name) return &p;
  return nullptr;
}

// An inch is 254 tenths of a millimetre, and adding 127 rounds to the nearest dot: 2100 at 600 dpi
// gives 1260127 / 254 = 4961. The product is taken in 64 bits so that it cannot overflow a DWORD.
DWORD toUnit(DWORD tenths, DeviceSettingIF::Unit unit, DWORD resolution) {
  if (unit == DeviceSettingIF::TenthsMillimetre) return tenths;
  return static_cast<DWORD>((uint64_t(tenths) * resolution + 127) / 254);
}

}  // namespace

PublicDevmodeSetting::PublicDevmodeSetting(const DEVMODEW* dm, std::map<std::u16string, std::u16string> settings,
                                           std::shared_ptr<Printer> printer)
    : printer_(std::move(printer)) {
  std::map<std::u16string, std::u16string> base{{u"graphicsmode", u"vector"},  {u"resolution", u"600"},
                                                {u"orientation", u"portrait"}, {u"documentsize", u"a4"},
                                                {u"colorbw", u"color"},        {u"edgetoedgeprint", u"off"}};
  // A devmode smaller than the structure is ignored entirely, since its later fields may not be
  // there to read.
  if (dm && dm->dmSize >= sizeof(DEVMODEW)) {
    if (dm->dmFields & DM_ORIENTATION)
      base[u"orientation"] = dm->dmOrientation == DMORIENT_LANDSCAPE ? u"landscape" : u"portrait";
    if (dm->dmFields & DM_PAPERSIZE)
      for (const Paper& p : kPapers)
        if (p.dmPaper == dm->dmPaperSize) base[u"documentsize"] = p.name;
    if (dm->dmFields & DM_COLOR) base[u"colorbw"] = dm->dmColor == DMCOLOR_MONOCHROME ? u"blackandwhite" : u"color";
    // The DMRES quality constants are negative, so they fail the test below and leave 600.
    // Anything from 1200 up, such as 2400, becomes 1200.
    SHORT quality = (dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0 ? dm->dmYResolution : dm->dmPrintQuality;
    if ((dm->dmFields & (DM_PRINTQUALITY | DM_YRESOLUTION)) && quality >= 1200) base[u"resolution"] = u"1200";
    if (dm->dmFields & DM_COPIES) base[u"copies"] = Utf8ToWide(std::to_string(dm->dmCopies));
  }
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
  out = SIZEL{static_cast<LONG>(toUnit(p->width, unit, resolution)),
              static_cast<LONG>(toUnit(p->height, unit, resolution))};
  return true;
}

bool PublicDevmodeSetting::printableSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) {
  const Paper* p = findPaper(paper);
  if (!p) return false;
  // Both margins come off before the conversion, so rounding happens once: A4 at 600 dpi is 2016
  // tenths, or 4762 dots.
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

DWORD PublicDevmodeSetting::integer(const std::u16string& name) { return SurfaceValue(surface_.get(), name); }

void PublicDevmodeSetting::attachSurface(std::shared_ptr<DeviceSurface> surface) {
  // The first surface stays; later ones are ignored.
  if (!surface_) surface_ = std::move(surface);
}

bool PublicDevmodeSetting::computeBanding() {
  if (surface_) ComputeSurfaceBanding(*surface_);
  return true;
}

bool PublicDevmodeSetting::createJobInfo(const std::u16string& documentName, DWORD jobId) {
  jobInfo_ = std::make_shared<JobInfo>(documentName, jobId, printer_);
  return true;
}

void PublicDevmodeSetting::takeOverJobState(DeviceSettingIF& old) {
  // Both settings then share one JobInfo object. Another implementation of the interface leaves
  // the current one in place.
  if (auto* table = dynamic_cast<PublicDevmodeSetting*>(&old)) jobInfo_ = table->jobInfo_;
}

bool PublicDevmodeSetting::eventText(int event, DWORD page, std::string& out) {
  JobInfoFormatter f;
  if (event == 0) {
    // The map yields the settings sorted by name, so the text does not depend on the order in
    // which they were set.
    for (auto& s : settings_) f.add(s.first, s.second);
    if (jobInfo_) {
      jobInfo_->collect(f);
      f.add(u"printjobid", FormatInt(jobInfo_->jobId()));
    }
  } else if (event == 2) {
    f.add(u"page", Utf8ToWide(std::to_string(page)));
  }
  return f.format(out);
}

// Only the exact text "0" forbids printing; a missing entry permits it.
int PublicDevmodeSetting::printPermission() { return settingText(u"printpermission") == u"0" ? 0 : 1; }

DWORD PublicDevmodeSetting::noDrawObjects() {
  std::string v = WideToUtf8(settingText(u"NODRAW_OBJECT"));
  // Parsing is decimal and stops at the first other character, so "6" gives 6 but "0x6" gives 0.
  return v.empty() ? 0 : static_cast<DWORD>(std::strtoul(v.c_str(), nullptr, 10));
}
