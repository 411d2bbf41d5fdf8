// The objects of one kind the engine made and has not deleted, by address:
// a table of the addresses themselves, so that making and deleting an
// object allocates nothing beyond the object, and looking one up takes a
// probe or two however many are alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesnav::ddi::detail {

class PointerSet {
 public:
  bool contains(const void* p) const {
    if (slots_.empty() || !p) return false;
    for (size_t i = home(p);; i = next(i)) {
      if (slots_[i] == p) return true;
      if (slots_[i] == kEmpty) return false;
    }
  }
  void insert(const void* p) {
    if (!p || contains(p)) return;
    if ((used_ + 1) * 2 > slots_.size()) grow();
    size_t i = home(p);
    while (slots_[i] != kEmpty && slots_[i] != gone()) i = next(i);
    if (slots_[i] == kEmpty) ++used_;
    slots_[i] = p;
  }
  // True when p was there.
  bool erase(const void* p) {
    if (slots_.empty() || !p) return false;
    for (size_t i = home(p);; i = next(i)) {
      if (slots_[i] == p) {
        slots_[i] = gone();
        return true;
      }
      if (slots_[i] == kEmpty) return false;
    }
  }

 private:
  // A slot never used ends a probe; one whose address went does not.
  static constexpr const void* kEmpty = nullptr;
  static const void* gone() { return reinterpret_cast<const void*>(uintptr_t(1)); }

  size_t home(const void* p) const {
    // Objects lie at least 16 bytes apart; the product spreads the rest.
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(p)) >> 4) * 0x9E3779B97F4A7C15ull >> shift_);
  }
  size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
  // Twice the room of the addresses alive, their slots gone made empty again.
  void grow() {
    std::vector<const void*> old;
    old.swap(slots_);
    size_t alive = 0;
    for (const void* p : old) alive += p != kEmpty && p != gone();
    size_t size = 16;
    while (size < (alive + 1) * 4) size *= 2;
    slots_.assign(size, kEmpty);
    shift_ = 64;
    for (size_t s = size; s > 1; s /= 2) --shift_;
    used_ = 0;
    for (const void* p : old)
      if (p != kEmpty && p != gone()) {
        size_t i = home(p);
        while (slots_[i] != kEmpty) i = next(i);
        slots_[i] = p;
        ++used_;
      }
  }

  std::vector<const void*> slots_;
  size_t used_ = 0;  // slots holding an address or one gone
  unsigned shift_ = 64;
};

}  // namespace tesnav::ddi::detail
