/*
 * Takes a printer's section out of an ini settings file, then applies its values to the
 * capabilities database and stores a customization file in the printer's data. load has to run
 * first, because it fills the values and the path that applyToCapsDB and storeCustomization use.
 * Once found, the section is removed, so it is consumed by one load, and the file is deleted when
 * no section remains.
 */
#include "DefaultUserSettings.h"

#include <cstdio>
#include <new>

#include "CapsDBIF.h"
#include "IniFile.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "SharedFile.h"
#include "StringUtil.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace {

const char16_t kBaseKey[] = u"PrinterDriverData";

// Pairs a key of the settings file with the database item that receives its value.
struct KeyItem {
  const char16_t* key;
  const char16_t* item;
};
const KeyItem kKeyTable[] = {
    {u"SetUserCode", u"usercode"},
    {u"SetUserID", u"userid"},
    {u"SetOwnerID", u"username"},
    {u"SetAuthenticationMode", u"userauthentication"},
    {u"SetAuthenticationUserName", u"loginusername"},
    {u"SetAuthenticationSecureMode", u"withencryption"},
    {u"SetAuthenticationNetworkKey", u"driverencryptionkey"},
};

const char16_t* const kPopupItems[] = {u"popup_jobtype", u"popup_usercode", u"popup_authentications",
                                       u"popup_billingcode", u"popup_singlesignon"};

bool IsOnOffItem(const std::u16string& item) { return item == u"userauthentication" || item == u"withencryption"; }

FILE* OpenForReading(const std::u16string& path) { return std::fopen(tesnav::nativePath(path).c_str(), "rb"); }

// Holds the named mutex of the settings file while its section is read and
// removed, so two printers initialised together never both take a section.
class SettingsFileLock {
 public:
  explicit SettingsFileLock(const std::u16string& path) {
    // A mutex name can't contain backslashes beyond its namespace prefix, so C:\a\b.ini becomes
    // DefaultUserSettings:C:/a/b.ini.
    std::u16string name = u"DefaultUserSettings:" + ReplaceAll(path, u"\\", u"/");
    m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    // If the mutex isn't obtained within ten seconds, held() is false and load leaves the file
    // untouched.
    if (m_mutex && WaitForSingleObject(m_mutex, 10000) != WAIT_OBJECT_0) {
      CloseHandle(m_mutex);
      m_mutex = nullptr;
    }
  }
  ~SettingsFileLock() {
    if (m_mutex) {
      ReleaseMutex(m_mutex);
      CloseHandle(m_mutex);
    }
  }
  bool held() const { return m_mutex != nullptr; }

 private:
  HANDLE m_mutex = nullptr;
};

}  // namespace

// Accepts a bare name such as a.ucf and refuses sub\a.ucf, C:a.ucf and the dot names, so the
// result stays directly in the folder it is appended to.
bool IsPlainFileName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"\\/:") == std::u16string::npos;
}

DefaultUserSettings::DefaultUserSettings(const std::u16string& installFolder, const std::u16string& moduleBaseName,
                                         CriticalSection* lock, PrinterHandle* printer)
    : m_installFolder(installFolder), m_moduleBaseName(moduleBaseName), m_lock(lock), m_printer(printer) {}

DefaultUserSettings::~DefaultUserSettings() = default;

// An absent file, section or lock counts as success; only running out of memory gives false.
bool DefaultUserSettings::load() {
  try {
    // Set before the early returns, so the default path exists even without a settings file. The
    // folder must end in a separator, since none is added.
    m_customizationPath = m_installFolder + m_moduleBaseName + u".ucf";
    if (m_installFolder.empty() || !m_printer) return true;
    const std::u16string path = settingsPath();
    SettingsFileLock lock(path);
    if (!lock.held()) return true;
    FILE* probe = OpenForReading(path);
    if (!probe) return true;
    IniFile ini;
    if (ini.loadFile(probe) != 0) return true;

    const std::u16string printerName = m_printer->getPrinterName();
    for (const KeyItem& pair : kKeyTable) m_keys[pair.key] = pair.item;
    bool haveSection = false;
    for (const auto& pair : m_keys) {
      const char16_t* value = ini.getValue(printerName.c_str(), pair.first.c_str());
      if (!value) continue;
      haveSection = true;
      std::u16string text = value;
      // Only the exact text 1 means on; anything else, empty included, becomes off.
      if (IsOnOffItem(pair.second)) text = (text == u"1") ? u"on" : u"off";
      m_values[pair.second] = text;
    }
    if (const char16_t* ucf = ini.getValue(printerName.c_str(), u"defaultUCF")) {
      haveSection = true;
      // Only a file of the installation: anything else is not read.
      m_customizationPath = IsPlainFileName(ucf) ? m_installFolder + ucf : std::u16string();
    }
    if (!haveSection) {
      // A section without known keys still belongs to this printer.
      WCHAR probeBuffer[4] = {};
      // Four characters are enough because only existence matters: a cut-off result still returns
      // more than zero.
      haveSection = GetPrivateProfileSectionW(printerName.c_str(), probeBuffer, 4, path.c_str()) > 0;
    }
    if (!haveSection) return true;  // the file is kept for the printer it names

    // A null key deletes the whole section, which is why all values are read out beforehand.
    WritePrivateProfileStringW(printerName.c_str(), nullptr, nullptr, path.c_str());
    WCHAR names[8] = {};
    if (GetPrivateProfileSectionNamesW(names, 8, path.c_str()) == 0) DeleteFileW(path.c_str());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DefaultUserSettings::storeCustomization() {
  if (m_customizationPath.empty() || !m_printer) return false;
  RegistoryAccess registry(m_printer, m_lock, kBaseKey);
  std::vector<uint8_t> existing;
  // A customization already stored is left alone and reported as success, without reading the
  // file.
  if (registry.getBinary(u"UI_Customize", existing, u"capsdb_scope") && !existing.empty()) return true;
  ByteVector bytes;
  if (!SharedFile::read(m_customizationPath, bytes) || bytes.empty()) return false;
  return registry.setPrinterDataBinary(u"UI_Customize", bytes, u"capsdb_scope");
}

void DefaultUserSettings::applyToCapsDB(CapsDBIF* capsDB) {
  if (!capsDB) return;
  for (const auto& pair : m_values) capsDB->setItemCurrentValue(pair.first.c_str(), pair.second.c_str(), 1);
  // The settings are applied first, so these reads see their effect. The first item that is on
  // sets EnablePopup and ends the scan; if none is on, the stored value isn't touched.
  for (const char16_t* item : kPopupItems) {
    char16_t* value = capsDB->getItemCurrentValue(item);
    if (!value) continue;
    // Compared before releaseStream hands the text back.
    const bool on = std::u16string(value) == u"on";
    capsDB->releaseStream(value);
    if (on) {
      if (m_printer) {
        RegistoryAccess registry(m_printer, m_lock, kBaseKey);
        registry.setInt(u"EnablePopup", 1, u"gr_scope");
      }
      return;
    }
  }
}
