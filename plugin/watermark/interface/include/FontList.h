// The watermark module's view of the installed fonts: the screen's TrueType
// families with their character sets and default dialog face, and the faces
// and styles a device context (the printer's) offers. Only TrueType fonts
// are ever listed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

struct FontListEntry {
  std::u16string name;  // full name as enumerated
  uint8_t charset = 0;
};

struct FontFaceRecord {
  std::u16string faceName;
  std::u16string fullName;
  uint32_t ntmFlags = 0;
  uint8_t charset = 0;
};

// Kinds of font the face enumeration collects.
enum FontKind : int32_t { kDeviceFonts = 0, kTrueTypeFonts = 1, kRasterFonts = 2 };

// Made, enumerated, asked and dropped within one operation of its user.
class FontList {
 public:
  FontList() = default;
  virtual ~FontList();
  FontList(const FontList&) = delete;
  FontList& operator=(const FontList&) = delete;

  // The screen's families and default face; sets and answers valid.
  virtual bool enumerate();
  virtual bool containsName(const std::u16string& name) const;
  // The face can show the text: the text is plain ASCII, or the face has the
  // screen's character set.
  virtual bool contains(const std::u16string& face, const std::u16string& text) const;
  virtual bool faceHasCharset(const std::u16string& face, uint8_t charset) const;
  static bool isAsciiText(const std::u16string& text);

  // The printer's face names for a choice list: its character set or 0, no
  // vertical ("@") faces, each once, in ascending order.
  static std::vector<std::u16string> filterForDC(HDC dc);
  // The full name of the face's style on the device (1 bold, 2 italic, 3
  // bold italic, else regular); empty when there is none.
  static std::u16string resolveForDC(HDC dc, const std::u16string& face, int32_t style);

  bool valid() const { return valid_; }
  const std::vector<FontListEntry>& entries() const { return entries_; }
  uint8_t screenCharset() const { return screenCharset_; }
  // Looked up at its first ask (most users never need it); empty before
  // enumerate or when it cannot be found.
  const std::u16string& defaultFace() const;

 private:
  bool valid_ = false;
  std::vector<FontListEntry> entries_;
  uint8_t screenCharset_ = 0;
  mutable bool defaultFaceRead_ = false;
  mutable std::u16string defaultFace_;
  HDC screenDc_ = nullptr;
};

// The full name of the TrueType font behind "MS Shell Dlg" on the screen;
// empty when the fonts cannot be enumerated.
std::u16string defaultGuiFaceName();

std::vector<FontFaceRecord> enumerateFontFaces(HDC dc, int32_t kind);
std::vector<FontFaceRecord> enumerateFontStyles(HDC dc, const std::u16string& face, int32_t kind, uint8_t charset);
