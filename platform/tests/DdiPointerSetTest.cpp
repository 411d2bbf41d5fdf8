// The engine's table of live objects, against a plain set: addresses made,
// looked up and deleted at random, in a table small enough that its probes
// run over its end and back to its start.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "../src/ddi/PointerSet.h"

using tesnav::ddi::detail::PointerSet;

TEST(DdiPointerSet, HoldsExactlyTheAddressesInsertedAndNotErased) {
  std::mt19937 random(7);
  for (size_t most : {5u, 40u, 700u}) {
    PointerSet table;
    std::set<uintptr_t> truth;
    // Addresses 16 bytes apart, as objects lie; never read through.
    std::uniform_int_distribution<uintptr_t> pick(1, most * 3);
    for (int step = 0; step < 60000; ++step) {
      const uintptr_t a = pick(random) * 16;
      const void* p = reinterpret_cast<const void*>(a);
      if (truth.size() < most && random() % 2) {
        table.insert(p);
        truth.insert(a);
      } else {
        ASSERT_EQ(table.erase(p), truth.erase(a) == 1) << step;
      }
      const uintptr_t probe = pick(random) * 16;
      ASSERT_EQ(table.contains(reinterpret_cast<const void*>(probe)), truth.count(probe) == 1) << step;
    }
    for (uintptr_t a : truth) EXPECT_TRUE(table.contains(reinterpret_cast<const void*>(a)));
  }
}
