// A quick parser for plain JSON, as a page description and a printer
// interface export's answer are made of: objects, arrays, strings, numbers,
// true, false and null, with no comments, no trailing commas and numbers in
// their strict form. It builds the same Json::Value the library's reader
// builds from such a text, without the reader's costs (its number reading
// goes through a string stream). Any text it does not take, faulty or merely
// beyond the plain form, it declines, and the caller hands it to the
// library's reader, which decides and tells the fault; so the quick parser
// never changes what a text means or a message.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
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

// The text of a string from just past its opening quote, its escapes
// decoded as the library's reader decodes them (a "\u" pair of surrogate
// halves as the one character): the end past its closing quote, or null
// where it is declined (it does not end, or holds a faulty escape or a
// lone surrogate half).
const char* strictString(const char* begin, const char* end, std::string& text);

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

// The same in two steps, for a reader that finds a number's text itself:
// where the parts of a number's text in the strict form,
// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, lie.
struct NumberForm {
  const char* begin = nullptr;  // its sign or first digit
  const char* end = nullptr;
  const char *whole = nullptr, *wholeEnd = nullptr;        // the digits before the point
  const char *fraction = nullptr, *fractionEnd = nullptr;  // after it (none without one)
  const char *power = nullptr, *powerEnd = nullptr;        // past the 'e', with its sign (none without one)
  uint64_t wholeValue = 0, fractionValue = 0;               // the values of those digits, modulo 2^64
  bool negative() const { return whole != begin; }
  bool isWhole() const { return fraction == fractionEnd && power == powerEnd; }
};
// The end of the strict form's number that begins at `begin` (a digit, point
// or 'e' right after it makes it none), or null.
const char* numberForm(const char* begin, const char* end, NumberForm& form);
// The number of that form, or false where it is declined (one the library's
// reader would read otherwise).
bool strictValue(const NumberForm& form, StrictNumber& number);
