// Xpressive has no traits for char16_t, so the text and the pattern are
// copied unit for unit into wchar_t strings; positions and lengths stay
// those of UTF-16.
#include "CompiledRegex.h"

#include <algorithm>
#include <mutex>

#include <boost/xpressive/xpressive_dynamic.hpp>

namespace xp = boost::xpressive;

namespace {
std::wstring upToFirstZero(const std::u16string& text) {
  return ToLibraryWide(text.substr(0, std::min(text.find(u'\0'), text.size())));
}
}  // namespace

struct CompiledRegex::Compiled {
  xp::wsregex expression;
  // Match results keep their storage from match to match, where fresh ones
  // would make and fill a new block of group slots at every call; the lock
  // lets threads share them.
  std::mutex resultsLock;
  xp::wsmatch results;
};

CompiledRegex::CompiledRegex(const std::u16string& pattern) {
  if (pattern.empty()) return;
  auto compiled = std::make_unique<Compiled>();
  compiled->expression = xp::wsregex::compile(ToLibraryWide(pattern));
  if (compiled->expression.regex_id() != 0) compiled_ = std::move(compiled);
}

CompiledRegex::~CompiledRegex() = default;

bool CompiledRegex::match(const std::u16string& text) const {
  return compiled_ && xp::regex_match(upToFirstZero(text), compiled_->expression);
}

bool CompiledRegex::matchGroups(const std::u16string& text, WideStringList& groups) const {
  return matchInto(text, groups, false);
}

bool CompiledRegex::matchTakingPart(const std::u16string& text, WideStringList& groups) const {
  return matchInto(text, groups, true);
}

bool CompiledRegex::matchInto(const std::u16string& text, WideStringList& groups, bool onlyTakingPart) const {
  groups.clear();
  if (!compiled_) return false;
  const std::wstring subject = upToFirstZero(text);
  std::lock_guard<std::mutex> hold(compiled_->resultsLock);
  xp::wsmatch& found = compiled_->results;
  if (!xp::regex_match(subject, found, compiled_->expression)) return false;
  for (size_t i = onlyTakingPart ? 1 : 0; i < found.size(); ++i) {
    if (found[i].matched)
      groups.push_back(FromLibraryWide(found[i].str()));
    else if (!onlyTakingPart)
      groups.push_back(std::u16string());
  }
  return true;
}

bool CompiledRegex::search(const std::u16string& text) const {
  return compiled_ && xp::regex_search(upToFirstZero(text), compiled_->expression);
}

std::u16string CompiledRegex::replace(const std::u16string& text, const std::u16string& replacement) const {
  if (!compiled_) return text;
  return FromLibraryWide(xp::regex_replace(ToLibraryWide(text), compiled_->expression, ToLibraryWide(replacement)));
}
