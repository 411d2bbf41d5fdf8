// Adds to a job's settings what the command scripts need in usable form:
// paper sizes, areas and offsets, paper and media type job commands, the
// track id, the character set of the user interface language, the chapter
// trays, the custom media type names and the encoded passwords. Every key it
// writes begins with "jt_" and never replaces a value the settings hold; the
// only keys it removes are the three plain passwords.
#pragma once

#include <memory>
#include <string>

#include "JobCodeClient.h"
#include "JobHostObjects.h"
#include "JobSettings.h"
#include "windows.h"

class JobSettingConverter {
 public:
  // Null when the job-code client cannot be made.
  static std::unique_ptr<JobSettingConverter> create(HMODULE hostModule);
  // For tests: a converter over a client of their own (may be null).
  static std::unique_ptr<JobSettingConverter> createWith(std::unique_ptr<JobCodeClient> client);
  virtual ~JobSettingConverter() = default;

  // False for a null record or when a step threw; changes made stay.
  virtual bool run(const JobExtraRecord* extra, JobSettingsMap& settings);

  virtual void convertPaperSizes(const JobExtraRecord& extra, JobSettingsMap& settings);
  virtual void convertPaperJobCommands(const JobExtraRecord& extra, JobSettingsMap& settings);
  virtual void convertMediaTypeJobCommands(const JobExtraRecord& extra, JobSettingsMap& settings);
  virtual void addTrackId(const JobExtraRecord& extra, JobSettingsMap& settings);
  virtual void addCharset(JobSettingsMap& settings);
  virtual void convertChapterPages(JobSettingsMap& settings);
  virtual void convertCustomMediaTypes(JobSettingsMap& settings);
  virtual void convertJobPassword(JobSettingsMap& settings);
  virtual void convertDocumentServerPassword(JobSettingsMap& settings);
  virtual void convertLoginPassword(JobSettingsMap& settings);
  // The chain of the generation over the password: "2" A, "3" B then A,
  // "4" C(login, password, key) then A.
  virtual bool encodePassword(const std::u16string& generation, const std::u16string& password,
                              const std::u16string& loginUserName, const std::u16string& key, std::u16string& result);

  static bool findSetting(const JobSettingsMap& settings, const std::u16string& name, std::u16string& value);
  // The character set code of a user interface language ("2" for any other).
  static std::u16string charsetOf(LANGID language);

 protected:
  JobSettingConverter() = default;

 private:
  void convertPassword(JobSettingsMap& settings, const std::u16string& source, const std::u16string& resultKey);

  std::unique_ptr<JobCodeClient> client_;
};

// The user interface language: the user default language when fewer than
// two user interface languages are installed, else the user's UI language.
LANGID GetUILanguage();
