// A copy of a zero-terminated wide text that may be null (records of the
// outside libraries leave fields unset): empty for null.
#pragma once

#include <string>

inline std::u16string TextOf(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
