// Internals shared by the platform's areas: the handle table, waitable
// objects, text helpers and notifications between areas.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "windows.h"

namespace tesnav::detail {

// --- Handles -----------------------------------------------------------------
enum class Kind { File, Find, Mapping, Event, Mutex, Semaphore, Thread, Process, Token };

struct Object : std::enable_shared_from_this<Object> {
  virtual ~Object() = default;
  virtual Kind kind() const = 0;
};

// Objects a wait can be satisfied by. All their state is guarded by syncMutex().
struct Waitable : Object {
  // WAIT_OBJECT_0 / WAIT_ABANDONED when acquired by `thread`, WAIT_TIMEOUT when not ready.
  virtual DWORD tryAcquire(DWORD thread) = 0;
  // Undoes one successful tryAcquire (for wait-all).
  virtual void undoAcquire(DWORD thread) { (void)thread; }
  // The state can change in another process: waiters poll.
  virtual bool polled() const { return false; }
};

HANDLE insertHandle(std::shared_ptr<Object> object);
std::shared_ptr<Object> findHandle(HANDLE handle);
std::shared_ptr<Object> removeHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> findAs(HANDLE handle, Kind kind) {
  auto object = findHandle(handle);
  if (!object || object->kind() != kind) return nullptr;
  return std::static_pointer_cast<T>(object);
}

// Pseudo handles.
inline HANDLE currentProcessHandle() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }
inline HANDLE currentThreadHandle() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

// Guards every waitable object's state; waiters sleep on it.
std::mutex& syncMutex();
// Wakes waiters after a state change (call with or without syncMutex held).
void notifyWaiters();
// Waiters sleep on it with syncMutex().
std::condition_variable_any& waitersCondition();

// --- Text --------------------------------------------------------------------
inline std::u16string text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
size_t wideLength(LPCWSTR s);
// GetTempPathW style: copies with NUL and returns the length, or returns the
// size needed with NUL (copying nothing) when it does not fit.
DWORD copyOrNeed(const std::u16string& value, LPWSTR buffer, DWORD size);
// GetUserNameW style: *size holds the buffer size in characters. When the
// value does not fit, *size receives the size needed with NUL and `error` is
// set; else *size receives the length, with the NUL when `countNul`.
bool copySized(const std::u16string& value, LPWSTR buffer, LPDWORD size, bool countNul, DWORD error);
// Narrow text of the thread code page.
std::u16string fromAnsi(LPCSTR s);
std::string toAnsi(const std::u16string& s);
std::u16string lowerAscii(std::u16string s);
// Case folding used by the file system and names (simple upper case).
char16_t foldCase(char16_t c);
bool equalNoCase(const std::u16string& a, const std::u16string& b);

// Native path of a Windows-form path, with each component that does not exist
// as written matched case-insensitively against its folder (Windows file
// names ignore case; the files below the root and the driver folder may not).
std::string hostPath(const std::u16string& windowsPath);
inline std::string hostPath(LPCWSTR windowsPath) { return hostPath(text(windowsPath)); }
// hostPath with the status of what it leads to (stat, or lstat when not
// `followLink`): the path as written is tried first, so that a file that is
// there as written costs one call. False (errno set) when nothing is there;
// `path` is then the native path hostPath gives.
bool statHostPath(const std::u16string& windowsPath, std::string& path, struct stat& st, bool followLink = true);

// errno to a Win32 error code (file calls).
DWORD win32FromErrno(int error, bool forFolder = false);

// --- Between areas -----------------------------------------------------------
// DLL_THREAD_ATTACH / DLL_THREAD_DETACH to every loaded module.
void deliverThreadNotification(DWORD reason);
// The effective user of the calling thread (impersonated or process user).
std::u16string threadUserName();
std::u16string processUserName();
// The user of a token handle; "" when it is not one.
std::u16string tokenUserName(HANDLE token);
// The SID of an account (a stand-in user's for a name the identity does not list).
std::vector<BYTE> userSid(const std::u16string& user);
// The owner recorded for a file when it was made ("" when none was).
std::vector<BYTE> fileOwner(const std::string& hostPath);
// A primary token of the account (as a logon makes it).
HANDLE newUserToken(const std::u16string& user, const std::u16string& domain);
std::u16string computerName();
std::u16string userDomainName();
// Whether a system DLL of that base name is scripted to be missing.
bool systemModuleUnavailable(const std::u16string& baseName);
// Switches a system DLL off (or on again) for this process, as a stand-in's
// own "library missing" switch does (the MCI library, for one).
void setSystemModuleSwitchedOff(const std::u16string& baseName, bool off);
bool systemModuleSwitchedOff(const std::u16string& baseName);

}  // namespace tesnav::detail
