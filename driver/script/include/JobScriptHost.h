// The script environment of print-time scripts (job commands, the watermark
// command): a LuaEnv over a local storage without any user interface. It
// runs inside the printing process, so it is kept narrow: sources only from
// the driver's own archive, never a compiled chunk, and no file, process,
// debug or library loading from scripts (os keeps its clock).
#pragma once

#include <memory>
#include <string>

#include "LuaEnv.h"

class LocalStorage;

class JobScriptHost : public LuaEnv {
 public:
  // Null when the storage is null.
  static std::shared_ptr<JobScriptHost> create(std::shared_ptr<LocalStorage> storage);
  explicit JobScriptHost(std::shared_ptr<LocalStorage> storage);

  // Creates the state with the standard libraries and takes away what a
  // print-time script must not have; true when the state exists afterwards
  // (also when it existed before).
  bool openLibraries();

  // Calls the global script function of that name without arguments in
  // protected mode; true with its result when it ran and answered a string.
  // A missing function, a script error or a result of another type is false.
  bool callForText(const char* function, std::string& result);
};
