/*
 * Looks up display texts in the language database and remembers them in texts_, so a repeated name
 * costs no second query. A missing text is remembered as an empty string, and the caller then gets
 * the name itself.
 */
#include "WordingCache.h"

#include "LangDB.h"
#include "MetaDataIF.h"

namespace {

LangDB* wordingsOf(MetaDataIF* textSource) { return textSource ? textSource->getLangDB(0) : nullptr; }

std::u16string orEmpty(const char16_t* text) { return text ? text : u""; }

}  // namespace

std::u16string WordingCache::lookup(const std::u16string& name) {
  LangDB* wordings = wordingsOf(textSource_);
  // Nothing is remembered without a database, so a later call can still find the text.
  if (!wordings) return name;
  auto found = texts_.find(name);
  if (found == texts_.end()) found = texts_.emplace(name, orEmpty(wordings->getWording(name.c_str(), 0))).first;
  return found->second.empty() ? name : found->second;
}

std::u16string WordingCache::lookupInSection(const std::u16string& section, const std::u16string& name) {
  LangDB* wordings = wordingsOf(textSource_);
  if (!wordings) return name;
  const std::u16string key = section + name;
  auto found = texts_.find(key);
  if (found == texts_.end()) {
    std::u16string text = orEmpty(wordings->getOptionWording(section.c_str(), name.c_str(), 0));
    // A name without a wording in this section falls back to its general one.
    if (text.empty()) text = orEmpty(wordings->getWording(name.c_str(), 0));
    found = texts_.emplace(key, text).first;
  }
  return found->second.empty() ? name : found->second;
}
