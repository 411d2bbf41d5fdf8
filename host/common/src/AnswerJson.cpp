#include "AnswerJson.h"

#include <memory>

#include "StrictJsonParser.h"
#include "tesnav/Paths.h"

namespace tesnav::host {
namespace {

// The library's reader refuses a document nested about a thousand deep; a
// text nested as deep as this is left to it.
constexpr unsigned kDeepest = 500;

bool readWithLibrary(const std::string& bytes, Json::Value& value) {
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(bytes.data(), bytes.data() + bytes.size(), &value, &errors);
}

}  // namespace

bool ParseAnswerJson(const std::u16string& text, Json::Value& value) {
  const std::string bytes = tesnav::utf8FromUtf16(text);
  // The library's reader ignores what follows the value, as the quick one
  // does when it is not a comment.
  Json::Value read;
  if (parseStrictJson(bytes.data(), bytes.data() + bytes.size(), kDeepest, false, read)) {
    value.swap(read);
    return true;
  }
  return readWithLibrary(bytes, value);
}

}  // namespace tesnav::host
