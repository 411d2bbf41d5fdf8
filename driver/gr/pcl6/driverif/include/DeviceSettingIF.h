// What the graphics module reads of the device settings: the job's setting
// texts, the surface record with its band geometry, the paper geometry, the
// job-event texts and the objects the job core needs. In the module these
// come from the driver core's DeviceSetting (CoreDeviceSetting forwards to
// it).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "DeviceSetting.h"
#include "winddi.h"

class CriticalSection;
class MediaTypeDB;
class PaperDB;
class PluginIF;
class Printer;
class PrinterDriverInfo;
class TlsAccess;

class DeviceSettingIF {
 public:
  enum Unit { TenthsMillimetre = 0, DeviceDots = 2 };

  virtual ~DeviceSettingIF() = default;
  // The job setting by name ("graphicsmode", "resolution", "orientation",
  // "documentsize", "colorbw", "edgetoedgeprint", ...); empty when unknown.
  virtual std::u16string settingText(const std::u16string& name) = 0;
  // The surface record's integers: "pagesize_x", "pagesize_y", "bandsize_x",
  // "bandsize_y", "bandnum"; 0 when the record is missing or the name unknown.
  virtual DWORD integer(const std::u16string& name) = 0;
  // Paper geometry of the named paper at the unit (device dots at the
  // given resolution, or tenths of a millimetre). False for an unknown paper.
  virtual bool paperSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) = 0;
  virtual bool printableSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) = 0;
  virtual bool printableOffset(const std::u16string& paper, Unit unit, DWORD resolution, POINTL& out) = 0;
  // The settings text of a job event: 0 start of job, 1 start of document,
  // 2 start of page (with its number). False when it cannot be made.
  virtual bool eventText(int event, DWORD page, std::string& out) = 0;
  // The paper and media-type databases; null when there are none.
  virtual PaperDB* paperDatabase() = 0;
  virtual MediaTypeDB* mediaTypeDatabase() = 0;
  virtual PluginIF* pluginFolder() = 0;
  virtual std::shared_ptr<Printer> printer() = 0;
  // 1 when the job may print (the print-time dialog did not forbid it).
  virtual int printPermission() = 0;
  // NODRAW_OBJECT: bit 1 images, 2 text, 4 paths are not drawn.
  virtual DWORD noDrawObjects() = 0;
  // The job information of a document start.
  virtual bool createJobInfo(const std::u16string& documentName, DWORD jobId) = 0;
  // The devmode stamp (the 32-bit value at byte 232 of the driver devmode).
  virtual DWORD stamp() = 0;
  virtual void setStamp(DWORD stamp) = 0;
  // At a reset: the devmode settings (when the old device keeps them) and
  // the job state (job information, pop-up client) of the old device.
  virtual void takeOverDevmodeState(DeviceSettingIF& old) = 0;
  virtual void takeOverJobState(DeviceSettingIF& old) = 0;

  // The devmode of the device (first one wins); false when it cannot be had.
  virtual bool setDevmode(const DEVMODEW* devmode) = 0;
  // Loads the devmode's settings into the settings database (custom papers).
  virtual void loadSettings() {}
  // The surface record (first one wins) and its band geometry.
  virtual void attachSurface(std::shared_ptr<DeviceSurface> surface) = 0;
  virtual bool computeBanding() = 0;
  virtual DWORD bitsPerPixel() = 0;
  virtual DWORD surfaceFormat() = 0;

  // The driver core's device setting behind this one; null for a stand-in.
  virtual DeviceSetting* core() { return nullptr; }
};

// The module's device settings: the driver core's DeviceSettingImpl, its
// devmode information (validated through the printer model's capabilities
// database) and the driver information that holds NODRAW_OBJECT.
class CoreDeviceSetting : public DeviceSettingIF {
 public:
  CoreDeviceSetting(std::shared_ptr<TlsAccess> tls, std::unique_ptr<DeviceSetting> core,
                    std::shared_ptr<PrinterDriverInfo> driverInfo);
  ~CoreDeviceSetting() override;

  std::u16string settingText(const std::u16string& name) override;
  DWORD integer(const std::u16string& name) override;
  bool paperSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) override;
  bool printableSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) override;
  bool printableOffset(const std::u16string& paper, Unit unit, DWORD resolution, POINTL& out) override;
  bool eventText(int event, DWORD page, std::string& out) override;
  PaperDB* paperDatabase() override;
  MediaTypeDB* mediaTypeDatabase() override;
  PluginIF* pluginFolder() override;
  std::shared_ptr<Printer> printer() override;
  int printPermission() override;
  DWORD noDrawObjects() override;
  bool createJobInfo(const std::u16string& documentName, DWORD jobId) override;
  DWORD stamp() override;
  void setStamp(DWORD stamp) override;
  void takeOverDevmodeState(DeviceSettingIF& old) override;
  void takeOverJobState(DeviceSettingIF& old) override;
  bool setDevmode(const DEVMODEW* devmode) override;
  void loadSettings() override;
  void attachSurface(std::shared_ptr<DeviceSurface> surface) override;
  bool computeBanding() override;
  DWORD bitsPerPixel() override;
  DWORD surfaceFormat() override;
  DeviceSetting* core() override { return core_.get(); }

 private:
  std::shared_ptr<TlsAccess> tls_;
  std::unique_ptr<DeviceSetting> core_;
  std::shared_ptr<PrinterDriverInfo> driverInfo_;
};

// Builds the module's device settings over GDI's spooler handle: printer
// handle, spool writer, job-code client, driver information, metadata
// interface and the core's device settings. Null (after the allocation
// message) when a part cannot be made.
std::unique_ptr<DeviceSettingIF> BuildDeviceSetting(HMODULE module, CriticalSection* moduleLock,
                                                    std::shared_ptr<TlsAccess> tls, HANDLE spooler);
