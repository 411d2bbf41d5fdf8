// Every test process starts with a fresh, empty stand-in root.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tesnav/testing/TempRoot.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* fresh = std::getenv("TESNAV_FRESH_ROOT");
  if ((fresh && *fresh == '1') || !std::getenv("TESNAV_ROOT")) tesnav::testing::freshRoot();
  return RUN_ALL_TESTS();
}
