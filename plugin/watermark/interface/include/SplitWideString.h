// The string splitting of the plug-in modules: the pieces between the
// separators, an empty last piece never kept ("a;" gives a, "" gives none).
#pragma once

#include "StringUtil.h"

// The flag is accepted and not read.
inline WideStringList splitWideString(const std::u16string& text, const std::u16string& separator, bool /*flag*/) {
  return SplitString(text, separator, true);
}
