#pragma once
// Reading a JSON object of strings (a wording table) straight from its
// text, without building the document.

#include <string>
#include <utility>
#include <vector>

// The members of `text` when its root is an object whose every member is a
// string: what JsonGetMemberStrings gives for the root JsonParseText makes
// of the same text (names in ascending byte order, the last of a repeated
// name). False, with `members` untouched, for every other text: no object,
// a member of another kind, a name that is no clean UTF-8, a comment, or a
// text this reader refuses; such a text takes the full parse and its messages.
bool JsonReadStringMembers(std::string text, std::vector<std::pair<std::u16string, std::u16string>>& members);
