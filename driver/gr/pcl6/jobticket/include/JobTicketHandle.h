// The object behind a job ticket handle: one job's command creator, settings
// converter and value filters, and the pipeline of one command: parse the
// settings text, convert, filter, narrow, run the event's script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CommandCreater.h"
#include "JobHostObjects.h"
#include "JobInfoReader.h"
#include "JobSettingConverter.h"
#include "JobSettings.h"
#include "windows.h"

class JobTicketHandle {
 public:
  JobTicketHandle() = default;
  virtual ~JobTicketHandle();
  JobTicketHandle(const JobTicketHandle&) = delete;
  JobTicketHandle& operator=(const JobTicketHandle&) = delete;

  // Null for a null argument or when a member cannot be made.
  static JobTicketHandle* create(HMODULE hostModule, void* hostValue, const JobNamesRecord* names);

  virtual bool initialize(HMODULE hostModule, void* hostValue, const JobNamesRecord* names);
  virtual char* createCommand(int32_t event, const JobExtraRecord* extra, const char* settingsText, int32_t* length);
  virtual void releaseCommand(char* command);
  // UTF-8 JSON object of string members -> map; non-string members read as "".
  virtual bool parseSettings(const char* settingsText, JobSettingsMap& settings);
  virtual void convertSettings(const JobExtraRecord* extra, JobSettingsMap& settings);
  virtual void toScriptSettings(const JobSettingsMap& settings, ScriptSettingsMap& script);

  // Takes the job-code secrets out of the settings a script will see.
  static JobEncryptIdentity takeEncryptIdentity(JobSettingsMap& settings);

 private:
  // The settings of the text parsed last: a job's commands mostly get the
  // same text at its start and end.
  struct ParsedText {
    bool kept = false;
    std::string text;
    JobSettingsMap settings;
  };
  bool settingsOf(const char* settingsText, JobSettingsMap& settings);

  ParsedText parsed_;
  std::unique_ptr<CommandCreater> creater_;
  std::unique_ptr<JobSettingConverter> converter_;
  std::unique_ptr<JobInfoReader> filters_;
};
