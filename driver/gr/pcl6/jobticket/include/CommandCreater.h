// Runs the command script of one print event: loads
// "script/lua/jobcommand/<event script>" from the driver's own archive, calls
// its global generate_command with a table of the script settings and hands
// back the string it returns. One Lua state per job ticket handle.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "JobHostObjects.h"
#include "JobSettings.h"
#include "windows.h"

class CfzAccess;
class EncryptModule;
class LocalStorage;
class JobScriptHost;
class LuaModuleProvider;
class ScriptModuleProvider;

// The secrets the Tesk.Encrypt module of a job is made with. They never
// enter the settings table of a script.
struct JobEncryptIdentity {
  std::string loginUserName;  // ANSI
  std::string driverKey;      // ANSI
};

class CommandCreater {
 public:
  // Null when an argument is null or the storage or the Lua state cannot be made.
  static std::unique_ptr<CommandCreater> create(HMODULE hostModule, void* hostValue, const JobNamesRecord* names);
  virtual ~CommandCreater();
  CommandCreater(const CommandCreater&) = delete;
  CommandCreater& operator=(const CommandCreater&) = delete;

  // The command text (this module's heap, NUL-terminated) or null. length
  // gets -1 on failure, 0 for no command, else the byte count.
  virtual char* generate(int32_t event, const ScriptSettingsMap& settings, const JobEncryptIdentity& identity,
                         int32_t* length);
  virtual void release(char* command);

  static std::u16string scriptName(int32_t event);
  virtual bool scriptExists(int32_t event);

  static const char16_t* const kScriptFolder;

 protected:
  CommandCreater(HMODULE hostModule, void* hostValue, const JobNamesRecord* names);
  virtual bool init();
  virtual void registerModules(const JobEncryptIdentity& identity);

 private:
  HMODULE hostModule_;
  void* hostValue_;
  const JobNamesRecord* names_;
  std::shared_ptr<CfzAccess> driverStorage_;
  std::shared_ptr<LocalStorage> localStorage_;
  std::shared_ptr<JobScriptHost> scriptHost_;
  std::shared_ptr<LuaModuleProvider> standardModules_;
  std::shared_ptr<ScriptModuleProvider> driverModules_;
  std::shared_ptr<EncryptModule> encryptModule_;
  // The scripts in the driver's archive, listed at the first question (again
  // while none was found).
  std::set<std::u16string> scripts_;
};

// The command text allocator of this module.
char* AllocateCommandText(const char* bytes, size_t length);
void FreeCommandText(char* text);
