// How a person names a setting or one of its options on a command line: by
// its name ("duplex", "opentoleft") or by its label as the sheet shows it
// ("Duplex", "Open to Left"), without regard to case. A label matches also
// without its spaces and punctuation ("opentoleft" for "Open to Left") and
// without a closing part in brackets ("Letter" for "Letter (8 1/2 x 11")").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tesnav::cli {

struct Named {
  std::u16string name;   // empty when only the label is known
  std::u16string label;  // empty when only the name is known
};

// Index of the entry the word names: an exact name or label first, then one
// without regard to case, then the looser label forms; -1 for none or when
// the loosest match is not unique.
int findNamed(const std::vector<Named>& entries, const std::u16string& word);
// "Portrait, Landscape" (a label with a different name: "Open to Left (opentoleft)";
// one differing only in case adds nothing, as words are taken in any case).
std::u16string listNamed(const std::vector<Named>& entries);
// "name=value" split at the first "="; false without one or with no name.
bool splitSetting(const std::string& text, std::string& name, std::string& value);
// "\"jobname\" takes at most 16 characters, not \"...\"": a text value longer
// than its item allows, told rather than cut. A secret's value is not
// repeated: "\"password\" takes at most 8 characters (9 were given)".
std::string tooLong(const std::string& item, size_t limit, const std::string& value, bool secret = false);
// Case-folded copy (ASCII and Latin-1 letters), for comparisons.
std::u16string folded(const std::u16string& text);

}  // namespace tesnav::cli
