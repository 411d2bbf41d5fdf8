// The control ids of one screen (and the sub-screens inside it): handed out
// from a range, the last given back first, a fallback id once the range is
// used up. Only ids the pool handed out go back into it.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

class ControlIdPool {
 public:
  ControlIdPool(int32_t first, int32_t last, int32_t invalid)
      : first_(first), last_(last), invalid_(invalid), next_(first) {}
  virtual ~ControlIdPool() = default;
  int32_t acquire();
  void release(int32_t id);
  int32_t invalidId() const { return invalid_; }

 private:
  int32_t first_;
  int32_t last_;
  int32_t invalid_;
  int32_t next_;
  std::vector<int32_t> released_;
  std::set<int32_t> given_;
};
