#include "JobInfoFormatter.h"

#include "JsonHelper.h"
#include "StringUtil.h"

bool JobInfoFormatter::addSettingsText(const std::string& text) {
  try {
    if (text.empty()) return false;
    size_t end = text.rfind('}');
    std::string inner = text.substr(1, end == std::string::npos || end < 1 ? std::string::npos : end - 1);
    if (!members_.empty()) members_ += ", ";
    members_ += inner;
    return true;
  } catch (...) {
    return false;
  }
}

bool JobInfoFormatter::addAll(const Pairs& pairs) {
  try {
    for (const auto& p : pairs) pairs_.emplace(p.first, p.second);
    return true;
  } catch (...) {
    return false;
  }
}

bool JobInfoFormatter::add(const std::u16string& name, const std::u16string& value) {
  try {
    pairs_.emplace(name, value);
    return true;
  } catch (...) {
    return false;
  }
}

bool JobInfoFormatter::format(std::string& out) {
  try {
    std::string text = "{ ";
    bool first = true;
    for (const auto& p : pairs_) {
      if (!first) text += ", ";
      first = false;
      text += "\"" + WideToUtf8(JsonEscapeString(p.first)) + "\":\"" + WideToUtf8(JsonEscapeString(p.second)) + "\"";
    }
    if (!members_.empty()) text += ", " + members_;
    text += " }";
    out = text;
    pairs_.clear();
    members_.clear();
    return true;
  } catch (...) {
    return false;
  }
}
