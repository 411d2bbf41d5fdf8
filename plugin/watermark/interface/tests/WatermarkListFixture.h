// Watermark lists for tests: wordings of the plug-in's own kind, and the
// documents of a preset and of a user watermark as the list files hold them.
#pragma once

#include <map>
#include <string>

#include "PluginWordings.h"

// Supplies the wordings and the list documents that watermark list tests start from. The fake
// answers from a plain map that a test may extend, whatever language is set, and gives an empty
// string for an unknown key. The two functions build the JSON of one preset or one user watermark
// by joining strings, so their arguments must not hold quotes or backslashes unless broken JSON is
// wanted.
class FakeWordings : public PluginWordings {
 public:
  std::u16string language() override { return current; }
  std::u16string fallbackLanguage() override { return fallback; }
  std::u16string wording(const std::u16string& key) override {
    auto found = words.find(key);
    return found == words.end() ? std::u16string() : found->second;
  }
  std::u16string current = u"en";
  std::u16string fallback = u"ja";
  std::map<std::u16string, std::u16string> words = {{u"wmk_name_secret", u"Secret"}, {u"wmk_text_secret", u"SECRET"}};
};

// The id ends both wording keys: secret gives wmk_name_secret and wmk_text_secret, the two keys
// the fake wordings start with. A preset holds these keys where a user watermark holds its name
// and text.
inline std::string preset(const std::string& id, const std::string& font) {
  return R"({"settings": {"name_id": "wmk_name_)" + id + R"(", "text_id": "wmk_text_)" + id + R"(", "font": ")" + font +
         R"(", "fontstyle": "bold", "fontsize": "72", "color": "red", "angle": "45", "density": "50",
         "position_inch_x": "0", "position_inch_y": "0", "position_mm_x": "0", "position_mm_y": "0",
         "opaque": "off", "firstpageonly": "off", "type": "preset"}})";
}

// The text follows from the name, so A prints T A. Whatever is passed as extra lands inside the
// settings object after the last member and therefore has to begin with a comma.
inline std::string user(const std::string& name, const std::string& extra = "") {
  return R"({"settings": {"name": ")" + name + R"(", "text": "T )" + name +
         R"(", "font": "Teska Gothic Pro", "fontstyle": "regular", "fontsize": "50", "color": "blue",
         "angle": "0", "density": "100", "position_inch_x": "10", "position_inch_y": "0",
         "position_mm_x": "25", "position_mm_y": "0", "opaque": "on", "firstpageonly": "on", "type": "users")" +
         extra + "}}";
}
