// Readers of string lists at JSON paths in local-storage documents.
#pragma once
#include <string>
#include <vector>

#include "JsonHelper.h"

class LocalStorage;

// The string elements of the array at the path, in index order; other
// elements are skipped; anything but an array gives an empty list.
std::vector<std::u16string> readStringChildren(const Json::Value& document,
                                               const std::u16string& path,
                                               const JsonPathArgs& args = {});
// readStringChildren of the document (section, name); empty when it is absent.
std::vector<std::u16string> readStringListAtPath(LocalStorage& storage,
                                                 const std::u16string& section,
                                                 const std::u16string& name,
                                                 const std::u16string& path,
                                                 const JsonPathArgs& args = {});
