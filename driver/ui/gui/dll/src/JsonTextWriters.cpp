#include "JsonTextWriters.h"

#include "JsonHelper.h"

// Names are escaped like the values, so that a name holding a quotation mark,
// a backslash or a control character cannot break the text or add members.
std::u16string writeJsonObject(std::map<std::u16string, std::u16string>& values) {
  std::u16string text;
  for (const auto& [name, value] : values)
    text += u"\"" + JsonEscapeString(name) + u"\":\"" + JsonEscapeString(value) + u"\",";
  if (!text.empty()) text = u"{" + text.substr(0, text.size() - 1) + u"}";
  values.clear();
  return text;
}

std::u16string writeJsonList(std::vector<std::u16string>& names) {
  std::u16string text;
  for (const std::u16string& name : names) text += u"\"" + JsonEscapeString(name) + u"\",";
  if (!text.empty()) text = u"[" + text.substr(0, text.size() - 1) + u"]";
  std::vector<std::u16string>().swap(names);
  return text;
}
