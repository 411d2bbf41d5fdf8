/*
 * Reads text entries from a file's version resource. create() loads the whole block and takes its
 * first translation, or returns null if either is missing; getString() then looks names up under
 * that translation.
 */
#include "FileVersion.h"

#include "StringUtil.h"
#include "windows.h"

std::unique_ptr<FileVersion> FileVersion::create(const std::u16string& fileName) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &handle);
  if (size == 0) return nullptr;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(fileName.c_str(), handle, size, block.data())) return nullptr;
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) || !value || length < 4)
    return nullptr;
  const WORD* pair = static_cast<const WORD*>(value);
  // The two words, as four hex digits each, name the string table: 0x0409 and 0x04B0 give
  // "040904B0".
  std::u16string translation = FormatHex(pair[0], 4) + FormatHex(pair[1], 4);
  return std::unique_ptr<FileVersion>(new FileVersion(std::move(block), std::move(translation)));
}

std::u16string FileVersion::getString(const std::u16string& name) {
  std::u16string query = u"\\StringFileInfo\\" + m_translation + u"\\" + name;
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(m_block.data(), query.c_str(), &value, &length) || !value || length == 0) return u"";
  // The length counts the terminator; stop at the first zero within it.
  const WCHAR* text = static_cast<const WCHAR*>(value);
  UINT units = 0;
  while (units < length && text[units] != 0) ++units;
  // value points into m_block, so the text is copied out.
  return std::u16string(text, text + units);
}
