// The JSON texts sent to the capabilities database: an object of name ->
// value texts and a list of names. Both consume their input and give the
// empty text (not "{}" or "[]") for an empty one.
#pragma once
#include <map>
#include <string>
#include <vector>

std::u16string writeJsonObject(std::map<std::u16string, std::u16string>& values);
std::u16string writeJsonList(std::vector<std::u16string>& names);
