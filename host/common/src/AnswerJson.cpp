#include "AnswerJson.h"

#include <rapidjson/reader.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "tesnav/Paths.h"

namespace tesnav::host {
namespace {

// The library's reader refuses a document nested about a thousand deep; a
// text nested deeper than this is left to it.
constexpr size_t kDeepest = 500;

// Builds the document as the library's reader would: whole numbers as signed
// 64-bit values while they fit, then unsigned, other numbers as doubles; a
// repeated name keeps its last value.
class DocumentBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentBuilder> {
 public:
  explicit DocumentBuilder(Json::Value& root) : root_(root) {}

  bool Null() { return put(Json::Value()); }
  bool Bool(bool b) { return put(Json::Value(b)); }
  bool Int(int i) { return put(Json::Value(static_cast<Json::Int64>(i))); }
  bool Uint(unsigned u) { return put(Json::Value(static_cast<Json::Int64>(u))); }
  bool Int64(int64_t i) { return put(Json::Value(static_cast<Json::Int64>(i))); }
  bool Uint64(uint64_t u) {
    if (u <= static_cast<uint64_t>(std::numeric_limits<Json::Int64>::max()))
      return put(Json::Value(static_cast<Json::Int64>(u)));
    return put(Json::Value(static_cast<Json::UInt64>(u)));
  }
  bool Double(double d) { return put(Json::Value(d)); }
  bool String(const char* text, rapidjson::SizeType length, bool) { return put(Json::Value(text, text + length)); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    name_.assign(text, length);
    return true;
  }
  bool StartObject() { return open(Json::objectValue); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(Json::arrayValue); }
  bool EndArray(rapidjson::SizeType) { return close(); }

 private:
  // The new value's place: the root, the next element, or the member named last.
  Json::Value* place(Json::Value value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json::Value& parent = *open_.back();
    if (parent.isArray()) return &parent.append(std::move(value));
    Json::Value& member = parent[name_];
    member = std::move(value);
    return &member;
  }
  bool put(Json::Value value) {
    place(std::move(value));
    return true;
  }
  bool open(Json::ValueType type) {
    if (open_.size() >= kDeepest) return false;
    open_.push_back(place(Json::Value(type)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json::Value& root_;
  std::vector<Json::Value*> open_;
  std::string name_;
};

bool readPlainJson(const std::u16string& text, Json::Value& value) {
  Json::Value read;
  DocumentBuilder builder(read);
  rapidjson::GenericStringStream<rapidjson::UTF16<char16_t>> stream(text.c_str());
  rapidjson::GenericReader<rapidjson::UTF16<char16_t>, rapidjson::UTF8<>> reader;
  constexpr unsigned kFlags =
      rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
  if (reader.Parse<kFlags>(stream, builder).IsError()) return false;
  value.swap(read);
  return true;
}

bool readWithLibrary(const std::u16string& text, Json::Value& value) {
  const std::string bytes = tesnav::utf8FromUtf16(text);
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(bytes.data(), bytes.data() + bytes.size(), &value, &errors);
}

}  // namespace

bool ParseAnswerJson(const std::u16string& text, Json::Value& value) {
  return readPlainJson(text, value) || readWithLibrary(text, value);
}

}  // namespace tesnav::host
