// Font and media names leave the writer as 8-bit text in the thread's ANSI
// code page, converted as the driver core's WideToAnsiChecked does: sized by
// a first call, filled by a second, no best-fit characters. The converter is
// a hook so the graphics module can plug in the driver core's own.
#pragma once

#include <string>

// true and the converted bytes (empty when the size cannot be obtained),
// false when the conversion fails after sizing.
using XLAnsiConverter = bool (*)(const std::u16string& wide, std::string& ansi);

bool XL_WideToAnsi(const std::u16string& wide, std::string& ansi);
void XL_SetAnsiConverter(XLAnsiConverter converter);
