// The graphics module's per-PDEV device settings: routes each request of the
// rendering pipeline to the component that answers it (devmode information,
// metadata interface, driver information, spool writer, pop-up client) and
// assembles the job information text of the three print events.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "windows.h"

class CriticalSection;
class DevmodeInfo;
class JobInfoFormatter;
class MediaTypeDB;
class MetadataInterface;
class PaperDB;
class PluginIF;
class Printer;
class PrinterDriverInfo;
class PrinterHandle;
class PrivateInfomationGRInterface;

// The page and band geometry of the device surface (32-bit unsigned each).
struct DeviceSurface {
  uint32_t pageWidth = 0;
  uint32_t pageHeight = 0;
  uint32_t bitsPerPixel = 0;
  uint32_t format = 0;
  uint32_t bandWidth = 0;
  uint32_t bandHeight = 0;
  uint32_t bandCount = 1;
};

// Fills band width, height and count: bands of at most 5 MiB. A row wider
// than that gets bands of one row, and the products are 64-bit, so no page
// divides by zero or wraps.
void ComputeSurfaceBanding(DeviceSurface& surface);
// "pagesize_x", "pagesize_y", "bandsize_x", "bandsize_y", "bandnum"; 0 for
// any other name or without a surface.
uint32_t SurfaceValue(const DeviceSurface* surface, const std::u16string& name);

// The job values of a spooler job ("jobname", "jobid", "windowslogonusername",
// "hostmachinename", "date", "timeinstant"): the values still empty are
// completed from the spooler's job at every collect (JobInfoFormatter::collect).
class JobInfo {
 public:
  JobInfo(std::u16string documentName, uint32_t jobId, std::shared_ptr<Printer> printer);
  virtual ~JobInfo();
  bool collect(JobInfoFormatter& formatter);

  const std::u16string& documentName() const { return documentName_; }
  uint32_t jobId() const { return jobId_; }
  const std::u16string& userName() const { return userName_; }
  const std::u16string& hostMachineName() const { return hostMachineName_; }
  const std::u16string& date() const { return date_; }
  const std::u16string& time() const { return time_; }
  const std::shared_ptr<Printer>& printer() const { return printer_; }
  void setDocumentName(std::u16string name) { documentName_ = std::move(name); }
  void setUserName(std::u16string name) { userName_ = std::move(name); }
  void setHostMachineName(std::u16string name) { hostMachineName_ = std::move(name); }
  void setDate(std::u16string date) { date_ = std::move(date); }
  void setTime(std::u16string time) { time_ = std::move(time); }

 private:
  std::u16string documentName_;
  uint32_t jobId_;
  std::u16string userName_;
  std::u16string hostMachineName_;
  std::u16string date_;
  std::u16string time_;
  std::shared_ptr<Printer> printer_;
};

class DeviceSetting {
 public:
  virtual ~DeviceSetting() = default;                                                 // 0
  virtual void setDevmodeInfo(std::shared_ptr<DevmodeInfo> info) = 0;                 // 1
  virtual std::shared_ptr<Printer> getPrinter() = 0;                                  // 2
  virtual std::shared_ptr<MetadataInterface> getMetadataInterface() = 0;              // 3
  virtual PluginIF* getPluginFolder() = 0;                                            // 4
  virtual std::shared_ptr<PrivateInfomationGRInterface> getPrivateInformation() = 0;  // 5
  virtual void setSurface(std::shared_ptr<DeviceSurface> surface) = 0;                // 6
  virtual bool computeBanding() = 0;                                                  // 7
  virtual void createJobInfo(const std::u16string& documentName, int32_t jobId) = 0;  // 8
  virtual std::u16string getSettingValue(const std::u16string& name) = 0;             // 9
  virtual uint32_t getSurfaceValue(const std::u16string& name) = 0;                   // 10
  virtual bool dispatchEvent(int32_t event, std::string& stream, uint32_t page) = 0;  // 11
  virtual PaperDB* getPaperDB() = 0;                                                  // 12
  virtual MediaTypeDB* getMediaTypeDB() = 0;                                          // 13
  virtual uint32_t getBitsPerPixel() = 0;                                             // 14
  virtual uint32_t getSurfaceFormat() = 0;                                            // 15
  virtual std::shared_ptr<DevmodeInfo> getDevmodeInfo() = 0;                          // 16
  virtual void inheritDevmode(DeviceSetting* other) = 0;                              // 17
  virtual std::shared_ptr<JobInfo> getJobInfo() = 0;                                  // 18
  virtual void inheritJob(DeviceSetting* other) = 0;                                  // 19
  virtual uint32_t getDevmodeStamp() = 0;                                             // 20
  virtual void setDevmodeStamp(uint32_t stamp) = 0;                                   // 21
  virtual bool isPopupEnabled() = 0;                                                  // 22
  virtual bool getPopupResult() = 0;                                                  // 23
  virtual bool isKeepSettingsEnabled() = 0;                                           // 24
};

class DeviceSettingImpl : public DeviceSetting {
 public:
  DeviceSettingImpl(HMODULE module, CriticalSection* moduleLock, std::shared_ptr<Printer> printer,
                    std::shared_ptr<MetadataInterface> metadata, std::shared_ptr<PrinterDriverInfo> driverInfo);
  ~DeviceSettingImpl() override;

  void setDevmodeInfo(std::shared_ptr<DevmodeInfo> info) override;
  std::shared_ptr<Printer> getPrinter() override;
  std::shared_ptr<MetadataInterface> getMetadataInterface() override;
  PluginIF* getPluginFolder() override;
  std::shared_ptr<PrivateInfomationGRInterface> getPrivateInformation() override;
  void setSurface(std::shared_ptr<DeviceSurface> surface) override;
  // ComputeSurfaceBanding of the surface; always true.
  bool computeBanding() override;
  void createJobInfo(const std::u16string& documentName, int32_t jobId) override;
  std::u16string getSettingValue(const std::u16string& name) override;
  uint32_t getSurfaceValue(const std::u16string& name) override;
  bool dispatchEvent(int32_t event, std::string& stream, uint32_t page) override;
  PaperDB* getPaperDB() override;
  MediaTypeDB* getMediaTypeDB() override;
  uint32_t getBitsPerPixel() override;
  uint32_t getSurfaceFormat() override;
  std::shared_ptr<DevmodeInfo> getDevmodeInfo() override;
  void inheritDevmode(DeviceSetting* other) override;
  std::shared_ptr<JobInfo> getJobInfo() override;
  void inheritJob(DeviceSetting* other) override;
  uint32_t getDevmodeStamp() override;
  void setDevmodeStamp(uint32_t stamp) override;
  bool isPopupEnabled() override;
  bool getPopupResult() override;
  bool isKeepSettingsEnabled() override;

  // How the pop-up client is made (tests replace it); the default binds the
  // pop-up library of the configuration.
  using PondaMaker = std::function<std::shared_ptr<PrivateInfomationGRInterface>(
      HMODULE, CriticalSection*, PrinterHandle*, const std::u16string& driver, const std::u16string& printer)>;
  void setPondaMaker(PondaMaker maker) { pondaMaker_ = std::move(maker); }

 private:
  void appendPopupCodeData(JobInfoFormatter& formatter);

  HMODULE module_;
  CriticalSection* moduleLock_;
  std::shared_ptr<DeviceSurface> surface_;
  std::shared_ptr<MetadataInterface> metadata_;
  std::shared_ptr<Printer> printer_;
  std::shared_ptr<PrinterDriverInfo> driverInfo_;
  std::shared_ptr<DevmodeInfo> devmodeInfo_;
  std::shared_ptr<JobInfo> jobInfo_;
  std::shared_ptr<PrivateInfomationGRInterface> privateInfo_;
  PondaMaker pondaMaker_;
};
