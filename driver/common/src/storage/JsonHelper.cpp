/*
 * Loads JSON text into a jsoncpp value and reads or changes it by paths such as "jobs[%].name".
 * Bytes are cut at the first zero byte, parsed, and swapped into the helper's root only on
 * success. The path functions split a path into steps with parseSteps; readers then go through
 * JsonResolve, which never creates nodes, while writeStorageValue checks the whole walk before it
 * creates any. Returned node pointers lead into the caller's tree and last only until that part of
 * it is changed or destroyed.
 */
#include "JsonHelper.h"

#include <cstring>
#include <new>

#include "StorageBridge.h"
#include "StorageFileAccess.h"

using storage_bridge::fromUtf8;
using storage_bridge::toUtf8;

namespace {

// Json::Path takes five arguments, so later ones are ignored here too.
constexpr size_t kMaxArguments = 5;
// A write may extend an array, but not by an absurd count of null elements.
constexpr Json::ArrayIndex kMaxArrayGrowth = 65536;

// One step of a path: a member name or an array index.
struct Step {
  bool isIndex = false;
  std::string key;
  Json::ArrayIndex index = 0;
};

// Splits a path text the way Json::Path does; false when a placeholder has no
// argument of its kind (the library would then silently drop the step and
// address the parent instead) or an index argument is negative.
bool parseSteps(const std::u16string& text, const JsonPathArgs& args, std::vector<Step>& steps) {
  const std::string path = toUtf8(text);
  const size_t usable = args.size() < kMaxArguments ? args.size() : kMaxArguments;
  size_t nextArg = 0;
  // Hands out the arguments in order, one per placeholder. Inside brackets an index is wanted,
  // elsewhere a key.
  auto takeArg = [&](bool wantIndex, Step& step) {
    if (nextArg >= usable) return false;
    const JsonPathArg& arg = args[nextArg++];
    if (arg.isIndex != wantIndex) return false;
    step.isIndex = wantIndex;
    if (wantIndex) {
      if (arg.index < 0) return false;
      step.index = static_cast<Json::ArrayIndex>(arg.index);
    } else {
      step.key = toUtf8(arg.key);
    }
    return true;
  };
  // With index 3 as argument, "jobs[%].name" gives the key "jobs", index 3 and the key "name".
  // Dots and closing brackets only separate, so empty parts add no step.
  size_t i = 0;
  const size_t end = path.size();
  while (i < end) {
    const char c = path[i];
    if (c == '[') {
      ++i;
      Step step;
      if (i < end && path[i] == '%') {
        if (!takeArg(true, step)) return false;
        ++i;
      } else {
        step.isIndex = true;
        // No digits at all leave the index at 0, so "[]" addresses the first element.
        for (; i < end && path[i] >= '0' && path[i] <= '9'; ++i)
          step.index = step.index * 10 + static_cast<Json::ArrayIndex>(path[i] - '0');
      }
      steps.push_back(std::move(step));
    } else if (c == '%') {
      Step step;
      if (!takeArg(false, step)) return false;
      steps.push_back(std::move(step));
      ++i;
    } else if (c == '.' || c == ']') {
      ++i;
    } else {
      // A percent sign counts as a placeholder only at the start of a step; within a name, as in
      // "a%b", it is an ordinary character.
      const size_t begin = i;
      while (i < end && path[i] != '[' && path[i] != '.') ++i;
      Step step;
      step.key = path.substr(begin, i - begin);
      steps.push_back(std::move(step));
    }
  }
  return true;
}

uint32_t memberCount(const Json::Value& v) { return (v.isArray() || v.isObject()) ? v.size() : 0; }

void reportParseError(const std::u16string& fileName, const std::string& errors) {
  std::u16string message = u"Json File Parse error!\r\nFileName = ";
  message += fileName;
  message += u"\r\nMessage = ";
  message += fromUtf8(errors);
  message += u"\r\n";
  storage_bridge::debugOutput(message);
}

}  // namespace

// Ends the text at the first zero byte, so "{}" followed by a zero and leftover bytes gives just
// "{}".
std::string JsonTextFromBytes(const std::vector<uint8_t>& bytes) {
  const char* begin = reinterpret_cast<const char*>(bytes.data());
  const void* zero = bytes.empty() ? nullptr : std::memchr(begin, 0, bytes.size());
  const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - begin) : bytes.size();
  return std::string(begin, length);
}

// Returns malformed input as false with a message in `errors`. Running out of memory is thrown on,
// so it is not reported as a fault in the text.
bool JsonParseText(const std::string& text, Json::Value& out, std::string& errors) {
  try {
    Json::Reader reader;
    if (reader.parse(text, out, true)) return true;
    errors = reader.getFormattedErrorMessages();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    errors = e.what();
  }
  return false;
}

// An empty file is accepted and gives a helper with a null root. createFromBytes differs: it
// returns null for an empty vector.
std::unique_ptr<JsonHelper> JsonHelper::createFromStorage(const StorageFileAccess* storage,
                                                          const std::u16string& path) {
  if (!storage || path.empty()) return nullptr;
  try {
    std::unique_ptr<JsonHelper> helper(new JsonHelper());
    std::string text;
    if (!loadText(storage, path, text) || !helper->parse(text, path)) return nullptr;
    return helper;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<JsonHelper> JsonHelper::createFromBytes(const std::vector<uint8_t>& bytes,
                                                        const std::u16string& fileName) {
  if (bytes.empty()) return nullptr;
  try {
    std::unique_ptr<JsonHelper> helper(new JsonHelper());
    if (!helper->parse(JsonTextFromBytes(bytes), fileName)) return nullptr;
    return helper;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool JsonHelper::loadText(const StorageFileAccess* storage, const std::u16string& path, std::string& text) {
  if (!storage) return false;
  try {
    std::vector<uint8_t> bytes;
    if (!storage->read(path, bytes)) return false;
    text = JsonTextFromBytes(bytes);
    return true;
  } catch (...) {
    return false;
  }
}

bool JsonHelper::parse(const std::string& text, const std::u16string& fileName) {
  try {
    if (text.empty()) {
      root_ = Json::Value();
      return true;
    }
    std::string errors;
    // Parsed aside and swapped in at the end, so a failure leaves the present root untouched.
    Json::Value parsed;
    if (!JsonParseText(text, parsed, errors)) {
      reportParseError(fileName, errors);
      return false;
    }
    root_.swap(parsed);
    return true;
  } catch (...) {
    return false;
  }
}

Json::Path MakeJsonPath(const std::u16string& path, const JsonPathArgs& args) {
  // Slots without an argument keep the default PathArgument, since the constructor below is always
  // given all five.
  std::vector<Json::PathArgument> a(kMaxArguments);
  for (size_t i = 0; i < args.size() && i < kMaxArguments; ++i) {
    if (args[i].isIndex)
      a[i] = Json::PathArgument(static_cast<Json::ArrayIndex>(args[i].index));
    else
      a[i] = Json::PathArgument(toUtf8(args[i].key));
  }
  return Json::Path(toUtf8(path), a[0], a[1], a[2], a[3], a[4]);
}

// Returns null as soon as a step meets the wrong kind of node, a missing name or an index past the
// end. An empty path has no steps and gives the root itself.
const Json::Value* JsonResolve(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args) {
  std::vector<Step> steps;
  if (!parseSteps(path, args, steps)) return nullptr;
  const Json::Value* node = &root;
  for (const Step& step : steps) {
    if (step.isIndex) {
      if (!node->isArray() || step.index >= node->size()) return nullptr;
      node = &(*node)[step.index];
    } else {
      if (!node->isObject()) return nullptr;
      // The range form of find compares the full length of the key, even with a zero character
      // inside.
      node = node->find(step.key.data(), step.key.data() + step.key.size());
      if (!node) return nullptr;
    }
  }
  return node;
}

// A stored JSON null gives JsonKindNone, the same as a path that leads nowhere.
int32_t JsonGetTypeAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args) {
  const Json::Value* v = JsonResolve(root, path, args);
  if (!v) return JsonKindNone;
  switch (v->type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      return JsonKindNumber;
    case Json::stringValue:
      return JsonKindString;
    case Json::booleanValue:
      return JsonKindBool;
    case Json::arrayValue:
      return JsonKindArray;
    case Json::objectValue:
      return JsonKindObject;
    default:
      return JsonKindNone;
  }
}

std::u16string JsonGetStringAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args) {
  const Json::Value* v = JsonResolve(root, path, args);
  return (v && v->isString()) ? fromUtf8(v->asString()) : std::u16string();
}

// Only values stored as signed integers within 32 bits count: 7 gives 7, while 7.0 and 3000000000
// give 0, although JsonGetTypeAt calls them numbers. A result of 0 can therefore also mean
// missing.
int32_t JsonGetIntAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args) {
  const Json::Value* v = JsonResolve(root, path, args);
  return (v && v->type() == Json::intValue && v->isInt()) ? v->asInt() : 0;
}

// Numbers and strings are not converted; anything but a stored true gives false.
bool JsonGetBoolAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args) {
  const Json::Value* v = JsonResolve(root, path, args);
  return v && v->isBool() && v->asBool();
}

std::vector<std::u16string> JsonGetMemberNamesAt(const Json::Value& root, const std::u16string& path,
                                                 const JsonPathArgs& args) {
  std::vector<std::u16string> names;
  const Json::Value* v = JsonResolve(root, path, args);
  if (!v || !v->isObject()) return names;
  for (const std::string& name : v->getMemberNames()) names.push_back(fromUtf8(name));
  return names;
}

uint32_t JsonGetSizeAt(const Json::Value& root, const std::u16string& path, const JsonPathArgs& args) {
  const Json::Value* v = JsonResolve(root, path, args);
  return v ? memberCount(*v) : 0;
}

void JsonRemoveMemberAt(Json::Value& root, const std::u16string& path, const std::u16string& member,
                        const JsonPathArgs& args) {
  // Casting const away is allowed because `root` itself came in as a changeable reference.
  Json::Value* v = const_cast<Json::Value*>(JsonResolve(root, path, args));
  if (!v || !(v->isObject() || v->isNull())) return;
  const std::string name = toUtf8(member);
  v->removeMember(name.data(), name.data() + name.size(), nullptr);
}

const Json::Value* JsonFindMember(const Json::Value& value, const std::u16string& key) {
  if (!value.isObject()) return nullptr;
  // The converted key selects the std::string overload, so this does not call itself.
  return JsonFindMember(value, toUtf8(key));
}

const Json::Value* JsonFindMember(const Json::Value& value, const std::string& utf8Key) {
  if (!value.isObject()) return nullptr;
  return value.find(utf8Key.data(), utf8Key.data() + utf8Key.size());
}

std::u16string JsonGetMemberString(const Json::Value& value, const std::u16string& key) {
  const Json::Value* member = JsonFindMember(value, key);
  return (member && member->isString()) ? fromUtf8(member->asString()) : std::u16string();
}

// Every member is listed, with an empty text when its value is not a string: {"a":1,"b":"x"} gives
// ("a","") and ("b","x").
std::vector<std::pair<std::u16string, std::u16string>> JsonGetMemberStrings(const Json::Value& object) {
  std::vector<std::pair<std::u16string, std::u16string>> members;
  if (!object.isObject()) return members;
  members.reserve(object.size());
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string stored = it.name();
    std::u16string name = fromUtf8(stored);
    // A name that does not convert back to its stored bytes is looked up by
    // the converted name, as JsonGetMemberString would.
    std::u16string text = toUtf8(name) != stored ? JsonGetMemberString(object, name)
                          : it->isString()       ? fromUtf8(it->asString())
                                                 : std::u16string();
    members.emplace_back(std::move(name), std::move(text));
  }
  return members;
}

// Escapes text for use inside a JSON string; the surrounding quotes are left to the caller.
// Characters from 0x20 up, surrogates included, pass unchanged except the quote, slash and
// backslash.
std::u16string JsonEscapeString(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'\b':
        out += u"\\b";
        break;
      case u'\t':
        out += u"\\t";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\f':
        out += u"\\f";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case u'/':
        out += u"\\/";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      default:
        if (c < 0x20) {
          // Other control characters stay valid JSON as \u00XX.
          static const char16_t kHex[] = u"0123456789abcdef";
          out += u"\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
        break;
    }
  }
  return out;
}

// Stores a string at the path, creating missing objects and array elements on the way. An existing
// value there is replaced whatever its type, and an empty path replaces the root.
bool writeStorageValue(Json::Value& root, const std::u16string& path, const std::u16string& value,
                       const JsonPathArgs& args) {
  std::vector<Step> steps;
  if (!parseSteps(path, args, steps)) return false;
  // Walk first without changing anything, so a refused step leaves no trace.
  const Json::Value* probe = &root;  // null once the walk is past existing nodes
  for (const Step& step : steps) {
    if (step.isIndex) {
      // A null node may still become an array or, in the branch below, an object. Any other
      // mismatch is refused here, because jsoncpp's operator[] raises an error on it in the second
      // walk.
      if (probe && !(probe->isArray() || probe->isNull())) return false;
      const Json::ArrayIndex size = (probe && probe->isArray()) ? probe->size() : 0;
      // An array of 3 elements accepts indexes up to 65538 and refuses 65539. A node that does not
      // exist yet counts as size 0.
      if (step.index >= size + kMaxArrayGrowth) return false;
      probe = step.index < size ? &(*probe)[step.index] : nullptr;
    } else {
      if (probe && !(probe->isObject() || probe->isNull())) return false;
      probe = (probe && probe->isObject()) ? probe->find(step.key.data(), step.key.data() + step.key.size()) : nullptr;
    }
  }
  // The second walk uses the operator[] that inserts what is missing.
  Json::Value* node = &root;
  for (const Step& step : steps) {
    if (step.isIndex)
      node = &(*node)[step.index];
    else
      node = &(*node)[step.key];
  }
  *node = Json::Value(toUtf8(value));
  return true;
}

// Elements that are not 32-bit signed integers are skipped, so positions can shift: [1,"a",2.0,3]
// gives 1 and 3.
std::vector<int32_t> readStorageIntArray(const Json::Value& root, const std::u16string& path,
                                         const JsonPathArgs& args) {
  std::vector<int32_t> out;
  const Json::Value* v = JsonResolve(root, path, args);
  if (!v || !v->isArray()) return out;
  for (const Json::Value& e : *v)
    if (e.type() == Json::intValue && e.isInt()) out.push_back(e.asInt());
  return out;
}
