// Font and media names leave the writer as 8-bit text in the thread's ANSI
// code page (WideToAnsiChecked of the driver core). Until the shared
// foundation's code-page conversion is linked in, the converter is a hook
// with a code page 1252 default (no best fit: '?' for what 1252 lacks).
#pragma once

#include <string>

// true and the converted bytes, false when the text cannot be converted.
using XLAnsiConverter = bool (*)(const std::u16string& wide, std::string& ansi);

bool XL_WideToAnsi(const std::u16string& wide, std::string& ansi);
void XL_SetAnsiConverter(XLAnsiConverter converter);
