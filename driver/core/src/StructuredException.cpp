/*
 * Turns a structured exception code and fault address into a typed C++ exception.
 */
#include "StructuredException.h"

#include <sstream>

std::string StructuredExceptionMessage(uint32_t code) {
  std::ostringstream text;
  // Code 0xC0000005 gives "unspecified Structured Exception0xc0000005" and a line end, with no
  // space before the number.
  text << "unspecified Structured Exception"
       << "0x" << std::hex << code << std::endl;
  return text.str();
}

void TranslateStructuredException(uint32_t code, const void* faultAddress) {
  const structured_exception e(faultAddress, StructuredExceptionMessage(code));
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION_CODE:
      throw access_violation(e);
    case EXCEPTION_FLT_DIVIDE_BY_ZERO_CODE:
    case EXCEPTION_INT_DIVIDE_BY_ZERO_CODE:
      throw divide_by_zero(e);
    default:
      throw e;
  }
}

void InstallStructuredExceptionTranslator() {}
