// The reader of one screen definition: parses a ".dij" document (from the
// storage or from a text) and walks it into calls of a definition builder.
#pragma once
#include <json/json.h>

#include <memory>
#include <string>

class DefinitionBuilder;
class LocalStorage;

class DefinitionSource {
 public:
  explicit DefinitionSource(std::shared_ptr<LocalStorage> localStorage) : localStorage_(std::move(localStorage)) {}

  // The parsed document of "<name>.dij" in the section; false when it cannot
  // be read, or (after the "JSON Syntax Error" box with its path) parsed.
  bool readFile(const std::u16string& section, const std::u16string& name, Json::Value& document);
  // The same for a text; the box names the definition.
  static bool readText(const std::u16string& name, const std::string& text, Json::Value& document);
  // Walks the document into the builder; the module names default to the definition's name.
  void walk(DefinitionBuilder& builder, const std::u16string& name, const Json::Value& document);

 private:
  void walkModule(const Json::Value& value, bool topLevel);
  void walkParams(const Json::Value& params);
  void addValue(const Json::Value& value, const std::u16string& key);
  void addString(const std::string& text, const std::u16string& key);

  std::shared_ptr<LocalStorage> localStorage_;
  DefinitionBuilder* builder_ = nullptr;
  std::u16string name_;
};
