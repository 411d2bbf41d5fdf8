// Exceptions for hardware faults, caught by the same handlers as every other
// failure of a module. On Windows a structured-exception translator turns the
// faults into these objects; on this platform faults cannot be caught, so the
// install is a no-op and code that would rely on it checks bounds instead.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#define EXCEPTION_ACCESS_VIOLATION_CODE 0xC0000005u
#define EXCEPTION_FLT_DIVIDE_BY_ZERO_CODE 0xC000008Eu
#define EXCEPTION_INT_DIVIDE_BY_ZERO_CODE 0xC0000094u

class structured_exception : public std::exception {
 public:
  structured_exception(const void* faultAddress, std::string message)
      : faultAddress_(faultAddress), message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const void* faultAddress() const { return faultAddress_; }
  const std::string& message() const { return message_; }

 private:
  const void* faultAddress_;
  std::string message_;
};

class access_violation : public structured_exception {
 public:
  explicit access_violation(const structured_exception& e) : structured_exception(e) {}
  const char* what() const noexcept override { return "access violation"; }
};

class divide_by_zero : public structured_exception {
 public:
  explicit divide_by_zero(const structured_exception& e) : structured_exception(e) {}
  const char* what() const noexcept override { return "divide by zero"; }
};

// "unspecified Structured Exception0x" + the code in lower-case hexadecimal + "\n".
std::string StructuredExceptionMessage(uint32_t code);

// Throws the object for the code: access_violation for 0xC0000005,
// divide_by_zero for 0xC000008E and 0xC0000094, else structured_exception.
[[noreturn]] void TranslateStructuredException(uint32_t code, const void* faultAddress);

// Registers the translator for the calling thread (process attach of a
// module's DllMain). Nothing to register on this platform.
void InstallStructuredExceptionTranslator();
