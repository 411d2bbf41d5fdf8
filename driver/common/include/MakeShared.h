// Allocation failures of the foundation and the shared-pointer helper.
#pragma once

#include <memory>
#include <new>
#include <string>

// The allocation-failure exception with the system's own message text
// ("Bad Allocation : DllFile." and the like); caught as std::bad_alloc.
class BadAllocation : public std::bad_alloc {
 public:
  explicit BadAllocation(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Raises BadAllocation with the given text.
[[noreturn]] inline void ThrowBadAllocation(const char* message) { throw BadAllocation(message); }

// Takes ownership of a newly made object; a null pointer raises the
// allocation failure "Bad Allocation".
template <class T>
std::shared_ptr<T> makeShared(T* object) {
  if (!object) ThrowBadAllocation("Bad Allocation");
  return std::shared_ptr<T>(object);
}
