// Device settings from a table, standing in for the driver core's in tests.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "DeviceSettingIF.h"

// A table of job settings for tests without a printer model:
// paper, orientation, resolution and colour from the public devmode fields,
// the table's entries over them; the common paper sizes with 4.2 mm
// unprintable margins. "printpermission" "0" forbids printing and
// "NODRAW_OBJECT" gives the objects not drawn.
class PublicDevmodeSetting : public DeviceSettingIF {
 public:
  PublicDevmodeSetting(const DEVMODEW* devmode, std::map<std::u16string, std::u16string> settings,
                       std::shared_ptr<Printer> printer);
  std::u16string settingText(const std::u16string& name) override;
  DWORD integer(const std::u16string& name) override;
  bool paperSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) override;
  bool printableSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) override;
  bool printableOffset(const std::u16string& paper, Unit unit, DWORD resolution, POINTL& out) override;
  bool eventText(int event, DWORD page, std::string& out) override;
  PaperDB* paperDatabase() override { return nullptr; }
  MediaTypeDB* mediaTypeDatabase() override { return nullptr; }
  PluginIF* pluginFolder() override { return nullptr; }
  std::shared_ptr<Printer> printer() override { return printer_; }
  int printPermission() override;
  DWORD noDrawObjects() override;
  bool createJobInfo(const std::u16string& documentName, DWORD jobId) override;
  DWORD stamp() override { return stamp_; }
  void setStamp(DWORD stamp) override {
    if (stamp) stamp_ = stamp;
  }
  void takeOverDevmodeState(DeviceSettingIF&) override {}
  void takeOverJobState(DeviceSettingIF& old) override;
  bool setDevmode(const DEVMODEW*) override { return true; }
  void attachSurface(std::shared_ptr<DeviceSurface> surface) override;
  bool computeBanding() override;
  DWORD bitsPerPixel() override { return surface_ ? surface_->bitsPerPixel : 0; }
  DWORD surfaceFormat() override { return surface_ ? surface_->format : 0; }

  void set(const std::u16string& name, const std::u16string& value) { settings_[name] = value; }
  const std::shared_ptr<JobInfo>& jobInfo() const { return jobInfo_; }

 private:
  std::map<std::u16string, std::u16string> settings_;
  std::shared_ptr<Printer> printer_;
  std::shared_ptr<DeviceSurface> surface_;
  std::shared_ptr<JobInfo> jobInfo_;
  DWORD stamp_ = 0;
};
