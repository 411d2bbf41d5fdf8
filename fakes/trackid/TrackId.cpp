// Our own track-id library: TIMakeTrackID writes "TID" followed by a
// running number, padded to 21 characters with digits. The number runs on
// across processes: it is kept in <root>/trackid/last (under a file lock),
// so every job of a stand-in root gets an id of its own.
// Failures are scripted through TESNAV_FAKE_TRACKID_FAIL: load (DllMain
// refuses), call (the call answers 1), full (all 21 bytes without a zero);
// "id=<text>" writes that text instead. Calls go to TESNAV_FAKE_LOG.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "FakeControl.h"
#include "tesnav/Root.h"
#include "windows.h"

namespace {
const char* const kFake = "trackid";
const char* const kScript = "TESNAV_FAKE_TRACKID_FAIL";

// The next number of the root's sequence (1 for the first id); 0 when the
// sequence file cannot be used.
unsigned long long nextNumber() {
  const std::string path = tesnav::rootSubfolder("trackid") + "/last";
  const int fd = tesnav::openStoreFile(path, O_RDWR | O_CREAT, 0644);
  if (fd < 0) return 0;
  unsigned long long number = 0;
  if (::flock(fd, LOCK_EX) == 0) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    number = (n > 0 ? std::strtoull(text, nullptr, 10) : 0) + 1;
    if (number > 999999999999999999ull) number = 1;
    const std::string next = std::to_string(number);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, next.data(), next.size(), 0) != static_cast<ssize_t>(next.size()))
      number = 0;
  }
  ::close(fd);
  return number;
}

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return fakecontrol::dllEntry(kFake, reason, kScript, "load");
}

#ifndef TESNAV_TRACKID_WITHOUT_MAKE
DECLSPEC_EXPORT int32_t TIMakeTrackID(uint32_t reserved, uint8_t* buffer, uint32_t* length) {
  fakecontrol::log(kFake, "TIMakeTrackID %u %u", reserved, length ? *length : 0u);
  if (!buffer || !length || *length < 21 || fakecontrol::fails(kScript, "call")) return 1;
  std::string id = fakecontrol::setting(kScript, "id");
  if (fakecontrol::fails(kScript, "full")) id = "ABCDEFGHIJKLMNOPQRSTU";
  if (id.empty()) {
    const unsigned long long number = nextNumber();
    if (!number) return 1;
    char text[32];
    std::snprintf(text, sizeof(text), "TID%018llu", number);
    id = text;
  }
  if (id.size() > 21) id.resize(21);
  std::memcpy(buffer, id.data(), id.size());
  *length = static_cast<uint32_t>(id.size());
  return 0;
}
#endif
}
