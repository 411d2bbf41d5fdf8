// The process-wide pool of setting texts: every key and value the library
// handles is pooled, so two texts are equal exactly when their addresses are.
#pragma once
#include <string>

namespace outputimage {

// A pooled text.
typedef const std::u16string* Word;

// The stored copy of the text (added when absent). Safe to call from several
// threads: two previews painting at once share the pool.
Word pool(const std::u16string& text);
Word pool(const char16_t* text);
// Number of pooled texts (for tests).
size_t poolSize();

}  // namespace outputimage
