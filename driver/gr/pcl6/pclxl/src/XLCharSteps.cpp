// Character and font steps, and the cache of the last font selected.
#include <cmath>
#include <string>

#include "XLAnsiText.h"
#include "XLEncoders.h"
#include "XLStatement.h"
#include "XLSteps.h"

using namespace xl;

namespace {

// The name in the thread's ANSI code page; false when it cannot be sent
// (no name, nothing converted, 65536 bytes or more). Checked before any write.
bool ansiName(const char16_t* name, size_t length, std::string& out) {
  if (name == nullptr || length == 0) {
    return false;
  }
  // The length is passed on as a uint16_t, hence the limit of 65535 bytes. It is tested after the
  // conversion, since a character may take more than one byte.
  return XL_WideToAnsi(std::u16string(name, length), out) && !out.empty() && out.size() < 65536;
}

bool ansiName(const char16_t* name, std::string& out) {
  size_t length = 0;
  // A null name leaves length at 0, which the overload above refuses.
  while (name != nullptr && name[length] != 0) {
    ++length;
  }
  return ansiName(name, length, out);
}

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

int XL_SetFont(XLSR s, const char16_t* name, uint32_t length, float charSize, uint16_t symbolSet) {
  std::string ansi;
  // Written as !(charSize >= 0) so that NaN is refused too; 32767 itself passes. Nothing is sent
  // when a test fails.
  if (!(charSize >= 0) || charSize > 32767 || !ansiName(name, length, ansi)) {
    return 0;
  }
  return OP_SetFont(s, bytesOf(ansi), uint16_t(ansi.size()), charSize, symbolSet);
}

int XL_SetCharAngle(XLSR s, int32_t angle) {
  int16_t a = int16_t(angle);
  return a >= -360 && a <= 360 ? OP_SetCharAngle(s, uint16_t(a)) : 0;
}

int XL_SetCharShear(XLSR s, float x, float y) {
  // Both range tests are negated as a whole, so a NaN in x or y is refused as well.
  if (!(x >= -32768 && x <= 32767) || !(y >= -32768 && y <= 32767)) {
    return 0;
  }
  return OP_SetCharShear(s, x, y);
}

int XL_SetCharBoldValue(XLSR s, float bold) {
  // The value goes before its attribute and the operator comes last, the order PCL XL streams use.
  return XLStatement().real32(bold).attr(CharBoldValue).op(SetCharBoldValue).send(s);
}

int XL_SetCharAttributes(XLSR s, uint8_t mode) {
  return XLStatement().ubyte(mode).attr(WritingMode).op(SetCharAttributes).send(s);
}

int XL_BeginFontHeader(XLSR s, const char16_t* name) {
  std::string ansi;
  return ansiName(name, ansi) ? OP_BeginFontHeader(s, bytesOf(ansi), uint16_t(ansi.size())) : 0;
}

int XL_EndFontHeader(XLSR s) { return OP_EndFontHeader(s); }

int XL_BeginChar(XLSR s, const char16_t* name) {
  std::string ansi;
  return ansiName(name, ansi) ? OP_BeginChar(s, bytesOf(ansi), uint16_t(ansi.size())) : 0;
}

int XL_RemoveFont(XLSR s, const char16_t* name) {
  std::string ansi;
  return ansiName(name, ansi) ? OP_RemoveFont(s, bytesOf(ansi), uint16_t(ansi.size())) : 0;
}

int XL_FontCache::matches(const XLSentState& cache, const char16_t* name, uint32_t length, float size1, float size2) {
  // An empty cache never matches, and comparing the lengths first keeps a name that is just a
  // prefix from passing.
  if (name == nullptr || cache.fontName.empty() || length == 0 || length != cache.fontName.size()) {
    return 0;
  }
  if (cache.fontName.compare(0, length, name, length) != 0) {
    return 0;
  }
  // A size of 0 never counts as a match, even when 0 was stored.
  if (size1 == 0 || size2 == 0) {
    return 0;
  }
  return size1 == cache.fontSize && size2 == cache.fontSecond ? 1 : 0;
}

void XL_FontCache::store(XLSentState& cache, const char16_t* name, uint32_t length, float size1, float size2) {
  // A null name empties the cached one, so the next matches() returns 0 whatever the sizes.
  cache.fontName.assign(name != nullptr ? name : u"", name != nullptr ? length : 0);
  cache.fontSize = size1;
  cache.fontSecond = size2;
}
