#pragma once
// A small in-memory ini reader: loads one whole file, converts it to wide
// text and answers lookups by section and key (both without regard to the
// case of ASCII letters). Only for reading; writing goes through the
// profile-string functions.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IniFile {
 public:
  IniFile(bool utf8 = false, bool multipleValues = false, bool multiLineValues = false);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Reads the whole open file (opened "rb") and closes it in every case.
  // 0 success, -1 text cannot be converted (an empty file too), -2 out of
  // memory, -3 the file cannot be positioned or read completely.
  int loadFile(FILE* file);
  // Parses bytes as loadFile does after reading them.
  int loadData(const std::string& bytes);

  // The value of key in section, or nullptr when either is missing.
  const char16_t* getValue(const char16_t* section, const char16_t* key) const;

  const std::u16string& fileComment() const { return m_fileComment; }

 private:
  struct NoCaseLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  struct KeyEntry {
    std::u16string key;
    std::u16string comment;
    uint32_t order = 0;
    std::u16string value;
  };
  struct Section {
    std::u16string name;
    std::u16string comment;
    uint32_t order = 0;
    std::multimap<std::u16string, KeyEntry, NoCaseLess> keys;
  };
  struct Entry {
    std::u16string section;
    bool hasKey = false;
    std::u16string key;
    std::u16string value;
    std::u16string comment;
  };

  bool findEntry(const std::u16string& text, size_t& position, Entry& entry) const;
  int addEntry(const Entry& entry);

  std::u16string m_text;
  std::u16string m_fileComment;
  bool m_haveFileComment = false;
  std::map<std::u16string, Section, NoCaseLess> m_sections;
  bool m_utf8;
  bool m_multipleValues;
  bool m_multiLineValues;
  uint32_t m_order = 0;
};
