/*
 * Rewrites path strings without touching the file system. ResolveRelativePath() splits both paths
 * into parts, applies the relative ones to the base and joins what is left. The other functions
 * change separators or cut a path at its last backslash.
 */
#include "PathUtil.h"

#include "StringUtil.h"

std::u16string NormalizeSeparators(const std::u16string& path, char16_t separator) {
  std::u16string out(path);
  if (separator == u'/') {
    for (auto& c : out)
      if (c == u'\\') c = u'/';
  } else if (separator == u'\\') {
    for (auto& c : out)
      if (c == u'/') c = u'\\';
  }
  return out;
}

// Empty text stays empty, so a missing folder does not turn into a bare separator.
std::u16string EnsureTrailingChar(const std::u16string& text, char16_t character) {
  if (text.empty() || text.back() == character) return text;
  return text + character;
}

// Base C:\a\b with ..\c drops b, adds c and gives C:\a\c; with ../c it gives C:/a/c, because the
// relative path's separator joins the parts. A .. with no part left to drop is ignored.
std::u16string ResolveRelativePath(const std::u16string& base, const std::u16string& relative) {
  try {
    const char16_t baseSeparator = base.find(u'/') != std::u16string::npos ? u'/' : u'\\';
    const char16_t separator = relative.find(u'/') != std::u16string::npos ? u'/' : u'\\';
    const bool trailing = relative.empty() || relative.back() == separator;
    // A leading separator puts the base out of play: \x\y gives x\y.
    if (!relative.empty() && relative.front() == separator) return relative.substr(1);

    WideStringList parts = SplitString(base, std::u16string(1, baseSeparator), true);
    for (const auto& part : SplitString(relative, std::u16string(1, separator), true)) {
      if (part == u"..") {
        if (!parts.empty()) parts.pop_back();
      } else if (part != u".") {
        parts.push_back(part);
      }
    }
    std::u16string out = JoinStrings(parts, std::u16string(1, separator));
    if (trailing && !parts.empty()) out += separator;
    return out;
  } catch (...) {
    return {};
  }
}

FolderAndName SplitFolderAndName(const std::u16string& path) {
  FolderAndName out;
  const size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos) {
    out.name = path;
  } else {
    out.folder = path.substr(0, slash);
    out.name = path.substr(slash + 1);
  }
  return out;
}
