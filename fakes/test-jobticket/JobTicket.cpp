// Test stand-in of the job ticket generator: the four TJT_ exports.
// Commands are "@PJL START <driver> <folder> trackid=<id>" (event 0) and
// "@PJL END <driver>" (event 1), taking the track id through the third word
// of the extra record. Script (TESNAV_FAKE_TJT_FAIL): load, initialize
// (answers null), empty (no command, length 0), error (length -1).
// Calls and allocations are recorded in TESNAV_FAKE_LOG.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "FakeControl.h"
#include "JobTicketApi.h"
#include "TrackIdApi.h"
#include "windows.h"

namespace {
const char* const kFake = "tjt";
const char* const kScript = "TESNAV_FAKE_TJT_FAIL";

struct Generator {
  std::string driver, folder;
};

std::string narrow(const WCHAR* text) {
  std::string out;
  while (text && *text) out.push_back(static_cast<char>(*text++));
  return out;
}
}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return fakecontrol::dllEntry(kFake, reason, kScript, "load");
}

DECLSPEC_EXPORT void* TJT_initialize(HMODULE module, CriticalSection* lock, const WCHAR* const* names) {
  if (!module || !lock || !names || !names[0] || !names[1] || fakecontrol::fails(kScript, "initialize")) {
    fakecontrol::log(kFake, "refused initialize");
    return nullptr;
  }
  Generator* g = new (std::nothrow) Generator{narrow(names[0]), narrow(names[1])};
  fakecontrol::log(kFake, "initialize %s %s", g->driver.c_str(), g->folder.c_str());
  return g;
}

DECLSPEC_EXPORT void TJT_finalize(void* generator) {
  fakecontrol::log(kFake, "finalize");
  delete static_cast<Generator*>(generator);
}

DECLSPEC_EXPORT char* TJT_createCommand(void* generator, int32_t event, void* const* extra, const char* settings,
                                        int32_t* length) {
  Generator* g = static_cast<Generator*>(generator);
  if (!g || !length || !settings || settings[0] != '{') return nullptr;
  if (fakecontrol::fails(kScript, "empty")) {
    *length = 0;
    return nullptr;
  }
  if (fakecontrol::fails(kScript, "error")) {
    *length = -1;
    return nullptr;
  }
  std::string text;
  if (event == 0) {
    TrackIDProvider* trackId = extra ? static_cast<TrackIDProvider*>(extra[2]) : nullptr;
    const char* id = trackId ? trackId->getTrackID() : nullptr;
    text = "@PJL START " + g->driver + " " + g->folder + " trackid=" + (id ? id : "");
  } else {
    text = "@PJL END " + g->driver;
  }
  char* command = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(command, text.c_str(), text.size() + 1);
  *length = static_cast<int32_t>(text.size());
  fakecontrol::log(kFake, "command %d", event);
  return command;
}

#ifndef TESNAV_TJT_WITHOUT_RELEASE
DECLSPEC_EXPORT void TJT_releaseCommand(void* generator, char* command) {
  if (!generator) return;
  fakecontrol::log(kFake, "release");
  std::free(command);
}
#endif
}
