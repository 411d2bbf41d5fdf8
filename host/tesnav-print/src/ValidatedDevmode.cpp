#include "ValidatedDevmode.h"

#include "PrivateDevmode.h"
#include "tesnav/Paths.h"
#include "win/winddiui.h"

namespace {

using ConvertDevModeFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*, DWORD);

}  // namespace

bool ValidateJobDevmode(const std::string& printerInterface, const std::u16string& printer, std::vector<BYTE>& devmode,
                        Json::Value& settings) {
  if (printerInterface.empty()) return false;
  HMODULE ui = LoadLibraryExW(tesnav::windowsPath(printerInterface).c_str(), nullptr, 0);
  if (!ui) return false;
  auto convert = reinterpret_cast<ConvertDevModeFn>(reinterpret_cast<void*>(GetProcAddress(ui, "DrvConvertDevMode")));
  std::vector<BYTE> converted(PrivateDevmodeSize(), 0);
  LONG size = static_cast<LONG>(converted.size());
  std::u16string name = printer;
  bool ok = convert && devmode.size() >= PrivateDevmodeSize() &&
            convert(&name[0], reinterpret_cast<PDEVMODEW>(devmode.data()),
                    reinterpret_cast<PDEVMODEW>(converted.data()), &size, CDM_CONVERT) &&
            ReadPrivateSettings(converted, settings);
  FreeLibrary(ui);
  if (ok) devmode.swap(converted);
  return ok;
}

Json::Value DevmodeSettings(const std::vector<BYTE>& devmode) {
  Json::Value settings;
  return ReadPrivateSettings(devmode, settings) ? settings : Json::Value(Json::objectValue);
}
