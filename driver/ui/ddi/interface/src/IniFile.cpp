/*
 * Parses INI text into sections and keys held in memory and answers value lookups from them.
 * loadFile reads a whole file and passes its bytes to loadData, which converts them to UTF-16,
 * takes off the header comment, then alternates findEntry, which parses the next header or key,
 * with addEntry, which stores it. A single Entry travels through that loop, so the last header's
 * section stays in force for the keys after it. A later load merges into what is already held.
 * Loads return 0, or -1 for no usable text, -2 for lack of memory and -3 for a file error.
 */
#include "IniFile.h"

#include <new>

#include "StringUtil.h"
#include "win/codepage.h"

namespace {

// Line ends count as blank, so findEntry passes empty lines with the same loop that skips
// indentation.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }
bool IsCommentStart(char16_t c) { return c == u';' || c == u'#'; }

// Moves past one line end (LF, CR or CR LF) when position stands on one.
void SkipLineEnd(const std::u16string& text, size_t& position) {
  if (position < text.size() && text[position] == u'\r') {
    ++position;
    if (position < text.size() && text[position] == u'\n') ++position;
  } else if (position < text.size() && text[position] == u'\n') {
    ++position;
  }
}

size_t LineEndFrom(const std::u16string& text, size_t position) {
  while (position < text.size() && !IsLineEnd(text[position])) ++position;
  return position;
}

std::u16string TrimRight(const std::u16string& text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

}  // namespace

// Names that differ only in case are equal in this order.
bool IniFile::NoCaseLess::operator()(const std::u16string& a, const std::u16string& b) const {
  return CompareNoCase(a, b) < 0;
}

IniFile::IniFile(bool utf8, bool multipleValues, bool multiLineValues)
    : m_utf8(utf8), m_multipleValues(multipleValues), m_multiLineValues(multiLineValues) {}

IniFile::~IniFile() = default;

// Takes over the file: unless the pointer is null it is closed here, on success and failure alike,
// so the caller must not use it again. A file of zero bytes skips the read and gets -1 from
// loadData.
int IniFile::loadFile(FILE* file) {
  if (!file) return -3;
  std::string bytes;
  int result = 0;
  if (std::fseek(file, 0, SEEK_END) != 0) {
    result = -3;
  } else {
    const int64_t size = static_cast<int64_t>(std::ftell(file));
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
      result = -3;
    } else {
      try {
        bytes.resize(static_cast<size_t>(size));
      } catch (const std::bad_alloc&) {
        result = -2;
      }
      if (result == 0 && size > 0 && std::fread(&bytes[0], 1, bytes.size(), file) != bytes.size()) {
        result = -3;
      }
    }
  }
  std::fclose(file);
  if (result != 0) return result;
  return loadData(bytes);
}

int IniFile::loadData(const std::string& input) {
  const char* bytes = input.data();
  size_t count = input.size();
  UINT codePage = CP_ACP;
  if (m_utf8) {
    codePage = CP_UTF8;
    // The byte order mark is dropped so that it does not become part of the first name. Input of
    // just these three bytes then counts as empty and gives -1.
    if (count > 2 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
        static_cast<unsigned char>(bytes[2]) == 0xBF) {
      bytes += 3;
      count -= 3;
    }
  }
  // MultiByteToWideChar takes the length as an int, hence the upper limit. The call after this
  // check only asks how many UTF-16 units the text needs.
  if (count == 0 || count > 0x7FFFFFFF) return -1;
  const int needed = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), nullptr, 0);
  if (needed <= 0) return -1;
  std::u16string text;
  try {
    text.assign(static_cast<size_t>(needed), u'\0');
  } catch (const std::bad_alloc&) {
    return -2;
  }
  if (MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), &text[0], needed) <= 0) return -1;

  size_t position = 0;
  // Only the first load sets the file comment, and a blank line ends it: "; a", "; b", an empty
  // line, "; c", "[x]" gives the file comment "; a" and "; b", while "; c" goes to section x.
  if (!m_haveFileComment) {
    std::u16string comment;
    while (position < text.size() && IsCommentStart(text[position])) {
      const size_t end = LineEndFrom(text, position);
      if (!comment.empty()) comment += u'\n';
      comment += text.substr(position, end - position);
      position = end;
      SkipLineEnd(text, position);
    }
    m_fileComment = comment;
    m_haveFileComment = true;
    // The header comment is not attached to the first entry.
  }

  try {
    Entry entry;
    while (findEntry(text, position, entry)) {
      const int added = addEntry(entry);
      if (added < 0) return added;
      entry.comment.clear();
    }
  } catch (const std::bad_alloc&) {
    return -2;
  }
  if (m_text.empty()) m_text = std::move(text);
  return 0;
}

// Gives the next header or key from position on, false at the end of the text. Other lines are
// skipped, and a comment gathered before such a line stays pending for the next entry.
// entry.section is written only for a header; for a key it keeps what the caller passed in.
bool IniFile::findEntry(const std::u16string& text, size_t& position, Entry& entry) const {
  std::u16string comment;
  for (;;) {
    while (position < text.size() && IsBlank(text[position])) ++position;
    if (position >= text.size()) return false;
    const char16_t first = text[position];
    if (IsCommentStart(first)) {
      const size_t end = LineEndFrom(text, position);
      if (!comment.empty()) comment += u'\n';
      comment += text.substr(position, end - position);
      position = end;
      continue;
    }
    const size_t lineEnd = LineEndFrom(text, position);
    if (first == u'[') {
      size_t start = position + 1;
      while (start < lineEnd && (text[start] == u' ' || text[start] == u'\t')) ++start;
      // The search is not bounded by the line, so a "]" past lineEnd belongs to a later line. Text
      // after the "]" is dropped: "[ main ] x" gives "main".
      const size_t close = text.find(u']', start);
      position = lineEnd;
      if (close == std::u16string::npos || close > lineEnd) continue;  // no "]": ignored
      entry.section = TrimRight(text.substr(start, close - start));
      entry.hasKey = false;
      entry.key.clear();
      entry.value.clear();
      entry.comment = comment;
      return true;
    }
    const size_t equals = text.find(u'=', position);
    if (equals == std::u16string::npos || equals >= lineEnd || equals == position) {
      position = lineEnd;  // no "=" or an empty key: ignored
      continue;
    }
    entry.key = TrimRight(text.substr(position, equals - position));
    size_t valueStart = equals + 1;
    while (valueStart < lineEnd && (text[valueStart] == u' ' || text[valueStart] == u'\t')) ++valueStart;
    entry.value = TrimRight(text.substr(valueStart, lineEnd - valueStart));
    position = lineEnd;
    SkipLineEnd(text, position);
    // With "text=<<<END" and the lines "a", "b" and "end", the value is "a" and "b" joined by a
    // line feed. Block lines are kept untrimmed, and without a closing tag the block runs to the
    // end of the text.
    if (m_multiLineValues && entry.value.compare(0, 3, u"<<<") == 0) {
      const std::u16string tag = entry.value.substr(3);
      std::u16string value;
      bool firstLine = true;
      while (position < text.size()) {
        const size_t end = LineEndFrom(text, position);
        const std::u16string line = text.substr(position, end - position);
        position = end;
        SkipLineEnd(text, position);
        if (EqualsNoCase(line, tag)) break;
        if (!firstLine) value += u'\n';
        value += line;
        firstLine = false;
      }
      entry.value = value;
    }
    entry.hasKey = true;
    entry.comment = comment;
    return true;
  }
}

// Returns 2 for a header or a new key and 1 when a key's value was merely replaced. A replaced key
// keeps its first comment and order, and a repeated header keeps the section's first comment.
int IniFile::addEntry(const Entry& entry) {
  int result = 1;
  auto found = m_sections.find(entry.section);
  if (found == m_sections.end()) {
    Section section;
    section.name = entry.section;
    section.comment = entry.hasKey ? std::u16string() : entry.comment;
    // Sections and keys draw on one counter, so their numbers give a single order across the whole
    // file.
    section.order = ++m_order;
    found = m_sections.emplace(entry.section, std::move(section)).first;
    result = 2;
  }
  if (!entry.hasKey) return 2;
  Section& section = found->second;
  if (!m_multipleValues) {
    auto key = section.keys.find(entry.key);
    if (key != section.keys.end()) {
      key->second.value = entry.value;
      return result;
    }
  }
  KeyEntry key;
  key.key = entry.key;
  key.comment = entry.comment;
  key.order = ++m_order;
  key.value = entry.value;
  section.keys.emplace(entry.key, std::move(key));
  return 2;
}

const char16_t* IniFile::getValue(const char16_t* section, const char16_t* key) const {
  if (!section || !key) return nullptr;
  const auto found = m_sections.find(section);
  if (found == m_sections.end()) return nullptr;
  const auto entry = found->second.keys.lower_bound(key);  // the first in file order
  // lower_bound may land on a later key: with only "b" stored, asking for "a" finds "b", so the
  // name has to be compared.
  if (entry != found->second.keys.end() && CompareNoCase(entry->first, key) != 0) return nullptr;
  if (entry == found->second.keys.end()) return nullptr;
  // The pointer leads into the stored value and holds until that value is overwritten or this
  // object is destroyed.
  return entry->second.value.c_str();
}
