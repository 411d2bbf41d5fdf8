/*
 * Has the driver convert a job's devmode and reads out its settings.
 */
#include "ValidatedDevmode.h"

#include "PrinterInterface.h"

bool ValidateJobDevmode(const tesnav::host::PrinterInterface& driver, const std::u16string& printer,
                        std::vector<BYTE>& devmode, Json::Value& settings) {
  // Conversion works on a copy, so a failure leaves the caller's devmode as it was.
  std::vector<BYTE> converted = devmode;
  if (!driver.convert(printer, converted) || !driver.settingsOf(converted, settings)) return false;
  devmode.swap(converted);
  return true;
}

Json::Value DevmodeSettings(const tesnav::host::PrinterInterface& driver, const std::vector<BYTE>& devmode) {
  Json::Value settings;
  // Unreadable settings give an empty object, not null.
  return driver.settingsOf(devmode, settings) ? settings : Json::Value(Json::objectValue);
}
