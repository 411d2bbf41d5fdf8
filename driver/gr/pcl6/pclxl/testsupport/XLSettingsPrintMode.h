// Print settings over a plain map of setting texts, with the group records
// derived as the rendering pipeline derives them. Stands in for the
// pipeline's print mode in tests.
#pragma once

#include <map>
#include <string>

#include "XLServices.h"

class XLSettingsPrintMode : public XLPrintMode {
 public:
  XLSettingsPrintMode() = default;
  explicit XLSettingsPrintMode(std::map<std::u16string, std::u16string> settings) : settings_(std::move(settings)) {}

  void set(const std::u16string& name, const std::u16string& value) { settings_[name] = value; }
  void erase(const std::u16string& name) { settings_.erase(name); }
  void failAll(bool fail) { failAll_ = fail; }

  bool getSetting(const std::u16string& name, std::u16string& value) const override;
  bool getAll(std::string& json) const override;
  bool getResolution(uint32_t& x, uint32_t& y) const override;
  bool getGroup(const std::string& group, std::vector<int32_t>& entries) const override;
  bool getChapter(std::u16string& mode, uint8_t& tray) const override;

 private:
  std::u16string get(const char16_t* name) const;
  std::map<std::u16string, std::u16string> settings_;
  bool failAll_ = false;
};
