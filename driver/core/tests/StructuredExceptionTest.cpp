/*
 * Checks that Windows exception codes become C++ exceptions: an access violation with its fault
 * address, one class for the floating-point and integer divisions by zero, and for another code an
 * exception whose text names it in hex.
 */
#include "StructuredException.h"

#include <gtest/gtest.h>

namespace {

TEST(StructuredException, TranslatesCodesToClasses) {
  int here = 0;
  try {
    TranslateStructuredException(0xC0000005u, &here);
  } catch (const access_violation& e) {
    EXPECT_STREQ(e.what(), "access violation");
    EXPECT_EQ(e.faultAddress(), &here);
    EXPECT_EQ(e.message(), "unspecified Structured Exception0xc0000005\n");
  }
  for (uint32_t code : {0xC000008Eu, 0xC0000094u}) {
    EXPECT_THROW(TranslateStructuredException(code, nullptr), divide_by_zero);
  }
  try {
    TranslateStructuredException(0xC0000096u, nullptr);
  } catch (const std::exception& e) {
    EXPECT_EQ(dynamic_cast<const access_violation*>(&e), nullptr);
    EXPECT_STREQ(e.what(), "unspecified Structured Exception0xc0000096\n");
  }
  // The hex digits carry no leading zeros.
  EXPECT_EQ(StructuredExceptionMessage(0x5u), "unspecified Structured Exception0x5\n");
}

}  // namespace
