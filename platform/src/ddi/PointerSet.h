// The objects of one kind the engine made and has not deleted, by address:
// a table of the addresses themselves, so that making and deleting an
// object allocates nothing beyond the object, and looking one up takes a
// probe or two however many are alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesnav::ddi::detail {

// Open addressing with linear probing; a deletion moves the addresses after
// it back into the hole where their probe allows, so that no mark of a
// deleted address lengthens later probes.
class PointerSet {
 public:
  bool contains(const void* p) const {
    if (slots_.empty() || !p) return false;
    for (size_t i = home(p);; i = next(i)) {
      if (slots_[i] == p) return true;
      if (slots_[i] == nullptr) return false;
    }
  }
  void insert(const void* p) {
    if (!p) return;
    if ((used_ + 1) * 2 > slots_.size()) grow();
    size_t i = home(p);
    for (; slots_[i] != nullptr; i = next(i))
      if (slots_[i] == p) return;
    slots_[i] = p;
    ++used_;
  }
  // True when p was there.
  bool erase(const void* p) {
    if (slots_.empty() || !p) return false;
    size_t hole = home(p);
    for (; slots_[hole] != p; hole = next(hole))
      if (slots_[hole] == nullptr) return false;
    // Each address after the hole, up to the next empty slot, moves back
    // into it unless its own place lies after the hole and up to it.
    for (size_t i = next(hole); slots_[i] != nullptr; i = next(i)) {
      const size_t own = home(slots_[i]);
      const bool stays = hole <= i ? (hole < own && own <= i) : (hole < own || own <= i);
      if (stays) continue;
      slots_[hole] = slots_[i];
      hole = i;
    }
    slots_[hole] = nullptr;
    --used_;
    return true;
  }

 private:
  size_t home(const void* p) const {
    // Objects lie at least 16 bytes apart; the product spreads the rest.
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(p)) >> 4) * 0x9E3779B97F4A7C15ull >> shift_);
  }
  size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
  // Four times the room of the addresses alive.
  void grow() {
    std::vector<const void*> old;
    old.swap(slots_);
    size_t size = 16;
    while (size < (used_ + 1) * 4) size *= 2;
    slots_.assign(size, nullptr);
    shift_ = 64;
    for (size_t s = size; s > 1; s /= 2) --shift_;
    for (const void* p : old)
      if (p) {
        size_t i = home(p);
        while (slots_[i] != nullptr) i = next(i);
        slots_[i] = p;
      }
  }

  std::vector<const void*> slots_;
  size_t used_ = 0;  // addresses held
  unsigned shift_ = 64;
};

}  // namespace tesnav::ddi::detail
