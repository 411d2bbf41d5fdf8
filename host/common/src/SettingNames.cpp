/*
 * Finds settings and choices by the words a user types, and words the messages about them.
 * findNamed tries an exact match, then one that ignores case, then one on letters and digits
 * alone. The helpers that fold case, squeeze text and cut a bracketed ending serve these looser
 * steps.
 */
#include "SettingNames.h"

#include <functional>

namespace tesnav::cli {
namespace {

// Everything from 0xC0 up counts as a letter, so accented and East Asian text survives squeezing.
bool alphanumeric(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0xC0;
}

// Folded, letters and digits only.
std::u16string squeezed(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : folded(text))
    if (alphanumeric(c)) out += c;
  return out;
}

// The label before a closing " (...)".
std::u16string head(const std::u16string& label) {
  // Searched from the end, so only the last bracket goes: "Letter (8 1/2 x 11)" gives "Letter".
  const size_t open = label.rfind(u" (");
  return open != std::u16string::npos && !label.empty() && label.back() == u')' ? label.substr(0, open) : label;
}

using Rule = std::function<bool(const Named&, const std::u16string&)>;

}  // namespace

std::u16string folded(const std::u16string& text) {
  std::u16string out = text;
  // Covers ASCII and Latin-1 capitals, whose small forms lie 0x20 higher (0xC9 becomes 0xE9). 0xD7
  // is the multiplication sign and has no small form.
  for (char16_t& c : out)
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 0x20);
  return out;
}

int findNamed(const std::vector<Named>& entries, const std::u16string& word) {
  if (word.empty()) return -1;
  const Rule rules[] = {
      [](const Named& e, const std::u16string& w) { return e.name == w || e.label == w; },
      [](const Named& e, const std::u16string& w) {
        return (!e.name.empty() && folded(e.name) == folded(w)) || (!e.label.empty() && folded(e.label) == folded(w));
      },
      [](const Named& e, const std::u16string& w) {
        const std::u16string s = squeezed(w);
        return !s.empty() && !e.label.empty() && (squeezed(e.label) == s || squeezed(head(e.label)) == s);
      },
  };
  // Strictest rule first: a looser one is tried only when the stricter found nothing, so an exact
  // name wins over similar labels.
  for (const Rule& rule : rules) {
    int found = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!rule(entries[i], word)) continue;
      if (found >= 0) return -1;  // two entries answer to it: the word names neither
      found = static_cast<int>(i);
    }
    if (found >= 0) return found;
  }
  return -1;
}

std::u16string listNamed(const std::vector<Named>& entries) {
  std::u16string out;
  for (const Named& e : entries) {
    if (e.name.empty() && e.label.empty()) continue;
    if (!out.empty()) out += u", ";
    if (e.label.empty())
      out += e.name;
    else if (e.name.empty() || folded(e.name) == folded(e.label))
      out += e.label;
    else
      out += e.label + u" (" + e.name + u")";
  }
  return out;
}

std::string tooLong(const std::string& item, size_t limit, const std::string& value, bool secret) {
  const std::string told = "\"" + item + "\" takes at most " + std::to_string(limit) + " characters";
  if (!secret) return told + ", not \"" + value + "\"";
  // Counted as the limit is, in UTF-16 units: a four-byte character is two.
  size_t units = 0;
  for (unsigned char c : value) units += (c & 0xC0) == 0x80 ? 0 : c >= 0xF0 ? 2 : 1;
  return told + " (" + std::to_string(units) + " were given)";
}

bool splitSetting(const std::string& text, std::string& name, std::string& value) {
  // The first '=' divides, so "a=b=c" gives "a" and "b=c". "a=" is accepted with an empty value,
  // "=b" is not.
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  name = text.substr(0, equals);
  value = text.substr(equals + 1);
  return true;
}

}  // namespace tesnav::cli
