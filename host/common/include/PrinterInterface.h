// The printer interface module of a printer's driver as the programs that
// play the print system load it: loaded while the object lives, its exports
// found by name. Besides the print system's own calls it answers, for a
// program that prints with named settings, the settings of a devmode by
// name, the same written back, and the items of the printer's model
// (SettingsApi.h).
#pragma once

#include <json/json.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "windows.h"

namespace tesnav::host {

class PrinterInterface {
 public:
  // Null when the module (native path) cannot be loaded with the flags of
  // LoadLibraryExW; GetLastError then tells why.
  static std::unique_ptr<PrinterInterface> load(const std::string& path, DWORD flags = 0);
  ~PrinterInterface();
  PrinterInterface(const PrinterInterface&) = delete;
  PrinterInterface& operator=(const PrinterInterface&) = delete;

  template <typename F>
  F find(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  // The size of the driver's devmode, as its conversion's size query tells
  // it for `printer`; 0 when it tells none.
  size_t devmodeSize(const std::u16string& printer) const;
  // The driver's default devmode of `printer`; empty with the system's
  // error code in `error` when the driver gives none.
  std::vector<BYTE> defaultDevmode(const std::u16string& printer, DWORD& error) const;
  // Replaces `devmode` by the driver's conversion of it for `printer`
  // (the model's checks and constraints applied); false, leaving it as it
  // was, when the conversion fails.
  bool convert(const std::u16string& printer, std::vector<BYTE>& devmode) const;

  // The settings (name to value) of a driver devmode; false when it is no
  // whole driver devmode or holds none. They follow from the devmode's
  // bytes alone: those of the devmode read last are kept, since a job reads
  // the same devmode's at several steps.
  bool settingsOf(const std::vector<BYTE>& devmode, Json::Value& settings) const;
  // Writes `settings` (the whole set) into the driver devmode `devmode`;
  // one whose settings are `changed` is left to the conversion to check
  // against the model. False when they do not fit.
  bool writeSettings(std::vector<BYTE>& devmode, const Json::Value& settings, bool changed) const;
  // The plug-ins' settings of `devmode` as the plug-ins of `printer` make
  // them with `chosen` (some of their items) chosen over them: a chosen
  // watermark brings its stored settings. False, leaving it as it was,
  // when the plug-ins cannot be run.
  bool choosePluginSettings(HANDLE printer, std::vector<BYTE>& devmode, const Json::Value& chosen) const;
  // The items of the model of `printer` (SettingsApi.h); false when its
  // database cannot be opened.
  bool modelItems(HANDLE printer, Json::Value& items) const;
  // The same for the items of `names` alone, labelled by their names.
  bool namedModelItems(HANDLE printer, const std::vector<std::string>& names, Json::Value& items) const;
  // What the job of the device context whose stamped devmode is `devmode`
  // takes from the job codes (SettingsApi.h): {"jobtype": ..., "given":
  // [names of the job-code settings that hold a value]}; false when the
  // driver cannot tell.
  bool jobCodeNames(HANDLE printer, const std::vector<BYTE>& devmode, Json::Value& names) const;
  // Whether the device options `printer` keeps read back: 0 none kept, 1
  // whole, 2 damaged (SettingsApi.h); 0 when the driver cannot tell.
  DWORD deviceSettingsState(HANDLE printer) const;

 private:
  explicit PrinterInterface(HMODULE module) : module_(module) {}
  HMODULE module_;
  // The devmode whose settings were read last, and those settings.
  mutable std::mutex readLock_;
  mutable std::vector<BYTE> readDevmode_;
  mutable Json::Value readSettings_;
};

}  // namespace tesnav::host
