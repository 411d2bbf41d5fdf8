// Stand-in code-page conversions for the tests while the foundation's own are
// not linked in: weak, so the real ones take over as soon as they exist.
#include <string>

__attribute__((weak)) std::u16string AnsiToWide(const std::string& bytes) {
  std::u16string out;
  for (unsigned char c : bytes) {
    if (!c) break;
    out += static_cast<char16_t>(c);
  }
  return out;
}

__attribute__((weak)) std::string WideToAnsi(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (!c) break;
    out += c < 256 ? static_cast<char>(c) : '?';
  }
  return out;
}
