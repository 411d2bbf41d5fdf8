/*
 * Answers the layout's questions about settings from a print mode: plain values by name, and the
 * N-up and book binding data as records. Without a print mode, each query returns false.
 */
#include "LayoutSettings.h"

#include "PrintMode.h"

namespace {

class PrintModeSettings : public LayoutSettings {
 public:
  explicit PrintModeSettings(PMS::PrintMode* mode) : mode_(mode) {}
  bool value(const std::u16string& name, std::u16string& out) const override {
    return mode_ && mode_->getVariable(name, out);
  }
  bool nup(NupRecord& out) const override {
    return mode_ && PrintModeRecords().getVariable(mode_, nullptr, "Nup", out);
  }
  bool bookBinding(BookBindingRecord& out) const override {
    return mode_ && PrintModeRecords().getVariable(mode_, nullptr, "BookBinding", out);
  }

 private:
  // Not owned: the print mode must outlive these settings, which are shared through a
  // LayoutSettingsRef.
  PMS::PrintMode* mode_;
};

}  // namespace

LayoutSettingsRef printModeSettings(PMS::PrintMode* mode) { return std::make_shared<PrintModeSettings>(mode); }
