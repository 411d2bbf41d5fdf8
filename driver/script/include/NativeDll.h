// Calls into exported functions of libraries from scripts: load a library,
// choose a function, queue up to 20 64-bit arguments, call.
//
// Libraries are loaded by full path only, from the folders allowed for it
// (the driver's own folder and the system folder): a bare name is looked up
// there and nowhere else, and a path elsewhere is refused, so no library that
// a user can plant in a searched folder is ever loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NativeMemory.h"

struct ScriptText;

namespace Native {

class Dll {
 public:
  static constexpr size_t kMaxArguments = 20;

  explicit Dll(const std::string& name);
  // The script constructor.
  explicit Dll(const ScriptText& name);
  virtual ~Dll();
  Dll(const Dll&) = delete;
  Dll& operator=(const Dll&) = delete;

  Dll& api(const std::string& name);
  Dll& withNumber(int32_t value);
  Dll& withString(const std::string& text);
  Dll& withPtr(const Memory& memory);
  void call();
  uint32_t callByte();
  uint32_t callWord();
  uint32_t callDword();
  int32_t callInt() { return static_cast<int32_t>(callDword()); }
  Memory callPtr();

  bool loaded() const { return library_ != nullptr; }
  size_t queued() const { return arguments_.size(); }
  bool hasFunction() const { return function_ != nullptr; }

  // The folders libraries may come from, in search order; by default the
  // system folder and the folder of the module this code is linked into
  // (an empty list restores them).
  static void setLibraryFolders(const std::vector<std::u16string>& folders);
  static std::vector<std::u16string> libraryFolders();
  // The full paths a library name may be loaded from, in order; none when
  // it is refused.
  static std::vector<std::u16string> libraryCandidates(const std::string& name);
  // The first candidate that is a file, or "" when it is refused or absent.
  static std::u16string resolveLibrary(const std::string& name);

 private:
  // Calls the chosen function; false when no call was made.
  bool invoke(int64_t& result);

  void* library_ = nullptr;
  void* function_ = nullptr;
  std::vector<int64_t> arguments_;
  std::string texts_[kMaxArguments];
};

// The calling thread's last-error code.
uint32_t lastError();

}  // namespace Native
