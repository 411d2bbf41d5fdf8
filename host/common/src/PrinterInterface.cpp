/*
 * Wraps a driver's interface module: it loads the library, looks up exports by name at each call,
 * and turns their C buffers into vectors and JSON. A missing export is an ordinary outcome,
 * reported as false, zero or an empty result. The reading methods pass a small lambda to
 * `answered`, which fetches the text and parses it, and then check that the JSON has the expected
 * shape. The last settings read are kept under a lock, so asking again about the same devmode does
 * not call the driver.
 */
#include "PrinterInterface.h"

#include <functional>
#include <memory>

#include "AnswerJson.h"
#include "ExportAnswer.h"
#include "SettingsApi.h"
#include "tesnav/Paths.h"
#include "winddi.h"
#include "winspool.h"

namespace tesnav::host {
namespace {

using ConvertDevModeFn = BOOL(WINAPI*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
constexpr DWORD kConvert = 1;        // CDM_CONVERT
constexpr DWORD kDriverDefault = 4;  // CDM_DRIVER_DEFAULT

// Compact JSON text.
std::u16string compact(const Json::Value& value) {
  // Built on the first call and shared by later ones; the empty indentation keeps the writer from
  // spreading the text over lines.
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return b;
  }();
  return tesnav::utf16FromUtf8(Json::writeString(builder, value));
}

// Room first offered for the settings of a devmode and for a model's items
// (characters): enough for the usual answer, so that the export does its
// work once.
constexpr DWORD kSettingsRoom = 4096;
constexpr DWORD kItemsRoom = 256 * 1024;

// The JSON text an export answers.
bool answered(const std::function<BOOL(char16_t*, DWORD, DWORD*)>& ask, DWORD room, Json::Value& value) {
  std::u16string text;
  return AnsweredText(ask, room, text) && ParseAnswerJson(text, value);
}

}  // namespace

std::unique_ptr<PrinterInterface> PrinterInterface::load(const std::string& path, DWORD flags) {
  if (path.empty()) return nullptr;
  // runEvent reads GetLastError after a null result, so the failure path makes no further system
  // calls.
  HMODULE module = LoadLibraryExW(tesnav::windowsPath(path).c_str(), nullptr, flags);
  if (!module) return nullptr;
  return std::unique_ptr<PrinterInterface>(new PrinterInterface(module));
}

// Function pointers obtained through `find` are dead once the library is freed, so none may
// outlive this object.
PrinterInterface::~PrinterInterface() { FreeLibrary(module_); }

size_t PrinterInterface::devmodeSize(const std::u16string& printer) const {
  auto convert = find<ConvertDevModeFn>("DrvConvertDevMode");
  if (!convert) return 0;
  std::u16string name = printer;
  LONG size = 0;
  // Called without an output buffer just to learn the size; the return value is ignored because
  // what counts is the number written back.
  convert(&name[0], nullptr, nullptr, &size, kDriverDefault);
  return size > 0 ? static_cast<size_t>(size) : 0;
}

// `error` is set only when the driver's conversion itself fails. A missing export or a zero size
// also gives an empty vector but leaves it 0, and storeDefaultDevmode then reports no error code.
std::vector<BYTE> PrinterInterface::defaultDevmode(const std::u16string& printer, DWORD& error) const {
  error = 0;
  auto convert = find<ConvertDevModeFn>("DrvConvertDevMode");
  const size_t size = devmodeSize(printer);
  if (!convert || size == 0) return {};
  std::u16string name = printer;
  std::vector<BYTE> devmode(size, 0);
  LONG needed = static_cast<LONG>(size);
  if (!convert(&name[0], nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), &needed, kDriverDefault)) {
    error = GetLastError();
    return {};
  }
  return devmode;
}

bool PrinterInterface::convert(const std::u16string& printer, std::vector<BYTE>& devmode) const {
  auto convert = find<ConvertDevModeFn>("DrvConvertDevMode");
  const size_t size = devmodeSize(printer);
  // A devmode shorter than the driver's own size is refused. A longer one is accepted and comes
  // back cut to that size: 320 bytes given to a driver that wants 300 return as 300.
  if (!convert || size == 0 || devmode.size() < size) return false;
  std::vector<BYTE> converted(size, 0);
  LONG needed = static_cast<LONG>(size);
  std::u16string name = printer;
  if (!convert(&name[0], reinterpret_cast<DEVMODEW*>(devmode.data()), reinterpret_cast<DEVMODEW*>(converted.data()),
               &needed, kConvert))
    return false;
  // The caller's bytes change only here, after the driver has succeeded.
  devmode.swap(converted);
  return true;
}

// Use `settings` only when this returns true: an answer that parses but is not an object is
// refused after it was written there.
bool PrinterInterface::settingsOf(const std::vector<BYTE>& devmode, Json::Value& settings) const {
  auto read = find<TUI_GetDevmodeSettingsFn>("TUI_GetDevmodeSettings");
  if (!read || devmode.empty()) return false;
  // Held across the driver call too, so the kept devmode and its settings always change as a pair
  // and reads on this object run one at a time.
  std::lock_guard<std::mutex> hold(readLock_);
  if (devmode == readDevmode_) {
    settings = readSettings_;
    return true;
  }
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  const DWORD size = static_cast<DWORD>(devmode.size());
  if (!answered([&](char16_t* text, DWORD capacity, DWORD* needed) { return read(dm, size, text, capacity, needed); },
                kSettingsRoom, settings) ||
      !settings.isObject())
    return false;
  // Only a good answer is kept; after a failure the previous pair stays and the next call asks the
  // driver again.
  readDevmode_ = devmode;
  readSettings_ = settings;
  return true;
}

// The driver writes into the caller's bytes directly and is given their size, so the devmode keeps
// its length.
bool PrinterInterface::writeSettings(std::vector<BYTE>& devmode, const Json::Value& settings, bool changed) const {
  auto write = find<TUI_SetDevmodeSettingsFn>("TUI_SetDevmodeSettings");
  if (!write || devmode.empty()) return false;
  const std::u16string text = compact(settings);
  return write(reinterpret_cast<DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()), text.c_str(),
               changed ? TRUE : FALSE) != FALSE;
}

bool PrinterInterface::choosePluginSettings(HANDLE printer, std::vector<BYTE>& devmode,
                                            const Json::Value& chosen) const {
  auto choose = find<TUI_ChoosePluginSettingsFn>("TUI_ChoosePluginSettings");
  if (!choose || devmode.empty()) return false;
  // The driver works on a copy, so a refused choice leaves the caller's devmode untouched.
  std::vector<BYTE> changed = devmode;
  const std::u16string text = compact(chosen);
  if (!choose(printer, reinterpret_cast<DEVMODEW*>(changed.data()), static_cast<DWORD>(changed.size()),
              text.c_str()))
    return false;
  devmode.swap(changed);
  return true;
}

bool PrinterInterface::namedModelItems(HANDLE printer, const std::vector<std::string>& names,
                                       Json::Value& items) const {
  auto read = find<TUI_GetNamedModelItemsFn>("TUI_GetNamedModelItems");
  if (!read) return false;
  Json::Value list(Json::arrayValue);
  // The names travel as one JSON array of strings; with no names the export is asked with "[]".
  for (const std::string& name : names) list.append(name);
  const std::u16string asked = compact(list);
  return answered(
             [&](char16_t* text, DWORD capacity, DWORD* needed) {
               return read(printer, asked.c_str(), text, capacity, needed);
             },
             kItemsRoom, items) &&
         items.isArray();
}

bool PrinterInterface::modelItems(HANDLE printer, Json::Value& items) const {
  auto read = find<TUI_GetModelItemsFn>("TUI_GetModelItems");
  if (!read) return false;
  return answered([&](char16_t* text, DWORD capacity, DWORD* needed) { return read(printer, text, capacity, needed); },
                  kItemsRoom, items) &&
         items.isArray();
}

// Unlike settingsOf, this passes an empty devmode on to the driver with size 0, and the answer
// must be an object, not an array.
bool PrinterInterface::jobCodeNames(HANDLE printer, const std::vector<BYTE>& devmode, Json::Value& names) const {
  auto read = find<TUI_GetJobCodeNamesFn>("TUI_GetJobCodeNames");
  if (!read) return false;
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  const DWORD size = DWORD(devmode.size());
  return answered([&](char16_t* text, DWORD capacity,
                      DWORD* needed) { return read(printer, dm, size, text, capacity, needed); },
                  kSettingsRoom, names) &&
         names.isObject();
}

DWORD PrinterInterface::deviceSettingsState(HANDLE printer) const {
  auto read = find<TUI_GetDeviceSettingsStateFn>("TUI_GetDeviceSettingsState");
  // Zero also stands for a driver without this export, so a caller cannot tell the two apart.
  return read ? read(printer) : 0;
}

}  // namespace tesnav::host
