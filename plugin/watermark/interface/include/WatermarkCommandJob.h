// The watermark plug-in's per-job object for hosts that want the watermark
// as a printer command instead of drawn pages: on event 4 it runs the
// command script of the driver archive in its own job script host and hands
// back the text that the script's function yields, in two steps (the size
// through function 24, the bytes through function 25).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PluginJob.h"
#include "windows.h"

class CriticalSection;
class JobScriptHost;
class MetaDataIF;
class PrinterHandle;
class StorageFileAccess;

class WatermarkCommandJob : public PluginJob {
 public:
  static constexpr uint32_t kCommandEvent = 4;
  static const char16_t* const kScriptFolder;  // "script/lua"
  static const char16_t* const kScriptName;    // "ps_plugin_watermark_command.lua"
  static const char* const kCommandFunction;   // "genarate_ps_plugin_command_watermark"

  // Null on an exception.
  static std::shared_ptr<WatermarkCommandJob> create(CriticalSection* hostLock, HINSTANCE module,
                                                     PrinterHandle* printer);
  WatermarkCommandJob(CriticalSection* hostLock, HINSTANCE module, PrinterHandle* printer);
  ~WatermarkCommandJob() override;

  // Event 4 with a record {MetaDataIF, unused}: runs the script and reports
  // the text's length plus 2 (1 when the script gave no text).
  void queryDataSize(void* instance, uint32_t event, void* cell, void* record, uint32_t* size) override;
  // Event 4: copies the text and its zero bytes once, when the length is the
  // size last reported.
  void handleEvent(void* instance, uint32_t event, void* cell, void* record, uint32_t length, BYTE* buffer) override;

  // Once per job: the host over the driver archive, its providers and the
  // script. False when a host exists already or the script did not load.
  virtual bool openScript(MetaDataIF* metaData, const std::u16string& folder, const std::u16string& name);
  virtual void closeScript();
  virtual uint32_t commandLength(void* cell, void* record);
  // The script's text and one zero byte into bytes; false (bytes untouched)
  // when the script is missing, fails or yields no text.
  virtual bool runCommand(void* cell, void* record, std::vector<uint8_t>& bytes);

  const std::shared_ptr<JobScriptHost>& scriptHost() const { return scriptHost_; }

 private:
  CriticalSection* hostLock_;
  HINSTANCE module_;
  PrinterHandle* printer_;
  std::shared_ptr<StorageFileAccess> archive_;
  std::shared_ptr<JobScriptHost> scriptHost_;
  uint32_t pendingSize_ = 0;
  std::vector<uint8_t> commandBytes_;
};
