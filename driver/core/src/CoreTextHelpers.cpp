#include "CoreTextHelpers.h"

int32_t StringToRoundedInt(const std::u16string& text) { return ParseFixedPoint(text, 0); }

std::u16string TruncateAtAnyOf(const std::u16string& text) { return TruncateAtAnyOf(text, u";"); }
