// Text and system helpers shared by the graphics module's databases and job code.
#pragma once

#include <cstdint>
#include <string>

#include "StringUtil.h"

// A number typed with the user's decimal separator (or "."), rounded half
// away from zero; 0 for a text that does not start with a number. Values
// beyond the 32-bit range clamp to its ends.
int32_t StringToRoundedInt(const std::u16string& text);

// The text cut before its first ";".
std::u16string TruncateAtAnyOf(const std::u16string& text);

// The Windows folder without a trailing separator; "" when it cannot be read.
std::u16string GetWindowsFolder();
