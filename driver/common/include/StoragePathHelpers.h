// Readers and writers of values at JSON paths in local-storage documents.
// The writers change the cached document only (made as an empty object when
// the storage holds none); LocalStorage::saveDocument writes the file.
#pragma once
#include <string>
#include <vector>

#include "JsonHelper.h"

class LocalStorage;

// The string elements of the array at the path, in index order; other
// elements are skipped; anything but an array gives an empty list.
std::vector<std::u16string> readStringChildren(const Json::Value& document, const std::u16string& path,
                                               const JsonPathArgs& args = {});
// readStringChildren of the document (section, name); empty when it is absent.
std::vector<std::u16string> readStringListAtPath(LocalStorage& storage, const std::u16string& section,
                                                 const std::u16string& name, const std::u16string& path,
                                                 const JsonPathArgs& args = {});
// readStringChildren of the storage's temporary document.
std::vector<std::u16string> readOwnerStringList(LocalStorage& storage, const std::u16string& path,
                                                const JsonPathArgs& args = {});

// The string at the path of the document (section, name); empty when the
// document, the node or a string there is missing.
std::u16string readStorageText(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                               const std::u16string& path, const JsonPathArgs& args = {});
// The text as a JSON string at the path (missing objects made).
void storeValueAtPath(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                      const std::u16string& path, const std::u16string& value, const JsonPathArgs& args = {});
// The texts as a JSON array of strings at the path, replacing what was there.
void storeStringListAtPath(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                           const std::u16string& path, const std::vector<std::u16string>& values,
                           const JsonPathArgs& args = {});
// The texts as a JSON array of strings at the path of a document or of a node
// of one (missing objects made), replacing whatever was there; an empty list
// leaves an empty array.
void writeStringListAtPath(Json::Value& root, const std::u16string& path, std::vector<std::u16string> values,
                           const JsonPathArgs& args = {});
// The path arguments of two member names, in order (for paths with ".%.%").
JsonPathArgs makeStringPairList(std::u16string first, std::u16string second);
