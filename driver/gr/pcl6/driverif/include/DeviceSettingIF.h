// What the graphics module reads of the device settings: the job's setting
// texts, its integers, the paper geometry, the job-event texts, the surface
// record with its band geometry and the objects the job core needs. The
// driver core's device settings implement it; until they exist,
// PublicDevmodeSetting answers from the public devmode fields.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "winddi.h"

class Printer;
class PluginIF;
class CriticalSection;

// The device setting's surface record: the page and band geometry of the
// device surface (all 32-bit unsigned).
struct SurfaceRecord {
  virtual ~SurfaceRecord() = default;
  DWORD width = 0;
  DWORD height = 0;
  DWORD bitsPerPixel = 24;
  DWORD format = BMF_24BPP;
  DWORD bandWidth = 0;
  DWORD bandHeight = 0;
  DWORD bandCount = 1;
};

// Band geometry of a 0x500000-byte band buffer. False (nothing changed) for
// an empty page or a row that cannot be addressed; a row wider than the
// buffer gets bands of one row, so no page divides by zero or overflows.
bool computeBandGeometry(SurfaceRecord& surface);

class DeviceSettingIF {
 public:
  enum Unit { TenthsMillimetre = 0, DeviceDots = 2 };

  virtual ~DeviceSettingIF() = default;
  // The job setting by name ("graphicsmode", "resolution", "orientation",
  // "documentsize", "colorbw", "edgetoedgeprint", ...); empty when unknown.
  virtual std::u16string settingText(const std::u16string& name) = 0;
  // The surface record's integers: "pagesize_x", "pagesize_y", "bandsize_x",
  // "bandsize_y", "bandnum"; 0 when the record is missing or the name unknown.
  virtual DWORD integer(const std::u16string& name);
  // Paper geometry of the named paper at the unit (device dots at the
  // given resolution, or tenths of a millimetre). False for an unknown paper.
  virtual bool paperSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) = 0;
  virtual bool printableSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) = 0;
  virtual bool printableOffset(const std::u16string& paper, Unit unit, DWORD resolution, POINTL& out) = 0;
  // The settings text of a job event: 0 start of job, 1 start of document,
  // 2 start of page (with its number). False when it cannot be made.
  virtual bool eventText(int event, DWORD page, std::string& out) = 0;
  // The paper and media-type databases (opaque to the graphics side).
  virtual void* paperDatabase() = 0;
  virtual void* mediaTypeDatabase() = 0;
  virtual PluginIF* pluginFolder() = 0;
  virtual std::shared_ptr<Printer> printer() = 0;
  // 1 when the job may print (the print-time dialog did not forbid it).
  virtual int printPermission() { return 1; }
  // NODRAW_OBJECT: bit 1 images, 2 text, 4 paths are not drawn.
  virtual DWORD noDrawObjects() { return 0; }
  // The job information of a document start.
  virtual bool createJobInfo(const std::u16string& documentName, DWORD jobId);
  // The devmode stamp (the 32-bit value at byte 232 of the driver devmode).
  virtual DWORD stamp() { return stamp_; }
  virtual void setStamp(DWORD stamp) { stamp_ = stamp; }
  virtual void takeOverDevmodeState(DeviceSettingIF& /*old*/) {}
  virtual void takeOverJobState(DeviceSettingIF& old);

  // The first surface record attached is kept; later ones are ignored.
  void attachSurface(std::unique_ptr<SurfaceRecord> surface);
  SurfaceRecord* surface() const { return surface_.get(); }

  const std::u16string& documentName() const { return documentName_; }
  DWORD jobId() const { return jobId_; }

 protected:
  std::unique_ptr<SurfaceRecord> surface_;
  std::u16string documentName_;
  DWORD jobId_ = 0;
  DWORD stamp_ = 0;
};

// Device settings over the public devmode fields and a table of job settings
// given with the job (which win over the devmode): paper, orientation,
// resolution and colour from the devmode; the paper table of the common
// paper sizes with 4.2 mm unprintable margins.
//
// Job settings travel in the devmode's driver part: from byte 236 the packed
// form (PackedBlob) of a flat JSON object of name/value texts, within
// dmDriverExtra. The driver core's private devmode replaces this layout.
constexpr DWORD kJobSettingsOffset = 236;
// Builds a devmode (public part, driver part holding the settings); empty
// when the settings cannot be packed.
std::vector<BYTE> makeJobDevmode(const DEVMODEW& publicPart, const std::map<std::u16string, std::u16string>& settings);
std::map<std::u16string, std::u16string> readJobSettings(const DEVMODEW* devmode);

class PublicDevmodeSetting : public DeviceSettingIF {
 public:
  PublicDevmodeSetting(const DEVMODEW* devmode, std::map<std::u16string, std::u16string> settings,
                       std::shared_ptr<Printer> printer);
  std::u16string settingText(const std::u16string& name) override;
  bool paperSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) override;
  bool printableSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) override;
  bool printableOffset(const std::u16string& paper, Unit unit, DWORD resolution, POINTL& out) override;
  bool eventText(int event, DWORD page, std::string& out) override;
  void* paperDatabase() override { return this; }
  void* mediaTypeDatabase() override { return this; }
  PluginIF* pluginFolder() override { return nullptr; }
  std::shared_ptr<Printer> printer() override { return printer_; }
  int printPermission() override;
  DWORD noDrawObjects() override;

  void set(const std::u16string& name, const std::u16string& value) { settings_[name] = value; }

 private:
  std::map<std::u16string, std::u16string> settings_;
  std::shared_ptr<Printer> printer_;
};
