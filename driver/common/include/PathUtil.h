// Path helpers of the shared file operations (no file access, no lock).
// Paths are in Windows form; which separators count is said per function.
#pragma once

#include <string>

// A copy with every "\" turned into "/" (separator "/") or every "/" into "\"
// (separator "\"); any other separator leaves the copy unchanged.
std::u16string NormalizeSeparators(const std::u16string& path, char16_t separator);

// The character appended unless the text is empty or already ends with it.
std::u16string EnsureTrailingChar(const std::u16string& text, char16_t character);

// The relative path applied to the base: base parts, then the relative parts
// with "." skipped and ".." removing the last part so far, joined with the
// relative path's separator ("/" when it holds one, else "\"), with a final
// separator when the relative path ends with one (or is empty). A relative
// path that starts with its separator is returned without that character.
std::u16string ResolveRelativePath(const std::u16string& base, const std::u16string& relative);

struct FolderAndName {
  std::u16string folder;  // without the last backslash
  std::u16string name;
};
// Split at the last backslash ("/" does not count); no backslash gives an
// empty folder and the whole path as the name.
FolderAndName SplitFolderAndName(const std::u16string& path);
