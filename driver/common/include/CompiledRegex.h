// A regular expression compiled once and matched any number of times, from
// any thread (ECMAScript-style syntax of Boost.Xpressive, as the Regex
// helpers of StringUtil.h, which compile their pattern at each call).
#pragma once
#include <memory>
#include <string>

#include "StringUtil.h"

class CompiledRegex {
 public:
  // A pattern that does not compile raises boost::xpressive::regex_error;
  // an empty pattern matches nothing.
  explicit CompiledRegex(const std::u16string& pattern);
  ~CompiledRegex();
  CompiledRegex(const CompiledRegex&) = delete;
  CompiledRegex& operator=(const CompiledRegex&) = delete;

  // Whether the whole text (up to its first zero unit) matches.
  bool match(const std::u16string& text) const;
  // Whole-text match; on success `groups` holds group 0 (the text) and every
  // sub-group (empty for a group that did not take part); cleared first.
  bool matchGroups(const std::u16string& text, WideStringList& groups) const;
  // Whole-text match; on success `groups` holds only the sub-groups that took
  // part in it, in their order; cleared first.
  bool matchTakingPart(const std::u16string& text, WideStringList& groups) const;
  // Whether the expression matches somewhere in the text.
  bool search(const std::u16string& text) const;
  // Every match replaced; "$1", "$&" ... refer to groups in the replacement.
  std::u16string replace(const std::u16string& text, const std::u16string& replacement) const;

 private:
  bool matchInto(const std::u16string& text, WideStringList& groups, bool onlyTakingPart) const;

  struct Compiled;
  std::unique_ptr<Compiled> compiled_;  // null: matches nothing
};
