// JSON documents (jsoncpp values, UTF-8 strings) and access to their values by
// path texts with placeholders, answering wide strings.
//
// Path texts: "." separates steps (a leading "." is ignored), a name is a
// member, "[n]" an array element, "%" a member named by the next argument and
// "[%]" an element indexed by the next argument. At most five arguments.
#pragma once
#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class StorageFileAccess;

// One placeholder argument: a member name or an array index.
struct JsonPathArg {
  JsonPathArg(std::u16string k) : isIndex(false), key(std::move(k)) {}
  JsonPathArg(const char16_t* k) : isIndex(false), key(k ? k : u"") {}
  JsonPathArg(int32_t i) : isIndex(true), index(i) {}
  bool isIndex;
  std::u16string key;
  int32_t index = 0;
};
using JsonPathArgs = std::vector<JsonPathArg>;

// Kinds answered by JsonGetTypeAt.
enum JsonValueKind : int32_t {
  JsonKindNone = 0,  // nothing there, or JSON null
  JsonKindNumber = 1,
  JsonKindString = 2,
  JsonKindBool = 3,
  JsonKindArray = 4,
  JsonKindObject = 5,
};

// One parsed JSON document.
class JsonHelper {
 public:
  // Null without storage, with an empty path, when the file cannot be read or
  // when its text does not parse. An empty file gives a helper with a null root.
  static std::unique_ptr<JsonHelper> createFromStorage(const StorageFileAccess* storage, const std::u16string& path);
  // Null for no bytes or text that does not parse; the name is only reported.
  static std::unique_ptr<JsonHelper> createFromBytes(const std::vector<uint8_t>& bytes, const std::u16string& fileName);

  virtual ~JsonHelper() = default;

  // Parses the text (comments kept); a parse error goes to the debugger output.
  bool parse(const std::string& text, const std::u16string& fileName);
  // The file's text up to its first zero byte.
  static bool loadText(const StorageFileAccess* storage, const std::u16string& path, std::string& text);

  Json::Value& root() { return root_; }
  const Json::Value& root() const { return root_; }

 private:
  Json::Value root_;
};

// The text up to its first zero byte, with the bytes' end as a final limit.
std::string JsonTextFromBytes(const std::vector<uint8_t>& bytes);
// Parses like the documents of the driver (comments collected); the reader's
// formatted messages in errors on failure.
bool JsonParseText(const std::string& text, Json::Value& out, std::string& errors);

Json::Path MakeJsonPath(const std::u16string& path, const JsonPathArgs& args = {});

// The value at the path, or null when nothing is there; nothing is created.
const Json::Value* JsonResolve(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args = {});

int32_t JsonGetTypeAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args = {});
std::u16string JsonGetStringAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args = {});
// Only values stored as signed integers within 32 bits; 0 otherwise.
int32_t JsonGetIntAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args = {});
bool JsonGetBoolAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args = {});
// Member names in ascending byte order of their UTF-8 form; empty unless an object.
std::vector<std::u16string> JsonGetMemberNamesAt(const Json::Value& root, const std::u16string& path,
                                                 const JsonPathArgs& args = {});
uint32_t JsonGetSizeAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args = {});
// Removes the member from the object (or null) at the path.
void JsonRemoveMemberAt(Json::Value& root, const std::u16string& path, const std::u16string& member,
                        const JsonPathArgs& args = {});

const Json::Value* JsonFindMember(const Json::Value& value, const std::u16string& key);
// The same for a key already in UTF-8.
const Json::Value* JsonFindMember(const Json::Value& value, const std::string& utf8Key);
std::u16string JsonGetMemberString(const Json::Value& value, const std::u16string& key);
// Every member of an object, named as JsonGetMemberNamesAt names them, with
// the text JsonGetMemberString gives for that name; the object walked once.
std::vector<std::pair<std::u16string, std::u16string>> JsonGetMemberStrings(const Json::Value& object);

// Escapes \b \t \n \f \r, quote, "/" and backslash, and every other control
// character as \u00XX (so the text stays valid JSON); no quotes are added.
std::u16string JsonEscapeString(const std::u16string& text);

// Sets the node at the path (missing parents created) to the text as a JSON
// string. A path through a value that is neither object nor array, or a
// negative index, changes nothing and answers false.
bool writeStorageValue(Json::Value& root, const std::u16string& path, const std::u16string& value,
                       const JsonPathArgs& args = {});
// The integer elements of the array at the path, in order; other elements skipped.
std::vector<int32_t> readStorageIntArray(const Json::Value& root, const std::u16string& path,
                                         const JsonPathArgs& args = {});
