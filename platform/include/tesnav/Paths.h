// Windows-form paths over the native file system.
//
// Every platform call takes and returns paths in Windows form: backslash
// separators. A native absolute path "/a/b" is presented as "\a\b". A
// drive-letter path "C:\x\y" lives below the root, in "<root>/drives/c/x/y".
// Calls accept either separator, so code that joins with "\" works unchanged.
#pragma once
#include <string>

namespace tesnav {

// Windows-form (UTF-16) path to a native UTF-8 path.
__attribute__((visibility("default"))) std::string nativePath(const std::u16string& windowsPath);
__attribute__((visibility("default"))) std::string nativePath(const char16_t* windowsPath);

// Native UTF-8 path to the Windows form the platform calls return.
__attribute__((visibility("default"))) std::u16string windowsPath(const std::string& nativePath);

// UTF-16 <-> UTF-8 as the platform uses it internally for names and paths;
// unpaired surrogates become U+FFFD.
__attribute__((visibility("default"))) std::string utf8FromUtf16(const std::u16string& text);
// The same into `out`, which has room for three bytes a unit: the length
// written.
__attribute__((visibility("default"))) size_t utf8FromUtf16(const char16_t* units, size_t count, char* out);
__attribute__((visibility("default"))) std::u16string utf16FromUtf8(const std::string& text);

}  // namespace tesnav
