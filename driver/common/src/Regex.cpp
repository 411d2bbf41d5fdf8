// Regular-expression wrappers over Boost.Xpressive. Xpressive has no traits
// for char16_t, so the text and the pattern are copied unit for unit into
// wchar_t strings at the call; positions and lengths stay those of UTF-16.
#include <boost/xpressive/xpressive_dynamic.hpp>

#include "StringUtil.h"

namespace xp = boost::xpressive;

namespace {
std::wstring upToFirstZero(const std::u16string& text) {
  return ToLibraryWide(text.substr(0, std::min(text.find(u'\0'), text.size())));
}
}  // namespace

bool RegexMatch(const std::u16string& text, const std::u16string& pattern) {
  if (pattern.empty()) return false;
  const xp::wsregex expression = xp::wsregex::compile(ToLibraryWide(pattern));
  if (expression.regex_id() == 0) return false;
  return xp::regex_match(upToFirstZero(text), expression);
}

bool RegexMatchGroups(const std::u16string& text, const std::u16string& pattern,
                      WideStringList& groups) {
  groups.clear();
  if (pattern.empty()) return false;
  const xp::wsregex expression = xp::wsregex::compile(ToLibraryWide(pattern));
  if (expression.regex_id() == 0) return false;
  const std::wstring subject = upToFirstZero(text);
  xp::wsmatch match;
  if (!xp::regex_match(subject, match, expression)) return false;
  for (size_t i = 0; i < match.size(); ++i)
    groups.push_back(match[i].matched ? FromLibraryWide(match[i].str()) : std::u16string());
  return true;
}

bool RegexSearch(const std::u16string& text, const std::u16string& pattern) {
  if (pattern.empty()) return false;
  const xp::wsregex expression = xp::wsregex::compile(ToLibraryWide(pattern));
  if (expression.regex_id() == 0) return false;
  return xp::regex_search(upToFirstZero(text), expression);
}

std::u16string RegexReplace(const std::u16string& text, const std::u16string& pattern,
                            const std::u16string& replacement) {
  if (pattern.empty()) return text;
  const xp::wsregex expression = xp::wsregex::compile(ToLibraryWide(pattern));
  if (expression.regex_id() == 0) return text;
  return FromLibraryWide(
      xp::regex_replace(ToLibraryWide(text), expression, ToLibraryWide(replacement)));
}
