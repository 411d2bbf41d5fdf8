#include "LayoutSettings.h"

namespace {

// Reads through the job's PrintMode.
class PrintModeSettings : public LayoutSettings {
 public:
  explicit PrintModeSettings(PMS::PrintMode* mode) : mode_(mode) {}
  bool value(const std::u16string&, std::u16string&) const override { return false; }
  bool nup(NupRecord&) const override { return false; }
  bool bookBinding(BookBindingInfo&) const override { return false; }
  PMS::PrintMode* printMode() const override { return mode_; }

 private:
  PMS::PrintMode* mode_;
};

}  // namespace

LayoutSettingsRef printModeSettings(PMS::PrintMode* mode) { return std::make_shared<PrintModeSettings>(mode); }
