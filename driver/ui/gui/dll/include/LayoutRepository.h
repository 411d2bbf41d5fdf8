// The screen definitions of a GUI session: the type registry the session
// fills, and the definitions (".dij" JSON documents of a storage section),
// read and parsed once per name and cached for the session. Every request
// gets a definition of its own, built by a fresh builder from the cached
// document, so two live screens of one name never share built objects.
#pragma once
#include <json/json.h>

#include <map>
#include <memory>
#include <string>

#include "DefinitionBuilder.h"
#include "TypeRegistry.h"

class LocalStorage;

// One loaded definition: the builder holding its data items.
class DefinitionLoader {
 public:
  explicit DefinitionLoader(std::shared_ptr<DefinitionBuilder> builder) : builder_(std::move(builder)) {}
  virtual ~DefinitionLoader() = default;
  const std::shared_ptr<DefinitionBuilder>& builder() const { return builder_; }

 private:
  std::shared_ptr<DefinitionBuilder> builder_;
};

class LayoutRepository {
 public:
  LayoutRepository(std::shared_ptr<LocalStorage> localStorage, std::u16string section);
  virtual ~LayoutRepository() = default;

  void registerType(const std::u16string& typeName, ComponentCreator creator);
  void registerFunction(const std::u16string& typePattern, const std::u16string& functionName,
                        std::shared_ptr<RegisteredFunction> function);
  // The definition of the name: from the text when it is not empty, else from
  // the file "<name>.dij" of the section; empty when it cannot be read or
  // parsed (nothing is cached then).
  std::shared_ptr<DefinitionLoader> getDefinition(const std::u16string& name, const std::string& text = {});
  void forget(const std::u16string& name);

  const std::shared_ptr<TypeRegistry>& registry() const { return registry_; }
  const std::shared_ptr<LocalStorage>& localStorage() const { return localStorage_; }
  const std::u16string& section() const { return section_; }

 private:
  TypeRegistry& ensureRegistry();

  std::shared_ptr<TypeRegistry> registry_;
  std::map<std::u16string, std::shared_ptr<const Json::Value>> documents_;
  std::shared_ptr<LocalStorage> localStorage_;
  std::u16string section_;
};

AnyRef getBuiltObject(const std::shared_ptr<DefinitionLoader>& definition, const std::u16string& name);
std::vector<std::pair<std::u16string, std::u16string>> collectEditBoxItems(
    const std::shared_ptr<DefinitionLoader>& definition);
