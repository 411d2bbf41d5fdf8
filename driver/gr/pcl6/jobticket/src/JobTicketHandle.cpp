/*
 * Turns a job's JSON settings text into the command text for one event. create() builds the three
 * helpers or gives null. createCommand() then gets the settings from the text, lets the converter
 * add derived entries, takes out the login identity, filters the values and hands them to the
 * creater as narrow strings. The handle keeps the last parsed settings, so further events with the
 * same text skip the parse, while conversion and filtering run afresh on each call.
 */
#include "JobTicketHandle.h"

#include <json/json.h>

#include "JsonHelper.h"
#include "JsonStringMembers.h"
#include "StringUtil.h"

JobTicketHandle::~JobTicketHandle() {
  creater_.reset();
  converter_.reset();
  filters_.reset();
}

JobTicketHandle* JobTicketHandle::create(HMODULE hostModule, void* hostValue, const JobNamesRecord* names) {
  if (!hostModule || !hostValue || !names) return nullptr;
  try {
    std::unique_ptr<JobTicketHandle> handle(new JobTicketHandle);
    // On a failed step the unique_ptr destroys the half-built handle, so a caller gets a complete
    // one or null.
    if (!handle->initialize(hostModule, hostValue, names)) return nullptr;
    return handle.release();
  } catch (...) {
    return nullptr;
  }
}

bool JobTicketHandle::initialize(HMODULE hostModule, void* hostValue, const JobNamesRecord* names) {
  creater_ = CommandCreater::create(hostModule, hostValue, names);
  if (!creater_) return false;
  converter_ = JobSettingConverter::create(hostModule);
  if (!converter_) return false;
  filters_.reset(new JobInfoReader);
  return true;
}

bool JobTicketHandle::parseSettings(const char* settingsText, JobSettingsMap& settings) {
  if (!settingsText) return false;
  // A settings text is an object of strings: read straight from the text;
  // any other text takes the full parse.
  std::vector<std::pair<std::u16string, std::u16string>> members;
  if (!JsonReadStringMembers(settingsText, members)) {
    Json::Value root;
    std::string errors;
    if (!JsonParseText(settingsText, root, errors)) return false;
    members = JsonGetMemberStrings(root);
  }
  // emplace does not overwrite, so an entry already in the map stays.
  for (auto& member : members) settings.emplace(std::move(member.first), std::move(member.second));
  return true;
}

bool JobTicketHandle::settingsOf(const char* settingsText, JobSettingsMap& settings) {
  if (!settingsText) return false;
  // Compared by content, so the same text in another buffer also matches.
  if (parsed_.kept && parsed_.text == settingsText) {
    settings = parsed_.settings;
    return true;
  }
  // Dropped before the parse, so that a text that fails or is not kept leaves nothing for a later
  // call to match.
  parsed_.kept = false;
  parsed_.text.clear();
  parsed_.settings.clear();
  if (!parseSettings(settingsText, settings)) return false;
  // A text that carries the job's key is not kept: the key is to stay with
  // the password steps alone.
  const auto key = settings.find(u"driverencryptionkey");
  if (key != settings.end() && !key->second.empty()) return true;
  parsed_.text = settingsText;
  parsed_.settings = settings;
  parsed_.kept = true;
  return true;
}

void JobTicketHandle::convertSettings(const JobExtraRecord* extra, JobSettingsMap& settings) {
  if (converter_) converter_->run(extra, settings);
}

void JobTicketHandle::toScriptSettings(const JobSettingsMap& settings, ScriptSettingsMap& script) {
  for (const auto& entry : settings) script.emplace(WideToAnsi(entry.first), WideToAnsi(entry.second));
}

JobEncryptIdentity JobTicketHandle::takeEncryptIdentity(JobSettingsMap& settings) {
  JobEncryptIdentity identity;
  auto login = settings.find(u"loginusername");
  if (login != settings.end()) identity.loginUserName = WideToAnsi(login->second);
  auto key = settings.find(u"driverencryptionkey");
  if (key != settings.end()) {
    identity.driverKey = WideToAnsi(key->second);
    // Erased only after the copy above; the login name stays in the map for the scripts.
    settings.erase(key);
  }
  return identity;
}

char* JobTicketHandle::createCommand(int32_t event, const JobExtraRecord* extra, const char* settingsText,
                                     int32_t* length) {
  JobSettingsMap settings;
  // This failure and that of the filters come before generate(), so *length stays as the caller
  // set it.
  if (!settingsOf(settingsText, settings)) return nullptr;
  convertSettings(extra, settings);
  // The key served the password steps; from here on only Tesk.Encrypt holds it.
  JobEncryptIdentity identity = takeEncryptIdentity(settings);
  if (!filters_ || !filters_->apply(settings)) return nullptr;
  ScriptSettingsMap script;
  toScriptSettings(settings, script);
  settings.clear();
  if (!creater_) return nullptr;
  return creater_->generate(event, script, identity, length);
}

void JobTicketHandle::releaseCommand(char* command) {
  if (!command) return;
  if (creater_) {
    try {
      creater_->release(command);
      return;
    } catch (...) {
    }
  }
  // Reached when there is no creater or its release threw.
  FreeCommandText(command);
}
