// Our own track-id library: TIMakeTrackID writes "TID" followed by a
// running number of the process, padded to 21 characters with digits.
// Failures are scripted through TESNAV_FAKE_TRACKID_FAIL: load (DllMain
// refuses), call (the call answers 1), full (all 21 bytes without a zero);
// "id=<text>" writes that text instead. Calls go to TESNAV_FAKE_LOG.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FakeControl.h"
#include "windows.h"

namespace {
const char* const kFake = "trackid";
const char* const kScript = "TESNAV_FAKE_TRACKID_FAIL";
unsigned gCalls = 0;
}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    fakecontrol::log(kFake, "attach");
    if (fakecontrol::fails(kScript, "load")) return FALSE;
  } else if (reason == DLL_PROCESS_DETACH) {
    fakecontrol::log(kFake, "detach");
  }
  return TRUE;
}

#ifndef TESNAV_TRACKID_WITHOUT_MAKE
DECLSPEC_EXPORT int32_t TIMakeTrackID(uint32_t reserved, uint8_t* buffer, uint32_t* length) {
  fakecontrol::log(kFake, "TIMakeTrackID %u %u", reserved, length ? *length : 0u);
  if (!buffer || !length || *length < 21 || fakecontrol::fails(kScript, "call")) return 1;
  ++gCalls;
  std::string id = fakecontrol::setting(kScript, "id");
  if (fakecontrol::fails(kScript, "full")) id = "ABCDEFGHIJKLMNOPQRSTU";
  if (id.empty()) {
    char text[32];
    std::snprintf(text, sizeof(text), "TID%018u", gCalls);
    id = text;
  }
  if (id.size() > 21) id.resize(21);
  std::memcpy(buffer, id.data(), id.size());
  *length = static_cast<uint32_t>(id.size());
  return 0;
}
#endif
}
