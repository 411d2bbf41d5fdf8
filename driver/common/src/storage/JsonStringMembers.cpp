#include "JsonStringMembers.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <string_view>

#include "StringUtil.h"

namespace {

using Member = std::pair<std::string_view, std::string_view>;

// Takes the members of a root object of strings; refuses anything else,
// which stops the reading.
class StringMembersHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, StringMembersHandler> {
 public:
  explicit StringMembersHandler(std::vector<Member>& members) : members_(members) {}

  bool Default() { return false; }
  bool StartObject() {
    if (opened_) return false;  // an object inside
    opened_ = true;
    return true;
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    name_ = std::string_view(text, length);
    return true;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (!opened_) return false;
    members_.emplace_back(name_, std::string_view(text, length));
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return true; }

 private:
  std::vector<Member>& members_;
  std::string_view name_;
  bool opened_ = false;
};

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u16string wide(std::string_view text) {
  if (isAscii(text)) return std::u16string(text.begin(), text.end());
  return Utf8ToWide(text.data(), text.size());
}

// A name is taken only when it converts back to its bytes.
bool convertsBack(std::string_view name, const std::u16string& converted) {
  return isAscii(name) || WideToUtf8(converted) == name;
}

}  // namespace

bool JsonReadStringMembers(std::string text, std::vector<std::pair<std::u16string, std::u16string>>& members) {
  try {
    // The text ends at its first zero byte, as the full parse reads it.
    text.resize(std::string_view(text.c_str()).size());
    if (text.empty()) return false;
    std::vector<Member> read;
    StringMembersHandler handler(read);
    rapidjson::InsituStringStream stream(&text[0]);
    rapidjson::Reader reader;
    // No comments: the full parse takes them only in some places.
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseStopWhenDoneFlag;
    if (reader.Parse<kFlags>(stream, handler).IsError()) return false;
    // The parsed object keeps its names in byte order, the last value of a
    // repeated name.
    std::stable_sort(read.begin(), read.end(), [](const Member& a, const Member& b) { return a.first < b.first; });
    std::vector<std::pair<std::u16string, std::u16string>> out;
    out.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
      if (i + 1 < read.size() && read[i + 1].first == read[i].first) continue;
      std::u16string name = wide(read[i].first);
      if (!convertsBack(read[i].first, name)) return false;
      out.emplace_back(std::move(name), wide(read[i].second));
    }
    members.swap(out);
    return true;
  } catch (...) {
    return false;
  }
}
