/*
 * Fills a list box with driver details followed by the licence text. update puts the rows from
 * driverLines first and appends those from licenseLines, which reads the text from local storage
 * and wraps it to the list's width. Rows are pairs of a key and a text, and both go to insertItem
 * in that order. Without metadata or driver information driverLines returns nothing, and update
 * then leaves the list untouched, licence text included.
 */
#include "LicenseCoordinator.h"

#include <regex>

#include "DataModel.h"
#include "DialogUnitScale.h"
#include "DriverInfo.h"
#include "FileVersion.h"
#include "LangDB.h"
#include "ListBoxComponent.h"
#include "LocalStorage.h"
#include "MetaDataIF.h"
#include "ResourceUri.h"
#include "StringUtil.h"
#include "Wordings.h"

LicenseCoordinator::LicenseCoordinator(const std::u16string& name, std::shared_ptr<DataModel> model, HWND window,
                                       std::shared_ptr<LocalStorage> storage, MetaDataIF* metaData,
                                       std::shared_ptr<DriverInfo> driverInfo, std::u16string licenseUri)
    : Coordinator(name, std::move(model), window),
      storage_(std::move(storage)),
      metaData_(metaData),
      driverInfo_(std::move(driverInfo)),
      licenseUri_(std::move(licenseUri)) {}

std::shared_ptr<LicenseCoordinator> LicenseCoordinator::create(
    const std::u16string& name, std::shared_ptr<DataModel> model, HWND window, std::shared_ptr<LocalStorage> storage,
    MetaDataIF* metaData, std::shared_ptr<DriverInfo> driverInfo, const std::u16string& licenseUri) {
  return createCoordinator<LicenseCoordinator>(name, std::move(model), window, std::move(storage), metaData,
                                               std::move(driverInfo), licenseUri);
}

void LicenseCoordinator::setComponent(const std::shared_ptr<ListBoxComponent>& list) {
  if (!list_ && list) list_ = list;
}

// The whole text must have the form number/number/year, and the last group is returned as written:
// "3/15/2021" gives "2021" and "3/15/21" gives "21". Anything else, such as "2021-03-15" or an
// empty text, gives "2008".
std::u16string LicenseCoordinator::copyrightYear(const std::u16string& date) {
  static const std::regex pattern("[0-9]{1,2}/[0-9]{1,2}/([0-9]+)");
  std::smatch match;
  const std::string text = WideToUtf8(date);
  return std::regex_match(text, match, pattern) ? Utf8ToWide(match[1].str()) : u"2008";
}

std::u16string LicenseCoordinator::wording(const std::u16string& key) { return wordingOf(metaData_, key, u""); }

// Returns an empty text when there is no metadata, language database or language, which sends
// licenseLines straight to the common file.
std::u16string LicenseCoordinator::sheetLanguage() {
  LangDB* lang = metaData_ ? metaData_->getLangDB(0) : nullptr;
  const char16_t* language = lang ? lang->getLanguage() : nullptr;
  return language ? std::u16string(language) : std::u16string();
}

// Dereferences driverInfo_ without a check, as moduleVersion does; driverLines tests the pointer
// before calling either.
std::u16string LicenseCoordinator::printerData(const std::u16string& name) {
  std::u16string value;
  driverInfo_->getPrinterDataString(name, value, u"common_scope");
  return value;
}

std::u16string LicenseCoordinator::moduleVersion(const char16_t* key, const char16_t* section) {
  const std::unique_ptr<FileVersion> version = FileVersion::create(driverInfo_->getModuleConfigPath(key, section));
  // A module without version information yields an empty text, so its row still appears with
  // nothing after the tab.
  return version ? version->getString(u"FileVersion") : std::u16string();
}

std::vector<LicenseCoordinator::Line> LicenseCoordinator::driverLines() {
  std::vector<Line> lines;
  if (!metaData_ || !driverInfo_) return lines;
  const Line blank{u"br", u""};
  lines.push_back({u"modelname", driverInfo_->getDriverName()});
  lines.push_back({u"version", wording(u"about_version") + u"\t" + printerData(u"DriverProductVersion")});
  lines.push_back({u"license", wording(u"about_copyright") + u"2007-" + copyrightYear(printerData(u"Date")) + u" " +
                                   wording(u"about_company") + u" " + wording(u"about_allrightsreserved")});
  lines.push_back(blank);
  const ItemRecord customized = model() ? model()->getItem(u"customize_enable") : nullptr;
  // The value becomes part of the wording key: "off" looks up "about_configured_off". A missing
  // item or model counts as "off".
  const std::u16string state = customized ? recordText(customized->currentValue) : u"off";
  lines.push_back({u"configured", wording(u"about_configured") + wording(u"about_configured_" + state)});
  lines.push_back(blank);
  lines.push_back(blank);
  const struct {
    const char16_t* key;
    const char16_t* iniKey;
    const char16_t* section;
    const char16_t* wordingKey;
  } modules[] = {{u"uicore_version", u"UICore_DllName", u"ui_scope", u"about_uicore_version"},
                 {u"grcore_version", u"GraphicsCore_DllName", u"gr_scope", u"about_grcore_version"}};
  // A module gets a row only if the configuration gives a path for it.
  for (const auto& module : modules)
    if (!driverInfo_->getModuleConfigPath(module.iniKey, module.section).empty())
      lines.push_back({module.key, wording(module.wordingKey) + u"\t" + moduleVersion(module.iniKey, module.section)});
  // Three blank rows separate these details from the licence text that update appends.
  lines.insert(lines.end(), 3, blank);
  return lines;
}

std::vector<LicenseCoordinator::Line> LicenseCoordinator::licenseLines(HWND window, int32_t width) {
  std::vector<Line> lines;
  if (!storage_) return lines;
  std::u16string section = u"gui/license";
  std::u16string name = u"license.txt";
  std::vector<uint8_t> bytes;
  // A resource URI replaces both the section and the file name, and the search for a language copy
  // is skipped.
  if (ResourceUriResolver::isResourceUri(licenseUri_)) {
    const LocalUriParts parts = ResourceUriResolver::splitLocalUri(licenseUri_);
    section = parts.section;
    name = parts.name;
  } else {
    // The driver's licence file has a copy for each language that words its
    // heading and introduction (the notices stay as their authors wrote
    // them); a language without one reads the common file.
    const std::u16string language = sheetLanguage();
    if (!language.empty()) storage_->readFile(bytes, section + u"/" + language, name);
  }
  // Empty bytes mean that no language copy was read or that a URI was given, so this is the
  // fallback in one case and the first read in the other.
  if (bytes.empty()) storage_->readFile(bytes, section, name);
  const std::u16string text = Utf8ToWide(std::string(bytes.begin(), bytes.end()));
  // Lines are split first and then wrapped, so the breaks in the file survive. Keys count finished
  // rows, not source lines: if the first line wraps into two pieces they become "oss0" and "oss1",
  // and the next line starts at "oss2".
  for (const std::u16string& line : SplitString(text, u"\n", false))
    for (const std::u16string& piece : SplitString(WrapText(line, width, window), u"\n", false))
      lines.push_back({u"oss" + std::u16string(Utf8ToWide(std::to_string(lines.size()))), piece});
  return lines;
}

void LicenseCoordinator::update() {
  try {
    if (!list_) return;
    std::vector<Line> lines = driverLines();
    if (lines.empty()) return;
    RECT rect{};
    GetClientRect(list_->getHwnd(), &rect);
    // The text is wrapped 25 pixels narrower than the client area; a width of 400 gives 375.
    for (Line& line : licenseLines(list_->getHwnd(), rect.right - rect.left - 25)) lines.push_back(std::move(line));
    for (const Line& line : lines) list_->insertItem(line.first, line.second);
  } catch (...) {
  }
}
