// The Regex helpers of StringUtil.h: the pattern compiled for the one call.
#include "CompiledRegex.h"

// None of these helpers keeps the compiled object, so a loop over many texts constructs one per
// call. Nothing is caught here either: an exception from CompiledRegex reaches the caller.
bool RegexMatch(const std::u16string& text, const std::u16string& pattern) {
  return CompiledRegex(pattern).match(text);
}

bool RegexMatchGroups(const std::u16string& text, const std::u16string& pattern, WideStringList& groups) {
  return CompiledRegex(pattern).matchGroups(text, groups);
}

bool RegexSearch(const std::u16string& text, const std::u16string& pattern) {
  return CompiledRegex(pattern).search(text);
}

std::u16string RegexReplace(const std::u16string& text, const std::u16string& pattern,
                            const std::u16string& replacement) {
  return CompiledRegex(pattern).replace(text, replacement);
}
