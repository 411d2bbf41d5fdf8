/*
 * Records HtmlHelpW calls instead of showing any help: each call's arguments, and whether its file
 * exists, go into one mutex-guarded list that calls() copies out and clearCalls() empties.
 */
#include <sys/stat.h>

#include <mutex>

#include "tesnav/HtmlHelpLog.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::vector<tesnav::htmlhelp::Call>& log() {
  static std::vector<tesnav::htmlhelp::Call> calls;
  return calls;
}
// The one "window" the stand-in hands out for an opened help file.
char helpWindow;

}  // namespace

namespace tesnav::htmlhelp {

std::vector<Call> calls() {
  std::lock_guard<std::mutex> guard(lock());
  return log();
}

void clearCalls() {
  std::lock_guard<std::mutex> guard(lock());
  log().clear();
}

}  // namespace tesnav::htmlhelp

extern "C" WINAPI_EXPORT HWND WINAPI HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
  tesnav::htmlhelp::Call call;
  call.caller = caller;
  call.file = file ? std::u16string(file) : std::u16string();
  call.command = command;
  call.data = data;
  // Only the part before "::" is looked up on disk, so "a.chm::/b.htm" checks "a.chm". Without a
  // "::", find gives npos and substr keeps the whole string; a null file becomes an empty path,
  // which counts as not opened.
  const size_t split = call.file.find(u"::");
  const std::u16string path = call.file.substr(0, split);
  struct stat info;
  call.opened = !path.empty() && ::stat(tesnav::nativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
  {
    std::lock_guard<std::mutex> guard(lock());
    log().push_back(call);
  }
  if (!call.opened) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HWND>(&helpWindow);
}
