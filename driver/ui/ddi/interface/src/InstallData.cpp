/*
 * Applies JSON files delivered with the driver: InstallData writes their values into a printer's
 * data, and DriverRegistration copies a list of models into an INI file in the system folder.
 * InstallData::apply takes parsed JSON and walks it as section, scope, value name and an array of
 * type, text and optional flag; writeValue then picks the registry call by type.
 * DriverRegistration::run finds and parses its own file through InstallFilePath and
 * ReadInstallJson.
 */
#include "InstallData.h"

#include <vector>

#include "DefaultUserSettings.h"
#include "Encrypt.h"
#include "JsonHelper.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "SharedFile.h"
#include "StringUtil.h"
#include "windows.h"

namespace {

const char16_t kBaseKey[] = u"PrinterDriverData";

// Elements that are not strings are dropped and the rest move up, so ["REG_DWORD", 5] yields one
// string and applySection skips it as too short.
std::vector<std::u16string> StringElements(const Json::Value& value) {
  std::vector<std::u16string> strings;
  if (!value.isArray()) return strings;
  for (const Json::Value& element : value) {
    if (element.isString()) strings.push_back(Utf8ToWide(element.asString()));
  }
  return strings;
}

std::u16string MemberString(const Json::Value& entry, const char* name) {
  if (!entry.isObject()) return u"";
  // find returns null for a missing member and adds nothing; the object check comes first because
  // it may not be called on other kinds of value.
  const Json::Value* member = entry.find(name, name + std::char_traits<char>::length(name));
  return (member && member->isString()) ? Utf8ToWide(member->asString()) : std::u16string();
}

}  // namespace

// The parts are joined as they are, so moduleFolder must end with its separator. A refused name
// gives an empty path, which ReadInstallJson turns into false.
std::u16string InstallFilePath(const std::u16string& moduleFolder, const std::u16string& baseName,
                               const std::u16string& extension) {
  if (moduleFolder.empty() || !IsPlainFileName(baseName + extension)) return u"";
  return moduleFolder + baseName + extension;
}

// root is assigned only on success; after a failure it still holds what the caller had in it.
bool ReadInstallJson(const std::u16string& path, Json::Value& root) {
  if (path.empty()) return false;
  ByteVector bytes;
  if (!SharedFile::read(path, bytes)) return false;
  std::unique_ptr<JsonHelper> json = JsonHelper::createFromBytes(bytes, path);
  if (!json) return false;
  root = json->root();
  return true;
}

InstallData::InstallData(PrinterHandle* printer, CriticalSection* lock, Encrypt* encrypt)
    : m_printer(printer), m_lock(lock), m_encrypt(encrypt) {}

bool InstallData::apply(const Json::Value& root) {
  if (!root.isObject() || root.getMemberNames().empty()) return false;
  const bool result = applySection(root, "common");
  if (m_printer) {
    const std::u16string driver = m_printer->getDriverName();
    // The driver's own section comes second so that its values replace those of "common" with the
    // same scope and name. Its outcome does not affect the result, since a file need not have a
    // section for this driver.
    if (!driver.empty()) applySection(root, WideToUtf8(driver));
  }
  return result;
}

bool InstallData::applySection(const Json::Value& root, const std::string& section) {
  if (!root.isObject() || !root.isMember(section)) return false;
  const Json::Value& scopes = root[section];
  if (!scopes.isObject()) return false;
  bool result = false;
  // getMemberNames gives the names in ascending byte order.
  for (const std::string& scopeName : scopes.getMemberNames()) {
    const Json::Value& values = scopes[scopeName];
    if (!values.isObject()) continue;
    // The scope called "root" in the JSON stands for the empty scope.
    const std::u16string scope = scopeName == "root" ? std::u16string() : Utf8ToWide(scopeName);
    for (const std::string& valueName : values.getMemberNames()) {
      const std::vector<std::u16string> strings = StringElements(values[valueName]);
      if (strings.size() < 2) continue;
      result = writeValue(scope, Utf8ToWide(valueName), strings[0], strings[1],
                          strings.size() > 2 ? strings[2] : std::u16string());
    }
  }
  return result;
}

// Writes one value. A type other than REG_DWORD and REG_BINARY is stored as a string, and a binary
// value that comes out empty is not written.
bool InstallData::writeValue(const std::u16string& scope, const std::u16string& name, const std::u16string& type,
                             const std::u16string& text, const std::u16string& flag) {
  if (!m_printer || !m_printer->get()) return false;
  RegistoryAccess registry(m_printer, m_lock, kBaseKey);
  if (type == u"REG_DWORD") return registry.setInt(name, ParseLong(text), scope);
  if (type == u"REG_BINARY") {
    std::vector<uint8_t> bytes;
    if (flag == u"encrypt") {
      if (!m_encrypt) return false;
      std::vector<BYTE> source;
      // The text goes in as UTF-16 bytes, low byte first, closed by a two-byte null: "AB" becomes
      // 41 00 42 00 00 00 in hex.
      for (char16_t unit : text) {
        source.push_back(static_cast<BYTE>(unit & 0xFF));
        source.push_back(static_cast<BYTE>(unit >> 8));
      }
      source.push_back(0);
      source.push_back(0);
      bytes = m_encrypt->translateD(source);
    } else {
      // Each character gives one byte, a digit its value and anything else 0: "105" becomes the
      // bytes 1, 0, 5.
      for (char byte : WideToUtf8(text)) bytes.push_back((byte >= '0' && byte <= '9') ? byte - '0' : 0);
    }
    if (bytes.empty()) return false;
    return registry.setPrinterDataBinary(name, bytes, scope);
  }
  return registry.setPrinterDataValue(name, text, scope);
}

DriverRegistration::DriverRegistration(const std::u16string& moduleFolder, const std::u16string& moduleBaseName)
    : m_folder(moduleFolder), m_baseName(moduleBaseName) {}

DriverRegistration::~DriverRegistration() = default;

std::u16string DriverRegistration::registrationIniPath() {
  WCHAR folder[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  // On success the length leaves out the terminating null; when the buffer is too small it is the
  // size required, which the second test catches.
  if (length == 0 || length >= MAX_PATH) return u"";
  return std::u16string(folder, length) + u"\\system32\\tesdb.ini";
}

// Throws when the JSON file can't be read or parsed, but returns false when the path or the list
// is missing. Each model becomes an INI section with three keys.
bool DriverRegistration::run() {
  Json::Value root;
  if (!ReadInstallJson(InstallFilePath(m_folder, m_baseName, u".tdj"), root))
    throw InitialisationError("Bad Allocation : JsonHelper.");
  const std::u16string iniPath = registrationIniPath();
  if (iniPath.empty()) return false;
  SharedFile::createDirectories(iniPath.substr(0, iniPath.find_last_of(u'\\')));
  bool result = false;
  const Json::Value& list = root.isObject() ? root["ini_list"] : Json::Value::nullSingleton();
  if (!list.isArray()) return false;
  for (const Json::Value& entry : list) {
    const std::vector<std::u16string> models =
        entry.isObject() ? StringElements(entry["PrinterModelName"]) : std::vector<std::u16string>();
    // A missing member gives an empty string, so its key is written with an empty value; a null
    // pointer would make WritePrivateProfileStringW delete the key.
    const std::u16string loadDll = MemberString(entry, "LoadDll");
    const std::u16string resDll = MemberString(entry, "ResDll");
    const std::u16string version = MemberString(entry, "Version");
    for (const std::u16string& model : models) {
      WritePrivateProfileStringW(model.c_str(), u"LoadDll", loadDll.c_str(), iniPath.c_str());
      WritePrivateProfileStringW(model.c_str(), u"ResDll", resDll.c_str(), iniPath.c_str());
      result = WritePrivateProfileStringW(model.c_str(), u"Version", version.c_str(), iniPath.c_str()) != FALSE;
    }
  }
  return result;
}
