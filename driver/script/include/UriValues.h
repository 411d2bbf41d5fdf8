// One scalar value named by a resource URI ("local:", "temp:", "layout:"),
// read or written in the documents of the session's LocalStorage. Nothing is
// written to disk here: changed documents stay in the storage's cache until
// someone saves them. Layout documents are never written.
//
// When a stored text reaches the disk: only through LocalStorage::saveDocument
// of its document, called by the document's owner when the user's choice is
// final: the sheet's owner hook for the defaults document after a complete
// apply, and with it every document a screen's own choices and texts changed
// (marked by the screens, LocalStorage::markChanged); Tesk.LocalStorage.serialize
// for a script. A value written by URI and then cancelled never leaves the
// cache; "temp:" values never reach the disk.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "StoragePathHelpers.h"

class ResourceUriResolver;

class LocalStorage;

// Without a storage, or for a URI that names no value, readers answer 0,
// false or "" and writers change nothing.
int32_t readIntByUri(LocalStorage* storage, const std::u16string& uri);
bool readBoolByUri(LocalStorage* storage, const std::u16string& uri);
// The string the URI names (kinds 1 to 4); "" for anything else.
std::u16string readTextByUri(LocalStorage* storage, const std::u16string& uri);
// The strings of the array the URI names (kinds 1 to 4), in index order,
// other elements skipped; empty for anything else.
std::vector<std::u16string> readTextListByUri(LocalStorage* storage, const std::u16string& uri);

namespace ResourceUri {
// The text a resource URI names, for the screens' components and
// coordinators: a local value, a temporary value, a value of a screen
// definition ("gui/layout", name + ".dij") or of a named module in it (the
// first found depth first). Only strings count; anything else, a plain text
// and a resolver without storage give "".
std::u16string readText(const ResourceUriResolver& resolver, const std::u16string& uri);
}  // namespace ResourceUri
// True when the value was stored: never for "layout:" URIs, URIs without a
// path, or a path through a value that is neither object nor array.
bool writeIntByUri(LocalStorage* storage, const std::u16string& uri, int32_t value);
bool writeBoolByUri(LocalStorage* storage, const std::u16string& uri, bool value);
bool writeStorageByUri(LocalStorage* storage, const std::u16string& uri, const std::u16string& value);

// The first object, the value itself first and then its members depth first
// (object members in key order, array elements in index order), whose string
// at the member path equals the text; null when there is none.
const Json::Value* findJsonNode(const Json::Value& value, const std::u16string& memberPath, const std::u16string& text);

void writeStorageInt(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                     const std::u16string& path, int32_t value);
void writeStorageBool(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                      const std::u16string& path, bool value);
