/*
 * Reads and writes JSON values that are named by a resource URI. Readers call locate, which parses
 * the URI and finds the document or inner object where the path starts; writers call writableRoot,
 * which accepts only local and temporary documents. The path is then followed by the JSON helpers.
 * If no starting point is found, a reader answers 0, false, an empty text or an empty list, and a
 * writer by URI answers false.
 */
#include "UriValues.h"

#include <vector>

#include "JsonHelper.h"
#include "LocalStorage.h"
#include "ResourceUri.h"
#include "StringUtil.h"

namespace {

// Stores a JSON value at a path with the rules of writeStorageValue (missing
// objects made, a step through a value of another kind refused).
bool storeJsonAt(Json::Value& root, const std::u16string& path, const Json::Value& value) {
  // The empty text is a placeholder: this write creates the missing objects and rejects a bad
  // path, so the lookup below finds a node that can be replaced by the typed value.
  if (!writeStorageValue(root, path, u"")) return false;
  // The lookup hands out const access only. The node lies inside root, which is not const, so the
  // cast that follows may remove the const.
  const Json::Value* node = JsonResolve(root, path);
  if (!node) return false;
  *const_cast<Json::Value*>(node) = value;
  return true;
}

// What locate found. The scope points into a document owned by the storage and is null when
// nothing matched, so it must not be kept beyond the read.
struct NamedValue {
  int kind = ResourceUriNone;
  const Json::Value* scope = nullptr;  // where the path starts
  std::u16string path;
};

// The document (or the object inside it) that a URI's path is read in.
NamedValue locate(LocalStorage* storage, const std::u16string& uri) {
  NamedValue named;
  std::vector<std::u16string> parts;
  named.kind = ResourceUriResolver::parse(uri, parts, named.path);
  // Without a storage the kind and path are still filled in, but the scope stays null and the
  // readers give their defaults.
  if (!storage) return named;
  switch (named.kind) {
    case ResourceUriLocalValue:
      if (parts.size() == 2) named.scope = storage->getDocument(parts[0], parts[1]);
      break;
    case ResourceUriTempValue:
      named.scope = &storage->tempDocument;
      break;
    case ResourceUriLayoutValue:
    case ResourceUriLayoutModuleValue:
      if (parts.size() == 2) {
        // The first part names the layout document, so "main" is read from "main.dij". For the
        // module kind the second part is matched against the "name" members inside it, and the
        // path then starts at the object found.
        const Json::Value* document = storage->getDocument(u"gui/layout", parts[0] + u".dij");
        if (document && named.kind == ResourceUriLayoutModuleValue)
          document = findJsonNode(*document, u"name", parts[1]);
        named.scope = document;
      }
      break;
    default:
      break;
  }
  return named;
}

// The root a writer changes: a local document (made when missing) or the
// temporary document; null for every other kind and for a URI without a path.
Json::Value* writableRoot(LocalStorage* storage, const std::u16string& uri, std::u16string& path) {
  if (!storage) return nullptr;
  std::vector<std::u16string> parts;
  int kind = ResourceUriResolver::parse(uri, parts, path);
  // Checked before a document is fetched, so a URI without a path neither replaces a whole
  // document nor creates a new one.
  if (path.empty()) return nullptr;
  if (kind == ResourceUriTempValue) return &storage->tempDocument;
  if (kind == ResourceUriLocalValue && parts.size() == 2) return storage->getOrInsertDocument(parts[0], parts[1]);
  return nullptr;
}

}  // namespace

// Searches depth first and returns the object that holds the matching member, not the member
// itself. An object is tested before its children, so an outer match wins over one nested inside
// it. The result points into the given value and lives only as long as that does.
const Json::Value* findJsonNode(const Json::Value& value, const std::u16string& memberPath,
                                const std::u16string& text) {
  if (value.isObject()) {
    const Json::Value* member = JsonResolve(value, memberPath);
    if (member && member->isString() && member->asString() == WideToUtf8(text)) return &value;
    for (const std::string& key : value.getMemberNames())
      if (const Json::Value* found = findJsonNode(value[key], memberPath, text)) return found;
  } else if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i)
      if (const Json::Value* found = findJsonNode(value[i], memberPath, text)) return found;
  }
  return nullptr;
}

int32_t readIntByUri(LocalStorage* storage, const std::u16string& uri) {
  NamedValue named = locate(storage, uri);
  return named.scope ? JsonGetIntAt(*named.scope, named.path) : 0;
}

bool readBoolByUri(LocalStorage* storage, const std::u16string& uri) {
  NamedValue named = locate(storage, uri);
  return named.scope ? JsonGetBoolAt(*named.scope, named.path) : false;
}

std::u16string readTextByUri(LocalStorage* storage, const std::u16string& uri) {
  NamedValue named = locate(storage, uri);
  if (!named.scope) return {};
  const Json::Value* value = JsonResolve(*named.scope, named.path);
  // Only a string is returned as text; a number or boolean at the path is not converted and gives
  // an empty text.
  return value && value->isString() ? Utf8ToWide(value->asString()) : std::u16string();
}

std::vector<std::u16string> readTextListByUri(LocalStorage* storage, const std::u16string& uri) {
  NamedValue named = locate(storage, uri);
  return named.scope ? readStringChildren(*named.scope, named.path) : std::vector<std::u16string>();
}

std::u16string ResourceUri::readText(const ResourceUriResolver& resolver, const std::u16string& uri) {
  return readTextByUri(resolver.storage().get(), uri);
}

bool writeIntByUri(LocalStorage* storage, const std::u16string& uri, int32_t value) {
  std::u16string path;
  // A missing local document is created at this point, before the path is tried, so a write that
  // returns false can still have added a document.
  Json::Value* root = writableRoot(storage, uri, path);
  return root && storeJsonAt(*root, path, Json::Value(value));
}

bool writeBoolByUri(LocalStorage* storage, const std::u16string& uri, bool value) {
  std::u16string path;
  Json::Value* root = writableRoot(storage, uri, path);
  return root && storeJsonAt(*root, path, Json::Value(value));
}

bool writeStorageByUri(LocalStorage* storage, const std::u16string& uri, const std::u16string& value) {
  std::u16string path;
  Json::Value* root = writableRoot(storage, uri, path);
  return root && writeStorageValue(*root, path, value);
}

// Works like writeIntByUri but takes the section and name directly. It reports nothing: without a
// document, or with a path that is refused, the value is simply not stored.
void writeStorageInt(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                     const std::u16string& path, int32_t value) {
  if (Json::Value* document = storage.getOrInsertDocument(section, name))
    storeJsonAt(*document, path, Json::Value(value));
}

void writeStorageBool(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                      const std::u16string& path, bool value) {
  if (Json::Value* document = storage.getOrInsertDocument(section, name))
    storeJsonAt(*document, path, Json::Value(value));
}
