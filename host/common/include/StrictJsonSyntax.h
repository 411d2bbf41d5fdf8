// The syntax of strict JSON, checked alone: where a text leaves it, and
// how, in words a person writing the text can act on (a comment, a comma
// before a closing bracket, a number such as 01 or 1., text after the
// value). A text read by a lenient reader is checked with it first, so
// that nothing beyond strict JSON is taken without a word. Two things are
// let pass, as most writers of JSON let them: a UTF-8 byte-order mark
// before the value, and a control character (a tab) as it is in a string.
#pragma once

#include <string>

// The first place in [begin, end) where the text is not strict JSON, as
// "line L, column C: what is there", in `why`; false when there is none.
// With `whole`, nothing but white space may follow the value. Arrays and
// objects nested beyond `nesting` are left unchecked (false), for the
// reader's own limit to tell.
bool strictJsonFault(const char* begin, const char* end, unsigned nesting, bool whole, std::string& why);
