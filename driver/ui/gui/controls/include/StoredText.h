// A text a screen keeps at a resource URI (a choice, a comment) rather than
// in the settings: written into the storage's documents at once, and a
// changed "local:" document marked so that it reaches the disk when the
// sheet's values are applied ("temp:" values stay in memory).
#pragma once
#include <string>

class LocalStorage;

namespace StoredText {

// The text the URI names; "" for none.
std::u16string read(LocalStorage* storage, const std::u16string& uri);
void write(LocalStorage* storage, const std::u16string& uri, const std::u16string& text);
// Whether the URI names a value in the temporary document.
bool isTemporary(const std::u16string& uri);

}  // namespace StoredText
