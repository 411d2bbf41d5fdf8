#include "AnswerJson.h"

#include <memory>

#include "StrictJsonParser.h"
#include "tesnav/Paths.h"

namespace tesnav::host {
namespace {

// The library's reader refuses a document nested about a thousand deep; a
// text nested as deep as this is left to it.
constexpr unsigned kDeepest = 500;

// The UTF-8 of an answer of up to this many units (most are a few
// thousand) is made on the stack rather than in a large heap block.
constexpr size_t kUnitsOnStack = 4096;

bool readWithLibrary(const char* begin, const char* end, Json::Value& value) {
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(begin, end, &value, &errors);
}

bool readUtf8(const char* begin, const char* end, Json::Value& value) {
  // The library's reader ignores what follows the value, as the quick one
  // does when it is not a comment.
  Json::Value read;
  if (parseStrictJson(begin, end, kDeepest, false, read)) {
    value.swap(read);
    return true;
  }
  return readWithLibrary(begin, end, value);
}

}  // namespace

bool ParseAnswerJson(const std::u16string& text, Json::Value& value) {
  if (text.size() <= kUnitsOnStack) {
    char bytes[3 * kUnitsOnStack];
    const size_t length = tesnav::utf8FromUtf16(text.data(), text.size(), bytes);
    return readUtf8(bytes, bytes + length, value);
  }
  const std::string bytes = tesnav::utf8FromUtf16(text);
  return readUtf8(bytes.data(), bytes.data() + bytes.size(), value);
}

}  // namespace tesnav::host
