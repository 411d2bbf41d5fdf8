/*
 * Provides loaders for screen definitions and keeps the parsed JSON documents by name.
 * getDefinition parses a document on first use, then walks it into a new builder for every call,
 * so loaders share the parsed text but not the built objects. Types and functions registered here
 * reach the builders through registry_, which is created on the first registration.
 */
#include "LayoutRepository.h"

#include <new>

#include "DefinitionSource.h"
#include "MakeShared.h"

LayoutRepository::LayoutRepository(std::shared_ptr<LocalStorage> localStorage, std::u16string section)
    : localStorage_(std::move(localStorage)), section_(std::move(section)) {}

TypeRegistry& LayoutRepository::ensureRegistry() {
  if (!registry_) registry_ = makeShared(new TypeRegistry);
  return *registry_;
}

void LayoutRepository::registerType(const std::u16string& typeName, ComponentCreator creator) {
  try {
    ensureRegistry().registerType(typeName, creator);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

void LayoutRepository::registerFunction(const std::u16string& typePattern, const std::u16string& functionName,
                                        std::shared_ptr<RegisteredFunction> function) {
  try {
    ensureRegistry().registerFunction(typePattern, functionName, std::move(function));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

std::shared_ptr<DefinitionLoader> LayoutRepository::getDefinition(const std::u16string& name, const std::string& text) {
  try {
    auto cached = documents_.find(name);
    // The cache is looked up by name alone, so once a document is held, a different text passed
    // under the same name has no effect until forget is called.
    if (cached == documents_.end()) {
      auto document = std::make_shared<Json::Value>();
      DefinitionSource source(localStorage_);
      const bool read =
          text.empty() ? source.readFile(section_, name, *document) : DefinitionSource::readText(name, text, *document);
      // A failed read is not cached, so the next call tries again.
      if (!read) return {};
      cached = documents_.emplace(name, std::move(document)).first;
    }
    auto builder = makeShared(new DefinitionBuilder(registry_));
    DefinitionSource(localStorage_).walk(*builder, name, *cached->second);
    return makeShared(new DefinitionLoader(std::move(builder)));
  } catch (const std::bad_alloc&) {
    // Lack of memory is passed on to the caller, while other failures give an empty loader.
    throw;
  } catch (...) {
    return {};
  }
}

void LayoutRepository::forget(const std::u16string& name) { documents_.erase(name); }

AnyRef getBuiltObject(const std::shared_ptr<DefinitionLoader>& definition, const std::u16string& name) {
  if (!definition || !definition->builder()) return {};
  return definition->builder()->getObject(name);
}

std::vector<std::pair<std::u16string, std::u16string>> collectEditBoxItems(
    const std::shared_ptr<DefinitionLoader>& definition) {
  if (!definition || !definition->builder()) return {};
  return definition->builder()->listEditBoxComponents().pairs;
}
