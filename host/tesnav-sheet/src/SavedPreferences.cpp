#include "SavedPreferences.h"

#include <fcntl.h>
#include <json/json.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include <cstring>

#include "PrinterInterface.h"
#include "SettingNames.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "win/winddiui.h"
#include "winspool.h"

namespace {

// The public fields a sheet sets, each taken whole from one side.
struct Field {
  size_t offset, size;
};
const Field kPublicFields[] = {
    {offsetof(DEVMODEW, dmFields), 4},        {offsetof(DEVMODEW, dmOrientation), 2},
    {offsetof(DEVMODEW, dmPaperSize), 2},     {offsetof(DEVMODEW, dmPaperLength), 2},
    {offsetof(DEVMODEW, dmPaperWidth), 2},    {offsetof(DEVMODEW, dmScale), 2},
    {offsetof(DEVMODEW, dmCopies), 2},        {offsetof(DEVMODEW, dmDefaultSource), 2},
    {offsetof(DEVMODEW, dmPrintQuality), 2},  {offsetof(DEVMODEW, dmColor), 2},
    {offsetof(DEVMODEW, dmDuplex), 2},        {offsetof(DEVMODEW, dmYResolution), 2},
    {offsetof(DEVMODEW, dmTTOption), 2},      {offsetof(DEVMODEW, dmCollate), 2},
    {offsetof(DEVMODEW, dmFormName), sizeof(WCHAR) * CCHFORMNAME},
    {offsetof(DEVMODEW, dmNup), 4},           {offsetof(DEVMODEW, dmMediaType), 4},
    {offsetof(DEVMODEW, dmDitherType), 4},
};

bool changed(const std::vector<BYTE>& from, const std::vector<BYTE>& to, const Field& f) {
  return std::memcmp(from.data() + f.offset, to.data() + f.offset, f.size) != 0;
}

// `saved` with what the sheet changed from `opened` to `chosen` written over
// it: the public fields it changed and the named settings it changed. False
// when the three are not devmodes of one driver whose settings read.
bool mergeChanges(const tesnav::host::PrinterInterface& driver, const std::u16string& name,
                  const std::vector<BYTE>& opened, const std::vector<BYTE>& chosen, std::vector<BYTE>& saved) {
  if (opened.size() != chosen.size() || saved.size() != chosen.size() || chosen.size() < sizeof(DEVMODEW))
    return false;
  Json::Value before, after, now;
  if (!driver.settingsOf(opened, before) || !driver.settingsOf(chosen, after) || !driver.settingsOf(saved, now))
    return false;
  for (const Field& f : kPublicFields)
    if (changed(opened, chosen, f)) std::memcpy(saved.data() + f.offset, chosen.data() + f.offset, f.size);
  for (const std::string& setting : after.getMemberNames())
    if (!(before[setting] == after[setting])) now[setting] = after[setting];
  for (const std::string& setting : before.getMemberNames())
    if (!after.isMember(setting)) now.removeMember(setting);
  return driver.writeSettings(saved, now, true) && driver.convert(name, saved);
}

// One sheet of a printer saves at a time, across processes: an exclusive
// lock on a file of the printer's own under the stand-in root.
class SaveLock {
 public:
  explicit SaveLock(const std::u16string& printer) {
    uint64_t hash = 1469598103934665603ull;
    for (char16_t c : tesnav::cli::folded(printer)) hash = (hash ^ c) * 1099511628211ull;
    char name[48];
    std::snprintf(name, sizeof name, "/preferences-%016llx.lock", static_cast<unsigned long long>(hash));
    fd_ = tesnav::openStoreFile(tesnav::rootSubfolder("tesnav-sheet") + name, O_RDWR | O_CREAT);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~SaveLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::vector<BYTE> savedUserDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (!needed || !GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
  const auto* dm = reinterpret_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode);
  if (!dm) return {};
  const auto* pub = reinterpret_cast<const DEVMODEW*>(dm);
  const size_t size = size_t(pub->dmSize) + pub->dmDriverExtra;
  if (dm < info.data() || size > size_t(info.data() + info.size() - dm)) return {};
  return std::vector<BYTE>(dm, dm + size);
}

bool savePreferences(const tesnav::host::PrinterInterface& driver, HANDLE printer, const std::u16string& name,
                     const std::vector<BYTE>& opened, const std::vector<BYTE>& chosen, DWORD& error) {
  SaveLock lock(name);
  std::vector<BYTE> result = chosen;
  std::vector<BYTE> saved = savedUserDevmode(printer);
  // Saved since the sheet opened (by another sheet): only this sheet's own
  // changes go over it.
  if (!opened.empty() && saved != opened && mergeChanges(driver, name, opened, chosen, saved)) result.swap(saved);
  PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(result.data())};
  if (SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0)) return true;
  error = GetLastError();
  return false;
}
