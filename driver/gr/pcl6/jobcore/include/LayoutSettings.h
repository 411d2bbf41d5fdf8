// What page layout and playback read of the job's settings: single settings
// by name and the fixed records "Nup" and "BookBinding". The job core hands
// its PMS::PrintMode (printModeSettings); tests can give their own values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace PMS {
class PrintMode;
}

// The fields of the "BookBinding" record that the layout reads.
struct BookBindingInfo {
  int32_t kind = 0;               // 0 none, 144 centre-stitched booklet
  std::u16string duplex = u"OFF";  // "ON" or "OFF"
  std::u16string edge = u"LEFT";
};

using NupRecord = std::array<int32_t, 15>;

class LayoutSettings {
 public:
  virtual ~LayoutSettings() = default;
  // A setting's text; false when no layer has it.
  virtual bool value(const std::u16string& name, std::u16string& out) const = 0;
  // The "Nup" record; false when it cannot be filled.
  virtual bool nup(NupRecord& out) const = 0;
  virtual bool bookBinding(BookBindingInfo& out) const = 0;
  // The job's settings object itself (handed on to the drawing job and the
  // plug-in host); may be null.
  virtual PMS::PrintMode* printMode() const { return nullptr; }
};
using LayoutSettingsRef = std::shared_ptr<const LayoutSettings>;

// Reads through the job's PrintMode and its print-mode records; every read
// fails without one.
LayoutSettingsRef printModeSettings(PMS::PrintMode* mode);
