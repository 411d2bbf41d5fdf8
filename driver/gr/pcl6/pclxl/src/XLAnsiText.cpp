#include "XLAnsiText.h"

#include <cstdint>

namespace {

// Code page 1252 bytes 0x80..0x9F (0 where the page has no character).
const char16_t k1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

bool to1252(const std::u16string& wide, std::string& ansi)
{
    ansi.clear();
    for (char16_t c : wide) {
        if (c == 0) {
            break;
        }
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            ansi.push_back(char(uint8_t(c)));
            continue;
        }
        char out = '?';
        for (int i = 0; i < 32; ++i) {
            if (k1252High[i] == c) {
                out = char(uint8_t(0x80 + i));
            }
        }
        ansi.push_back(out);
    }
    return true;
}

XLAnsiConverter gConverter = to1252;

}  // namespace

bool XL_WideToAnsi(const std::u16string& wide, std::string& ansi) { return gConverter(wide, ansi); }

void XL_SetAnsiConverter(XLAnsiConverter converter) { gConverter = converter ? converter : to1252; }
