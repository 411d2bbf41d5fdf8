// A quick parser for the plain JSON a page description is made of: objects,
// arrays, strings, numbers, true, false and null, with no comments, no
// trailing commas and numbers in their strict form. It builds the same
// Json::Value the library's reader builds from such a text, without the
// reader's costs (its number reading goes through a string stream). Any text
// it does not take, faulty or merely beyond the plain form, it declines, and
// the caller hands it to the library's reader, which decides and tells the
// fault; so the quick parser never changes what a text means or a message.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string_view>
#include <vector>

// The value of [begin, end) when the text is plain JSON whose arrays and
// objects nest fewer than `nesting` deep (a value that deep is declined);
// with `whole`, nothing but white space may follow the value, and without,
// no comment. False when the text is declined, `value` then holding
// anything.
// Members named by one of `lasting` (text that lives as long as the values
// made, as literals do) refer to that name instead of holding a copy.
bool parseStrictJson(const char* begin, const char* end, unsigned nesting, bool whole, Json::Value& value,
                     const std::vector<std::string_view>& lasting = {});

// A number of such a text, as the library's reader makes it: a whole number
// or a double.
struct StrictNumber {
  bool whole = true;
  int64_t integer = 0;
  double real = 0;
  double value() const { return whole ? double(integer) : real; }
};
// The number whose text begins at `begin`: the end of its text, or null when
// the text is declined (not a number in the strict form, or one the
// library's reader would read otherwise).
const char* strictNumber(const char* begin, const char* end, StrictNumber& number);
