// Scripting and recording shared by the fakes of outside libraries.
//
// Each fake reads its failure script from its own environment variable, a
// comma-separated list of words (for example "load,second"), at every call,
// so a test can change it between calls. Every fake appends one line per
// call to the file named by TESNAV_FAKE_LOG, "<fake>: <event>", so a test
// can check which calls arrived in which order and that every object handed
// out came back. Header-only: each fake builds its own copy.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "windows.h"

namespace fakecontrol {

// True when the word is listed in the variable's comma-separated value.
inline bool fails(const char* variable, const char* word) {
  const char* value = std::getenv(variable);
  if (!value || !*value) return false;
  std::string list = std::string(",") + value + ",";
  return list.find(std::string(",") + word + ",") != std::string::npos;
}

// The value of "word=value" in the variable's list; "" when absent.
inline std::string setting(const char* variable, const char* word) {
  const char* value = std::getenv(variable);
  if (!value) return {};
  std::string list = value, key = std::string(word) + "=";
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    if (item.compare(0, key.size(), key) == 0) return item.substr(key.size());
    at = end + 1;
  }
  return {};
}

inline void log(const char* fake, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void log(const char* fake, const char* format, ...) {
  const char* path = std::getenv("TESNAV_FAKE_LOG");
  if (!path || !*path) return;
  FILE* file = std::fopen(path, "a");
  if (!file) return;
  std::fprintf(file, "%s: ", fake);
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fputc('\n', file);
  std::fclose(file);
}

// What a fake's DllMain does: logs "attach" and "detach", and refuses the
// attach when the script lists loadWord.
inline BOOL dllEntry(const char* fake, DWORD reason, const char* script, const char* loadWord) {
  if (reason == DLL_PROCESS_ATTACH) {
    log(fake, "attach");
    if (fails(script, loadWord)) return FALSE;
  } else if (reason == DLL_PROCESS_DETACH) {
    log(fake, "detach");
  }
  return TRUE;
}

}  // namespace fakecontrol
