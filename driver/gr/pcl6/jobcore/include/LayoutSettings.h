// What page layout reads of the job's settings: single settings by name and
// the print-mode records "Nup" and "BookBinding". The job core hands its
// PMS::PrintMode (printModeSettings); tests can give values of their own.
#pragma once

#include <memory>
#include <string>

#include "PrintModeRecords.h"

namespace PMS {
class PrintMode;
}

class LayoutSettings {
 public:
  virtual ~LayoutSettings() = default;
  // A setting's text; false when no layer has it.
  virtual bool value(const std::u16string& name, std::u16string& out) const = 0;
  // The "Nup" record; false when it cannot be filled.
  virtual bool nup(NupRecord& out) const = 0;
  virtual bool bookBinding(BookBindingRecord& out) const = 0;
};
using LayoutSettingsRef = std::shared_ptr<const LayoutSettings>;

// Reads through the job's PrintMode and its print-mode records; every read
// fails without one.
LayoutSettingsRef printModeSettings(PMS::PrintMode* mode);
