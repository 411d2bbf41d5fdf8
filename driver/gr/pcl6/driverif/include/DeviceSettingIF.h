// What the graphics module reads of the device settings: the job's setting
// texts, its integers, the job-event texts and the objects the job core
// needs. The driver core's device settings implement it; until they exist,
// PublicDevmodeSetting answers from the public devmode fields.
#pragma once

#include <memory>
#include <string>

#include "windows.h"

class Printer;
class PluginIF;
class CriticalSection;

class DeviceSettingIF {
 public:
  virtual ~DeviceSettingIF() = default;
  // The job setting by name ("graphicsmode", "resolution", "orientation",
  // "documentsize", "colorbw", "edgetoedgeprint", ...); empty when unknown.
  virtual std::u16string settingText(const std::u16string& name) = 0;
  // Integers of the surface record ("pagesize_x", "pagesize_y", "bandsize_x",
  // "bandsize_y", "bandnum") and others; 0 when unknown.
  virtual DWORD integer(const std::u16string& name) = 0;
  // The settings text of a job event: 0 start of job, 1 start of document,
  // 2 start of page (with its number). False when it cannot be made.
  virtual bool eventText(int event, DWORD page, std::string& out) = 0;
  // The paper and media-type databases (opaque to the graphics side); null
  // when the device settings have none.
  virtual void* paperDatabase() = 0;
  virtual void* mediaTypeDatabase() = 0;
  virtual PluginIF* pluginFolder() = 0;
  virtual std::shared_ptr<Printer> printer() = 0;
};
