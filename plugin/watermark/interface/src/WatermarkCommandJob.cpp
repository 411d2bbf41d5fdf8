/*
 * Produces the watermark as printer command bytes by running a Lua script, in two steps.
 * queryDataSize() runs the script, keeps the bytes and reports their size; handleEvent() then
 * copies them into the host's buffer. The two share commandBytes_ and pendingSize_, so the size
 * has to be asked for first. The script host is opened when first needed and kept for later runs.
 */
#include "WatermarkCommandJob.h"

#include <algorithm>
#include <cstring>

#include "CfzAccess.h"
#include "DatabaseModuleProvider.h"
#include "DriverInfo.h"
#include "JobScriptHost.h"
#include "JobStandardModules.h"
#include "LocalStorage.h"
#include "TdApi.h"
#include "RegistoryAccess.h"
#include "ScriptModuleProvider.h"

const char16_t* const WatermarkCommandJob::kScriptFolder = u"script/lua";
const char16_t* const WatermarkCommandJob::kScriptName = u"ps_plugin_watermark_command.lua";
const char* const WatermarkCommandJob::kCommandFunction = "genarate_ps_plugin_command_watermark";

std::shared_ptr<WatermarkCommandJob> WatermarkCommandJob::create(CriticalSection* hostLock, HINSTANCE module,
                                                                 PrinterHandle* printer) {
  try {
    return std::make_shared<WatermarkCommandJob>(hostLock, module, printer);
  } catch (...) {
    return nullptr;
  }
}

WatermarkCommandJob::WatermarkCommandJob(CriticalSection* hostLock, HINSTANCE module, PrinterHandle* printer)
    : hostLock_(hostLock), module_(module), printer_(printer) {}

// The script is closed while its host still exists, and an exception from that must not leave the
// destructor.
WatermarkCommandJob::~WatermarkCommandJob() {
  try {
    closeScript();
  } catch (...) {
  }
  scriptHost_.reset();
}

void WatermarkCommandJob::queryDataSize(void* /*instance*/, uint32_t event, void* cell, void* record, uint32_t* size) {
  if (!record || event != kCommandEvent) return;
  // If the run fails the bytes stay empty. The reported size is then 1, and handleEvent() writes
  // nothing.
  commandBytes_.clear();
  runCommand(cell, record, commandBytes_);
  // For a script text of 10 bytes, runCommand() gives 11 with its terminating zero, and the size
  // reported is 12.
  pendingSize_ = static_cast<uint32_t>(commandBytes_.size() + 1);
  if (size) *size = pendingSize_;
}

void WatermarkCommandJob::handleEvent(void* /*instance*/, uint32_t event, void* /*cell*/, void* record, uint32_t length,
                                      BYTE* buffer) {
  if (!record || !buffer || event != kCommandEvent || commandBytes_.empty()) return;
  // The buffer must have exactly the size that was reported; a shorter or longer one is left
  // untouched.
  if (length != pendingSize_ || pendingSize_ != commandBytes_.size() + 1) return;
  // Only the text before the first zero is copied, and the rest of the buffer is zeros: 10 bytes
  // of text in a buffer of 12 leave two zeros.
  const auto end = std::find(commandBytes_.begin(), commandBytes_.end(), uint8_t(0));
  const size_t textLength = static_cast<size_t>(end - commandBytes_.begin());
  std::memset(buffer, 0, pendingSize_);
  std::memcpy(buffer, commandBytes_.data(), textLength);
  // A command is handed out once; the next event needs a new size query.
  commandBytes_.clear();
  pendingSize_ = 0;
}

bool WatermarkCommandJob::runCommand(void* /*cell*/, void* record, std::vector<uint8_t>& bytes) {
  if (!record) return false;
  try {
    // For event 4 the record's first element is the host's metadata interface.
    MetaDataIF* metaData = static_cast<MetaDataIF*>(static_cast<PluginEventRecord*>(record)->context);
    if (!scriptHost_) openScript(metaData, kScriptFolder, kScriptName);
    if (!scriptHost_) return false;
    std::string text;
    if (!scriptHost_->callForText(kCommandFunction, text) || text.empty()) return false;
    bytes.assign(text.size() + 1, 0);
    // Without a zero in the text, find() gives npos, the largest size_t, and the minimum is the
    // whole length.
    const size_t kept = std::min(text.size(), text.find('\0'));
    std::memcpy(bytes.data(), text.data(), kept);
    return true;
  } catch (...) {
    return false;
  }
}

bool WatermarkCommandJob::openScript(MetaDataIF* metaData, const std::u16string& folder, const std::u16string& name) {
  if (scriptHost_ || !metaData || folder.empty() || name.empty()) return false;
  archive_ = CreateCfzAccess(module_, hostLock_);
  // Keyed by the driver name, as the plug-in's own storage and the GUI's:
  // Tesk.LocalStorage of the script sees the same folder.
  std::unique_ptr<DriverInfo> info = DriverInfo::create(hostLock_, module_, printer_);
  if (!info) return false;
  std::shared_ptr<LocalStorage> storage(
      LocalStorage::create(info->getDriverName(), ReadPrinterDirectoryName(printer_, hostLock_), archive_.get()));
  if (storage) scriptHost_ = JobScriptHost::create(storage);
  if (!scriptHost_ || !scriptHost_->openLibraries()) return false;
  // The providers go in before loadModule(), so that their modules are there when the script is
  // loaded.
  scriptHost_->addProvider(ScriptModuleProvider::create(scriptHost_.get(), module_, printer_, hostLock_));
  scriptHost_->addProvider(openJobStandardModules());
  scriptHost_->addProvider(registerDatabaseModules(metaData));
  if (scriptHost_->loadModule(folder, name)) return true;
  // The error text is taken and dropped; the caller learns only that the load failed.
  scriptHost_->takeErrorText();
  return false;
}

void WatermarkCommandJob::closeScript() {
  if (scriptHost_) scriptHost_->close();
}

// Runs the whole script just to measure it. The terminating zero is counted, so 10 bytes of text
// give 11, one less than queryDataSize() reports.
uint32_t WatermarkCommandJob::commandLength(void* cell, void* record) {
  std::vector<uint8_t> bytes;
  runCommand(cell, record, bytes);
  return static_cast<uint32_t>(bytes.size());
}
