#include "ValidatedDevmode.h"

#include "DrvDevmode.h"
#include "PackedBlob.h"
#include "tesnav/Paths.h"
#include "win/winddiui.h"

namespace {

using ConvertDevModeFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*, DWORD);

bool settingsOf(const std::vector<BYTE>& devmode, Json::Value& settings)
{
    if (devmode.size() < kDrvDevmodeSize) return false;
    const auto* dm = reinterpret_cast<const DrvDevmode_S*>(devmode.data());
    std::vector<uint8_t> text;
    if (!DecompressWithLengthPrefix(dm->devmodeStream, kDevmodeStreamSize, &text)) return false;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* begin = reinterpret_cast<const char*>(text.data());
    return reader->parse(begin, begin + text.size(), &settings, &errors) && settings.isObject();
}

}  // namespace

bool ValidateJobDevmode(const std::string& printerInterface, const std::u16string& printer,
                        std::vector<BYTE>& devmode, Json::Value& settings)
{
    if (printerInterface.empty()) return false;
    HMODULE ui = LoadLibraryExW(tesnav::windowsPath(printerInterface).c_str(), nullptr, 0);
    if (!ui) return false;
    auto convert = reinterpret_cast<ConvertDevModeFn>(reinterpret_cast<void*>(GetProcAddress(ui, "DrvConvertDevMode")));
    std::vector<BYTE> converted(kDrvDevmodeSize, 0);
    LONG size = static_cast<LONG>(converted.size());
    std::u16string name = printer;
    bool ok = convert && devmode.size() >= kDrvDevmodeSize &&
              convert(&name[0], reinterpret_cast<PDEVMODEW>(devmode.data()), reinterpret_cast<PDEVMODEW>(converted.data()),
                      &size, CDM_CONVERT) &&
              settingsOf(converted, settings);
    FreeLibrary(ui);
    if (ok) devmode.swap(converted);
    return ok;
}

Json::Value DevmodeSettings(const std::vector<BYTE>& devmode)
{
    Json::Value settings;
    return settingsOf(devmode, settings) ? settings : Json::Value(Json::objectValue);
}
