/*
 * Moves strings and string lists between UTF-16 callers and the UTF-8 JSON documents of a
 * LocalStorage. Reads resolve a path inside a document and give an empty result when the document
 * or node is absent or of the wrong type, so a caller cannot tell a missing value from an empty
 * one. Writes get their document from getOrInsertDocument and silently do nothing when it returns
 * null.
 */
#include "StoragePathHelpers.h"

#include "LocalStorage.h"
#include "StringUtil.h"

std::vector<std::u16string> readStringChildren(const Json::Value& document, const std::u16string& path,
                                               const JsonPathArgs& args) {
  std::vector<std::u16string> out;
  const Json::Value* node = JsonResolve(document, path, args);
  if (!node || !node->isArray()) return out;
  // Elements that are not strings are skipped, so ["a", 1, "b"] gives two strings, and an index in
  // the result need not match the index in the array.
  for (const Json::Value& element : *node)
    if (element.isString()) out.push_back(Utf8ToWide(element.asString()));
  return out;
}

std::vector<std::u16string> readStringListAtPath(LocalStorage& storage, const std::u16string& section,
                                                 const std::u16string& name, const std::u16string& path,
                                                 const JsonPathArgs& args) {
  const Json::Value* document = storage.getDocument(section, name);
  if (!document) return {};
  return readStringChildren(*document, path, args);
}

std::vector<std::u16string> readOwnerStringList(LocalStorage& storage, const std::u16string& path,
                                                const JsonPathArgs& args) {
  // tempDocument is a member of the storage, so unlike the named documents it needs no lookup and
  // no null check.
  return readStringChildren(storage.tempDocument, path, args);
}

std::u16string readStorageText(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                               const std::u16string& path, const JsonPathArgs& args) {
  const Json::Value* document = storage.getDocument(section, name);
  if (!document) return std::u16string();
  const Json::Value* node = JsonResolve(*document, path, args);
  if (!node || !node->isString()) return std::u16string();
  return Utf8ToWide(node->asString());
}

void storeValueAtPath(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                      const std::u16string& path, const std::u16string& value, const JsonPathArgs& args) {
  if (Json::Value* document = storage.getOrInsertDocument(section, name))
    writeStorageValue(*document, path, value, args);
}

void storeStringListAtPath(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                           const std::u16string& path, const std::vector<std::u16string>& values,
                           const JsonPathArgs& args) {
  if (Json::Value* document = storage.getOrInsertDocument(section, name))
    writeStringListAtPath(*document, path, values, args);
}

void writeStringListAtPath(Json::Value& root, const std::u16string& path, std::vector<std::u16string> values,
                           const JsonPathArgs& args) {
  // The empty string is a placeholder: it gives JsonResolve a node to find at the path, which the
  // finished array then replaces.
  writeStorageValue(root, path, u"", args);
  const Json::Value* node = JsonResolve(root, path, args);
  if (!node) return;
  // Typed as an array from the start, so that empty values are stored as [] and not as null.
  Json::Value list(Json::arrayValue);
  for (const std::u16string& value : values) list.append(WideToUtf8(value));
  *const_cast<Json::Value*>(node) = std::move(list);
}

JsonPathArgs makeStringPairList(std::u16string first, std::u16string second) {
  return {JsonPathArg(std::move(first)), JsonPathArg(std::move(second))};
}
