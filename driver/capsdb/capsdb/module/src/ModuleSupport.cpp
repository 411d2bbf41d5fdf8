/*
 * Gives the module its handle and paths, its log settings, text conversions that answer empty text
 * on failure, heap copies of text, and printer information fetched through host callbacks. The
 * module handle is the shared state here: setModuleHandle() has to run before the path functions,
 * which answer empty text while it is null. readLogSettings() takes its handle as a parameter and
 * does not depend on it.
 */
#include "ModuleSupport.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "DeviceLinkDll.h"
#include "ModuleConfig.h"
#include "StringUtil.h"

namespace capsdb {

namespace {
HMODULE g_module = nullptr;

// A whole decimal integer (optional sign, digits only).
bool parseWholeInteger(const Text& text, int32_t& value) {
  size_t i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  // Empty text and a lone sign are not numbers. The output is written only after the digits have
  // been checked.
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < u'0' || text[k] > u'9') return false;
  value = ParseLong(text);
  return true;
}
}  // namespace

HMODULE moduleHandle() { return g_module; }
void setModuleHandle(HMODULE module) { g_module = module; }

Text modulePath() { return g_module ? GetModuleFilePath(g_module) : Text(); }

Text moduleDirectory() { return g_module ? GetModuleFolder(g_module) : Text(); }

void readLogSettings(HMODULE module, int32_t& target, int32_t& level, int32_t& output, Text& fileName) {
  Text folder;
  try {
    // If the folder cannot be found, it stays empty and the bare file name is used.
    folder = GetModuleFolder(module);
  } catch (...) {
  }
  readLogSettingsFile(folder + u"kolt_core_log.ini", target, level, output, fileName);
}

void readLogSettingsFile(const Text& path, int32_t& target, int32_t& level, int32_t& output, Text& fileName) {
  try {
    // Without the file every key reads as empty: it is looked for once, not
    // once a key (every database of a job reads these settings).
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      // The file name is left as the caller set it; just the three numbers are cleared.
      target = level = output = 0;
      return;
    }
    auto read = [&](const char16_t* key) {
      char16_t buffer[260] = {};
      DWORD n = GetPrivateProfileStringW(u"kolt", key, nullptr, buffer, 260, path.c_str());
      return Text(buffer, n);
    };
    struct Key {
      const char16_t* name;
      int32_t* out;
    } keys[] = {{u"target", &target}, {u"level", &level}, {u"output", &output}};
    for (const Key& k : keys) {
      const Text value = read(k.name);
      int32_t n = 0;  // an absent or empty value reads as "0"
      // A malformed number ends the reading. With a good target and a bad level, target is already
      // stored, while level, output and the file name keep their old values.
      if (!value.empty() && !parseWholeInteger(value, n)) {
        OutputDebugStringW(u"log setting file cannot read.");
        return;
      }
      *k.out = n;
    }
    Text name = read(u"filename");
    if (!name.empty()) fileName = name;
  } catch (...) {
    OutputDebugStringW(u"log setting file cannot read.");
  }
}

std::string wideToThreadAnsi(const Text& text) {
  try {
    return WideToAnsi(text);
  } catch (...) {
    return std::string();
  }
}

Text threadAnsiToWide(const std::string& text) {
  try {
    return AnsiToWide(text);
  } catch (...) {
    return Text();
  }
}

Text codePageToWide(const std::string& text, uint32_t codePage) {
  try {
    return CodePageToWide(codePage, text);
  } catch (...) {
    return Text();
  }
}

// The copy comes from malloc, so it must go back through freeHeapText(). One extra unit holds the
// terminator: "off" takes 4 units. Null means that memory ran out.
char16_t* copyToHeapText(const Text& text) {
  auto* p = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
  if (!p) return nullptr;
  if (!text.empty()) std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
  p[text.size()] = u'\0';
  return p;
}

void freeHeapText(char16_t* text) { std::free(text); }

// Empty pieces between separators are kept, an empty one at the end is dropped: "a,,b," split at
// "," gives "a", "", "b".
TextList splitText(const Text& text, const Text& separator) {
  TextList pieces;
  // An empty separator would match at the same position again and again, and the loop would not
  // end.
  if (separator.empty()) return pieces;
  size_t pos = 0;
  for (size_t at = text.find(separator, pos); at != Text::npos; at = text.find(separator, pos)) {
    pieces.push_back(text.substr(pos, at - pos));
    pos = at + separator.size();
  }
  if (pos < text.size()) pieces.push_back(text.substr(pos));
  return pieces;
}

Text companionModulePath(const Text& code, const Text& extension) {
  try {
    // Thrown into the handler below, so a missing handle or argument ends in empty text like other
    // failures.
    if (!g_module || code.empty() || extension.empty()) throw CapsDBError("error.");
    return device::companionModulePath(GetModuleFilePath(g_module), code, extension);
  } catch (...) {
    return Text();
  }
}

// The text belongs to the host, so it is copied and then handed back through the record's free
// callback, also when the copy throws. A missing getter or a null answer gives empty text.
Text PrinterInfoAdapter::fetch(CDB_GetInfoTextProc getter) const {
  if (!getter) return Text();
  char16_t* text = getter(record_.context);
  if (!text) return Text();
  Text copy;
  try {
    copy = Text(text, WideLength(text));
  } catch (...) {
    if (record_.free) record_.free(text);
    throw;
  }
  if (record_.free) record_.free(text);
  return copy;
}

}  // namespace capsdb
