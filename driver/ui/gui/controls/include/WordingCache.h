// Wordings of a text source, each looked up once: plain keys, and keys of
// a section (a feature's option, a column's value) that fall back to the
// plain wording. A missing wording reads as the name itself.
#pragma once
#include <map>
#include <string>

class MetaDataIF;

class WordingCache {
 public:
  explicit WordingCache(MetaDataIF* textSource) : textSource_(textSource) {}
  virtual ~WordingCache() = default;
  virtual std::u16string lookupInSection(const std::u16string& section, const std::u16string& name);
  virtual std::u16string lookup(const std::u16string& name);

 private:
  std::map<std::u16string, std::u16string> texts_;
  MetaDataIF* textSource_;
};
