/*
 * Turns a JSON screen description into calls on a DefinitionBuilder. readFile or readText parses
 * the text into a Json::Value and shows a message box on a syntax error; walk then goes through
 * that document depth first. walkModule opens a module or component, passes its parameters on
 * through walkParams and addValue, descends into nested modules and closes it again. The walking
 * methods share the target through builder_ and name_, which are set only while walk runs.
 */
#include "DefinitionSource.h"

#include <cstring>
#include <new>
#include <vector>

#include "DefinitionBuilder.h"
#include "LocalStorage.h"
#include "StringUtil.h"
#include "tesnav/ModuleImage.h"
#include "windows.h"

namespace {

constexpr UINT kSyntaxErrorStyle = MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST;  // 0x40030
const char kModulePrefix[] = "module::";
const char kCallPrefix[] = "call::";

bool parse(const std::string& bytes, Json::Value& document, std::string& messages) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const std::string text = bytes.substr(0, std::strlen(bytes.c_str()));  // up to the first zero byte
  return reader->parse(text.data(), text.data() + text.size(), &document, &messages);
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool DefinitionSource::readFile(const std::u16string& section, const std::u16string& name, Json::Value& document) {
  if (!localStorage_) return false;
  std::vector<uint8_t> bytes;
  std::u16string path;
  // A failed read or an empty file returns false silently; the message box below is for text that
  // cannot be parsed.
  if (!localStorage_->readFile(bytes, section, name + u".dij", &path) || bytes.empty()) return false;
  std::string messages;
  if (parse(std::string(bytes.begin(), bytes.end()), document, messages)) return true;
  const std::u16string text = path + u"\n\n" + Utf8ToWide(messages);
  // Through the module's own import, which its host may have redirected.
  tesnav_import_MessageBoxW(nullptr, text.c_str(), u"JSON Syntax Error", kSyntaxErrorStyle);
  return false;
}

bool DefinitionSource::readText(const std::u16string& name, const std::string& text, Json::Value& document) {
  std::string messages;
  if (parse(text, document, messages)) return true;
  const std::string shown = WideToUtf8(name) + "\n\n" + messages;
  MessageBoxA(nullptr, shown.c_str(), "JSON Syntax Error", kSyntaxErrorStyle);
  return false;
}

void DefinitionSource::walk(DefinitionBuilder& builder, const std::u16string& name, const Json::Value& document) {
  builder_ = &builder;
  name_ = name;
  try {
    // Failures other than a lack of memory stop here, so the builder keeps what was put before
    // them. Both ways out clear builder_, since the builder belongs to the caller and may be gone
    // later.
    walkModule(document, true);
  } catch (const std::bad_alloc&) {
    builder_ = nullptr;
    name_.clear();
    throw;
  } catch (...) {
  }
  builder_ = nullptr;
  name_.clear();
}

void DefinitionSource::walkModule(const Json::Value& value, bool topLevel) {
  // Null passes as an empty module, so a null document still opens and closes a definition;
  // arrays, numbers and strings are ignored.
  if (!value.isObject() && !value.isNull()) return;
  try {
    const Json::Value* type = value.isObject() ? value.find("type", "type" + 4) : nullptr;
    const Json::Value* name = value.isObject() ? value.find("name", "name" + 4) : nullptr;
    const std::u16string typeName = type && type->isString() ? Utf8ToWide(type->asString()) : u"";
    std::u16string moduleName = name && name->isString() ? Utf8ToWide(name->asString()) : u"";
    // A module without a name of its own takes the name of the document, nested ones included.
    if (moduleName.empty()) moduleName = name_;
    if (!topLevel)
      builder_->defineComponent(moduleName, typeName);
    else if (typeName.empty())
      builder_->begin();
    else
      builder_->beginModule(moduleName, typeName);
    if (value.isObject()) {
      const Json::Value* params = value.find("params", "params" + 6);
      if (params && params->isObject()) walkParams(*params);
      const Json::Value* modules = value.find("modules", "modules" + 7);
      if (modules && modules->isArray())
        for (const Json::Value& module : *modules) walkModule(module, false);
    }
    if (topLevel)
      builder_->endModule();
    else
      builder_->endComponent();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

void DefinitionSource::walkParams(const Json::Value& params) {
  for (const std::string& member : params.getMemberNames()) addValue(params[member], Utf8ToWide(member));
}

void DefinitionSource::addString(const std::string& text, const std::u16string& key) {
  if (startsWith(text, kModulePrefix)) {
    // The array size counts the terminator, so "module::abc" is cut at 9 - 1 = 8 and "abc"
    // remains.
    builder_->putComponentReference(ComponentItem(Utf8ToWide(text.substr(sizeof kModulePrefix - 1))), key);
  } else if (startsWith(text, kCallPrefix)) {
    const WideStringList parts = SplitString(Utf8ToWide(text.substr(sizeof kCallPrefix - 1)), u".", true);
    // "call::a.b" puts function b of a; with any other number of parts the key gets no entry.
    if (parts.size() == 2) builder_->putFunction(DI::Function(parts[0], parts[1]), key);
  } else {
    builder_->putString(DI::String(Utf8ToWide(text)), key);
  }
}

void DefinitionSource::addValue(const Json::Value& value, const std::u16string& key) {
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
      // An integer outside the signed 32-bit range, such as 3000000000, is dropped.
      if (value.isInt()) builder_->putInteger(DI::Integer(value.asInt()), key);
      break;
    case Json::stringValue:
      addString(value.asString(), key);
      break;
    case Json::booleanValue:
      builder_->putBoolean(DI::Boolean(value.asBool()), key);
      break;
    case Json::arrayValue:
      builder_->beginSet(ItemType::kArray, key);
      // Elements are stored under their index as key; nested arrays and objects recurse with their
      // own beginSet and endSet pair.
      for (Json::ArrayIndex i = 0; i < value.size(); ++i) addValue(value[i], FormatUInt(i));
      builder_->endSet();
      break;
    case Json::objectValue:
      builder_->beginSet(ItemType::kHash, key);
      walkParams(value);
      builder_->endSet();
      break;
    // Null and floating-point values put nothing under the key.
    default:
      break;
  }
}
