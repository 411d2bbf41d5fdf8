/*
 * Turns item and option keys into display texts for the user's language. A selection file in the
 * archive decides the language, then the wording files of the printer model and the common folder
 * are loaded in that order, each falling back to the default language as a whole file. A lookup
 * tries the texts already resolved, then exact keys file by file, then keys with "*" as patterns,
 * and finishing a text resolves escapes, limits and access keys. Parsed files are shared by the
 * whole module, while resolved texts belong to one LangDB, whose returned pointers must not
 * outlive it.
 */
#include "LangDB.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CfzAccess.h"
#include "CompiledRegex.h"
#include "JsonHelper.h"
#include "JsonStringMembers.h"
#include "StringUtil.h"
#include "UserIdentity.h"
#include "WordingSource.h"

namespace {

constexpr char16_t kFolder[] = u"metadata/wording/";
constexpr char16_t kSelectionFile[] = u"wording.json";
constexpr char16_t kEmpty[] = u"";

// The text up to its first zero unit, as the wording tables compare keys.
std::u16string_view untilZero(const std::u16string& text) { return std::u16string_view(text.c_str()); }

}  // namespace

// A wording file's entries (key, text) in the file's order, a key "a|b"
// split into its keys, with where the first entry of each key is: a key
// without "*" by its text up to a zero unit, the keys with "*" (patterns)
// in the file's order.
// `firstPlain` names its keys by views of the entries' keys: a file is
// filled once and never copied.
struct WordingFile {
  WordingFile() = default;
  // A copy would have its own strings while the views in firstPlain still pointed at those of the
  // source, so copying is ruled out.
  WordingFile(const WordingFile&) = delete;
  WordingFile& operator=(const WordingFile&) = delete;
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  std::unordered_map<std::u16string_view, size_t> firstPlain;
  std::vector<size_t> firstPatterns;
};

namespace {

// A wording file's members: read straight from its text when it is an
// object of strings, as it should be; any other file is parsed whole, which
// gives the same members, or null and the parser's message.
std::optional<std::vector<std::pair<std::u16string, std::u16string>>> wordingMembers(
    const std::u16string& path, const std::vector<uint8_t>& bytes) {
  std::vector<std::pair<std::u16string, std::u16string>> members;
  // On failure the members collected so far are abandoned and the file is parsed again from its
  // bytes.
  if (JsonReadStringMembers(JsonTextFromBytes(bytes), members)) return members;
  std::unique_ptr<JsonHelper> json = JsonHelper::createFromBytes(bytes, path);
  if (!json || !json->root().isObject()) return std::nullopt;
  return JsonGetMemberStrings(json->root());
}

std::shared_ptr<const WordingFile> parseWordingFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  auto members = wordingMembers(path, bytes);
  if (!members) return nullptr;
  auto file = std::make_shared<WordingFile>();
  auto& entries = file->entries;
  for (auto& [member, text] : *members) {
    if (member.find(u'|') == std::u16string::npos) {
      entries.emplace_back(std::move(member), std::move(text));
      continue;
    }
    // A member "a|b" with text T becomes the two entries a and b, both with T, at the member's
    // place in the order.
    for (const std::u16string& key : SplitString(member, u"|", false)) entries.emplace_back(key, text);
  }
  // Indexing waits until all entries are in place: growing the vector moves its strings, and short
  // ones carry their characters with them, which would leave the views in firstPlain dangling.
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::u16string& key = entries[i].first;
    if (key.find(u'*') == std::u16string::npos) {
      // emplace does nothing when the key is already there, so the first of several equal keys
      // wins.
      file->firstPlain.emplace(untilZero(key), i);
    } else if (std::none_of(file->firstPatterns.begin(), file->firstPatterns.end(),
                            [&](size_t p) { return untilZero(entries[p].first) == untilZero(key); })) {
      file->firstPatterns.push_back(i);
    }
  }
  return file;
}

// The entries of the wording file at `path` read as `bytes`. Every database
// of a job loads the same files: they are parsed once for the module while
// their bytes stay the same (kept by the module, let go when it is
// unloaded). Null when the bytes are no JSON object.
std::shared_ptr<const WordingFile> wordingEntries(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  struct Parsed {
    std::vector<uint8_t> bytes;
    std::shared_ptr<const WordingFile> entries;
  };
  constexpr size_t kMostFiles = 16;
  static std::mutex lock;
  static std::map<std::u16string, Parsed> kept;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = kept.find(path);
    // The path alone is not enough, since the archive may change while the module stays loaded;
    // the stored bytes must match as well.
    if (it != kept.end() && it->second.bytes == bytes) return it->second.entries;
  }
  // Parsing runs without the lock, so threads do not wait for each other's files. Two may parse
  // the same file at once; the later result then replaces the earlier, and both stay valid for
  // their holders.
  std::shared_ptr<const WordingFile> entries = parseWordingFile(path, bytes);
  if (!entries) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  // A full table is emptied as a whole before a seventeenth path is added. Files in use survive
  // this, because each LangDB holds its own share.
  if (kept.size() >= kMostFiles && !kept.count(path)) kept.clear();
  kept[path] = Parsed{bytes, entries};
  return entries;
}

// The entries of the wording file of a language in a folder of the wording
// folder; null when it cannot be read or is no JSON object.
std::shared_ptr<const WordingFile> readWordingFile(const StorageFileAccess& storage, const std::u16string& language,
                                                   const std::u16string& folder) {
  if (language.empty() || folder.empty()) return nullptr;
  // The language comes from the selection file; it must not leave the folder.
  if (language.find_first_of(u"/\\:") != std::u16string::npos || language == u".." || language == u".") return nullptr;
  // The folder can be a model name, so it is escaped to make one path component of it.
  const std::u16string path = std::u16string(kFolder) + EscapeFileName(folder) + u"/" + language + u".json";
  std::vector<uint8_t> bytes;
  if (!storage.read(path, bytes)) return nullptr;
  return wordingEntries(path, bytes);
}

// Every language the selection file names: its default, then those of its
// "locales" and "users" lists, each once.
std::vector<std::u16string> selectableLanguages(const Json::Value& root) {
  std::vector<std::u16string> languages;
  auto add = [&languages](const std::u16string& language) {
    // The linear search keeps the order of first mention, with the default language in front.
    if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end())
      languages.push_back(language);
  };
  add(JsonGetStringAt(root, u".default"));
  for (const char16_t* list : {u".locales", u".users"}) {
    const uint32_t entries = JsonGetSizeAt(root, list);
    for (uint32_t i = 0; i < entries; ++i)
      add(JsonGetStringAt(root, std::u16string(list) + u"[%].language", {static_cast<int32_t>(i)}));
  }
  return languages;
}

// "Text(&X)" or "Te&xt" without its access key. The two patterns are
// compiled once for the module.
std::u16string removeAccelerator(const std::u16string& text) {
  static const CompiledRegex kInParentheses(u"^(.*)[(]&[[:alnum:]][)](.*)$");
  static const CompiledRegex kInText(u"^(.*)&([[:alnum:]].*)$");
  WideStringList groups;
  // The parenthesised form must be tried first: "Print(&P)..." becomes "Print...", whereas the
  // second pattern would turn it into "Print(P)...". That one handles "Te&xt", giving "Text". An
  // "&" followed by a space, as in "A & B", matches neither and stays.
  if (kInParentheses.matchGroups(text, groups) || kInText.matchGroups(text, groups)) return groups[1] + groups[2];
  return text;
}

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  // Not a hexadecimal digit; the caller relies on the negative value to end its loop.
  return -1;
}

// ReplaceAll in place; whether anything was replaced.
bool replaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  std::u16string replaced = ReplaceAll(text, from, to);
  // Compares the texts, so a placeholder replaced by identical text counts as unchanged.
  const bool changed = replaced != text;
  text = std::move(replaced);
  return changed;
}

}  // namespace

// Follows the escapes of C string literals, except that a hexadecimal escape takes at most three
// digits and an unknown escape gives the character itself.
std::u16string UnescapeBackslashes(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (++i == text.size()) break;  // a backslash at the end gives nothing
    const char16_t e = text[i];
    switch (e) {
      case u'a':
        out += u'\a';
        break;
      case u'b':
        out += u'\b';
        break;
      case u'f':
        out += u'\f';
        break;
      case u'n':
        out += u'\n';
        break;
      case u'r':
        out += u'\r';
        break;
      case u't':
        out += u'\t';
        break;
      case u'v':
        out += u'\v';
        break;
      case u'x':
      case u'X': {
        int value = 0, digits = 0;
        // "\x41" gives "A", while "\x0412" stops after 041, gives "A" as well and leaves the "2"
        // as ordinary text. Without any digit the escape yields nothing.
        while (digits < 3 && i + 1 < text.size() && hexValue(text[i + 1]) >= 0) {
          value = value * 16 + hexValue(text[++i]);
          ++digits;
        }
        if (digits) out += static_cast<char16_t>(value);
        break;
      }
      default:
        if (e >= u'0' && e <= u'7') {
          int value = e - u'0', digits = 1;
          // Up to three octal digits in all, the first being already in value: "\101" is 1*64 +
          // 0*8 + 1 = 65, an "A". The largest, 777, is 511 and fits one unit.
          while (digits < 3 && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'7') {
            value = value * 8 + (text[++i] - u'0');
            ++digits;
          }
          out += static_cast<char16_t>(value);
        } else {
          out += e;  // \" \' \? \\ and any other character
        }
    }
  }
  return out;
}

namespace {
BOOL CALLBACK countLanguage(LPWSTR, LONG_PTR param) {
  int* count = reinterpret_cast<int*>(param);
  return ++*count < 2;  // stop at the second language
}
}  // namespace

uint16_t GetUILanguage() {
  int count = 0;
  if (!EnumUILanguagesW(countLanguage, 0, reinterpret_cast<LONG_PTR>(&count))) return 0;
  // With a single display language installed the user's locale language is taken; with two or
  // more, the display language chosen by the user.
  return count < 2 ? GetUserDefaultLangID() : GetUserDefaultUILanguage();
}

std::u16string GetUILanguageCode() {
  const uint16_t id = GetUILanguage();
  if (!id) return std::u16string();
  char16_t buffer[16] = {};
  // The code is compared as text with the ids in the selection file, so its form matters:
  // lower-case digits padded to four, as in "0x040c".
  if (wsprintfW(buffer, u"0x%04x", static_cast<unsigned>(id)) <= 0) return std::u16string();
  return buffer;
}

LangDB::LangDB(HMODULE module, void* moduleLock, PrinterHandle* printer, WordingSource* source)
    : module_(module), moduleLock_(moduleLock), printer_(printer), source_(source) {}

LangDB::~LangDB() = default;

// The caller owns the result. The source is kept as a plain pointer and must outlive the object;
// null is returned when it is absent or loading fails.
LangDB* CreateLangDB(HMODULE module, void* moduleLock, PrinterHandle* printer, WordingSource* source) {
  if (!source) return nullptr;
  try {
    std::unique_ptr<LangDB> db(new LangDB(module, moduleLock, printer, source));
    if (!db->load()) return nullptr;
    return db.release();
  } catch (...) {
    return nullptr;  // "Bad Allocation : LangDB."
  }
}

bool LangDB::load() {
  std::unique_ptr<CfzAccess> storage = CreateCfzAccess(module_, moduleLock_);
  if (!storage || !selectLanguage(*storage)) return false;
  const std::u16string model = source_->modelName();
  if (model.empty() && !source_->commonWithoutModel()) return true;  // the selection alone
  // The model's file comes before the common one because plainText searches files in loading
  // order, so a model's wording overrides the common one. A model without any file is accepted.
  if (!model.empty() && !loadWordingFile(*storage, language_, model))
    loadWordingFile(*storage, defaultLanguage_, model);
  // The default language replaces a file that cannot be loaded, not single keys absent from it.
  // Failing to load a common file in either language makes the whole load fail.
  return loadWordingFile(*storage, language_, u"common") || loadWordingFile(*storage, defaultLanguage_, u"common");
}

bool LangDB::selectLanguage(const StorageFileAccess& storage) {
  std::vector<uint8_t> bytes;
  if (!storage.read(std::u16string(kFolder) + kSelectionFile, bytes)) return false;
  std::unique_ptr<JsonHelper> json = JsonHelper::createFromBytes(bytes, kSelectionFile);
  if (!json || !json->root().isObject()) return false;
  const Json::Value& root = json->root();
  const std::u16string mode = JsonGetStringAt(root, u".mode");
  // Any mode other than the two below leaves the list name empty, and the default language is
  // used.
  std::u16string list, idMember, current;
  if (mode == u"locale") {
    list = u".locales";
    idMember = u"locale_id";
    current = GetUILanguageCode();
  } else if (mode == u"user") {
    list = u".users";
    idMember = u"login";
    current = GetInteractiveUserName();
  }
  std::u16string chosen;
  if (!list.empty()) {
    const uint32_t entries = JsonGetSizeAt(root, list);
    // The first matching entry wins, but one whose language is empty does not end the search.
    for (uint32_t i = 0; i < entries && chosen.empty(); ++i) {
      const std::u16string entry = list + u"[%]";
      const std::u16string language = JsonGetStringAt(root, entry + u".language", {static_cast<int32_t>(i)});
      const std::u16string ids = entry + u".%";
      const uint32_t idCount = JsonGetSizeAt(root, ids, {static_cast<int32_t>(i), idMember});
      for (uint32_t j = 0; j < idCount; ++j) {
        // The placeholders are filled in turn: for entry 0 in locale mode, ".locales[%].%[%]" with
        // 0, "locale_id", 2 reads ".locales[0].locale_id[2]".
        if (JsonGetStringAt(root, ids + u"[%]", {static_cast<int32_t>(i), idMember, static_cast<int32_t>(j)}) ==
            current) {
          chosen = language;
          break;
        }
      }
    }
  }
  defaultLanguage_ = JsonGetStringAt(root, u".default");
  language_ = chosen.empty() ? defaultLanguage_ : chosen;
  // Set only after both languages are filled in, since getLanguage and getDefaultLanguage return
  // null until then.
  selected_ = true;
  return true;
}

bool LangDB::loadWordingFile(const StorageFileAccess& storage, const std::u16string& language,
                             const std::u16string& folder) {
  std::shared_ptr<const WordingFile> file = readWordingFile(storage, language, folder);
  if (!file) return false;
  // A pattern an earlier file gave keeps that file's text; the newest
  // pattern is tried first.
  for (size_t i : file->firstPatterns) {
    const auto& entry = file->entries[i];
    if (std::none_of(patterns_.begin(), patterns_.end(),
                     [&](const auto* known) { return untilZero(known->first) == untilZero(entry.first); }))
      patterns_.insert(patterns_.begin(), &entry);
  }
  // patterns_ holds plain pointers into the file's entries, so the file must be kept in files_ for
  // as long as they are used.
  files_.push_back(std::move(file));
  return true;
}

const char16_t* LangDB::finish(const std::u16string& key, const std::u16string& cacheKey, const char16_t* raw,
                               uint32_t flags) {
  try {
    // raw points into a file held by files_, which makes it a valid answer whenever the finished
    // text cannot be stored.
    std::u16string text(raw);
    if (text.find(u'\\') != std::u16string::npos) text = UnescapeBackslashes(text);
    bool substituted = false;
    std::u16string minimum, maximum;
    if (source_->limitTexts(key, minimum, maximum)) {
      substituted = replaceAll(text, u"$max", maximum);
      // The replacement stands left of the "||" so that it always runs; the other way round, a
      // replaced "$max" would leave "$min" in the text.
      substituted = replaceAll(text, u"$min", minimum) || substituted;
    }
    if (!(flags & kKeepAccelerators)) text = removeAccelerator(text);
    // Texts with limits go into their own table, which lookUp does not consult, so the limits are
    // asked for afresh each time. Other texts are finished once and then served from resolved_.
    StringHash& table = substituted ? substituted_ : resolved_;
    if (!table.insert(cacheKey.c_str(), text.c_str())) return raw;
    // The pointer must come from the table, because the local text ends with this method.
    const char16_t* stored = table.find(cacheKey.c_str());
    return stored ? stored : raw;
  } catch (...) {
    return raw;
  }
}

const char16_t* LangDB::plainText(const std::u16string& key) const {
  const std::u16string_view name = untilZero(key);
  for (const auto& file : files_) {
    auto found = file->firstPlain.find(name);
    // The first file that has the key decides, even when its text there is empty.
    if (found != file->firstPlain.end()) return file->entries[found->second].second.c_str();
  }
  return nullptr;
}

const char16_t* LangDB::lookUp(const std::u16string& key, uint32_t flags) {
  // The suffix keeps the form with its access key apart from the stripped one, so asking for one
  // does not return the other.
  const std::u16string cacheKey = (flags & kKeepAccelerators) ? key + u"_s" : key;
  if (const char16_t* done = resolved_.find(cacheKey.c_str())) return done;
  if (const char16_t* raw = plainText(key)) return finish(key, cacheKey, raw, flags);
  if (flags & kSkipPatterns) return nullptr;
  // Patterns come last, so an exact key beats a matching pattern even when the pattern is from an
  // earlier file.
  for (const auto* pattern : patterns_)
    if (PathMatchSpecW(key.c_str(), pattern->first.c_str()))
      return finish(key, cacheKey, pattern->second.c_str(), flags);
  return nullptr;
}

const char16_t* LangDB::getWording(const char16_t* key, uint32_t flags) {
  if (!key) return kEmpty;
  try {
    const std::u16string name(key);
    if (!resolved_.find(key)) {
      std::u16string display;
      // Stored under the plain key before lookUp runs, so without kKeepAccelerators the source's
      // display name is found ahead of every wording file. An empty name is not stored.
      if (source_->itemDisplayName(name, display) && !display.empty()) resolved_.insert(key, display.c_str());
    }
    const char16_t* result = lookUp(name, flags);
    if ((!result || !*result) && !recursing_) {
      // The last underscore separates item and option: "a_b_c" is asked for as item "a_b" with
      // option "c".
      const size_t underscore = name.rfind(u'_');
      if (underscore != std::u16string::npos) {
        // getWording and getOptionWording call each other, and this flag limits that to one step.
        // The inner call rebuilds the same key but can now also get the option's display name from
        // the source.
        recursing_ = true;
        const std::u16string item = name.substr(0, underscore);
        const std::u16string option = name.substr(underscore + 1);
        result = getOptionWording(item.c_str(), option.c_str(), flags);
        recursing_ = false;
      }
    }
    return result ? result : kEmpty;
  } catch (...) {
    // An exception may have skipped the reset above, and a flag left set would switch off the
    // fallback for later lookups.
    recursing_ = false;
    return kEmpty;
  }
}

const char16_t* LangDB::getOptionWording(const char16_t* item, const char16_t* option, uint32_t flags) {
  if (!item || !option) return kEmpty;
  try {
    const std::u16string key = std::u16string(item) + u"_" + option;
    // A name already resolved is not asked for again, which saves fetching the item record each
    // time.
    if (!resolved_.find(key.c_str())) {
      std::u16string display;
      if (source_->optionDisplayName(item, option, display) && !display.empty())
        resolved_.insert(key.c_str(), display.c_str());
    }
    const char16_t* result = lookUp(key, flags);
    if ((!result || !*result) && !recursing_) {
      recursing_ = true;
      // An option without wording under its item falls back to the wording of the bare option
      // name, so "Tray_Auto" can use a general "Auto". As the flag is set, that call does not
      // split the name further.
      result = getWording(option, flags);
      recursing_ = false;
    }
    return result ? result : kEmpty;
  } catch (...) {
    recursing_ = false;
    return kEmpty;
  }
}

// The pointer refers to the member string and stays valid as long as the object does.
const char16_t* LangDB::getLanguage() { return selected_ ? language_.c_str() : nullptr; }
const char16_t* LangDB::getDefaultLanguage() { return selected_ ? defaultLanguage_.c_str() : nullptr; }

std::map<std::u16string, std::vector<std::u16string>> GetCommonWordingsInEveryLanguage(
    HMODULE module, void* moduleLock, const std::vector<std::u16string>& keys) {
  std::map<std::u16string, std::vector<std::u16string>> wordings;
  std::unique_ptr<CfzAccess> storage = CreateCfzAccess(module, moduleLock);
  std::vector<uint8_t> bytes;
  if (!storage || !storage->read(std::u16string(kFolder) + kSelectionFile, bytes)) return wordings;
  std::unique_ptr<JsonHelper> json = JsonHelper::createFromBytes(bytes, kSelectionFile);
  if (!json || !json->root().isObject()) return wordings;
  for (const std::u16string& language : selectableLanguages(json->root())) {
    const std::shared_ptr<const WordingFile> file = readWordingFile(*storage, language, u"common");
    // A language without a readable common file is left out and gets no placeholder, so positions
    // in the lists do not identify languages.
    if (!file) continue;
    for (const std::u16string& key : keys) {
      const auto& entries = file->entries;
      // Keys are compared in full and patterns are not applied; the first entry in file order
      // counts.
      auto found =
          std::find_if(entries.begin(), entries.end(), [&key](const auto& entry) { return entry.first == key; });
      // Only escapes are resolved here, so access keys and limit placeholders stay in the text.
      // The map gains a key only when some language has it, so callers must expect keys to be
      // absent.
      if (found != entries.end()) wordings[key].push_back(UnescapeBackslashes(found->second));
    }
  }
  return wordings;
}
