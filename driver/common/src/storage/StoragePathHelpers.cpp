#include "StoragePathHelpers.h"

#include "LocalStorage.h"
#include "StringUtil.h"

std::vector<std::u16string> readStringChildren(const Json::Value& document,
                                               const std::u16string& path,
                                               const JsonPathArgs& args) {
  std::vector<std::u16string> out;
  const Json::Value* node = JsonResolve(document, path, args);
  if (!node || !node->isArray()) return out;
  for (const Json::Value& element : *node)
    if (element.isString()) out.push_back(Utf8ToWide(element.asString()));
  return out;
}

std::vector<std::u16string> readStringListAtPath(LocalStorage& storage,
                                                 const std::u16string& section,
                                                 const std::u16string& name,
                                                 const std::u16string& path,
                                                 const JsonPathArgs& args) {
  const Json::Value* document = storage.getDocument(section, name);
  if (!document) return {};
  return readStringChildren(*document, path, args);
}
