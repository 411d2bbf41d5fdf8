// A tree of keys with typed values, as printer data and the registry keep it,
// and its byte form on disk. Names compare without regard to ASCII case and
// keep the case they were created with.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tesnav::store {

using Bytes = std::vector<uint8_t>;

struct Value {
  std::u16string name;
  uint32_t type = 0;
  Bytes data;
};

struct Key {
  std::u16string name;
  std::vector<Value> values;               // in creation order
  std::vector<std::unique_ptr<Key>> keys;  // sorted by name, case-insensitive

  Key() = default;
  Key(const Key& other);
  Key& operator=(const Key& other);

  Key* findKey(const std::u16string& name) const;
  Key& makeKey(const std::u16string& name, bool* created = nullptr);
  bool removeKey(const std::u16string& name);
  const Value* findValue(const std::u16string& name) const;
  Value* findValue(const std::u16string& name);
  void setValue(const std::u16string& name, uint32_t type, Bytes data);
  bool removeValue(const std::u16string& name);
};

bool equalNoCase(const std::u16string& a, const std::u16string& b);
int compareNoCase(const std::u16string& a, const std::u16string& b);

// Splits "a\b/c" at either separator, dropping empty parts.
std::vector<std::u16string> splitKeyPath(const std::u16string& path);

// Walks a path from a key; null when a part is missing.
Key* walk(Key& root, const std::vector<std::u16string>& parts);
const Key* walk(const Key& root, const std::vector<std::u16string>& parts);
// Walks a path, creating missing keys.
Key& walkCreate(Key& root, const std::vector<std::u16string>& parts, bool* created = nullptr);

// Byte form: little-endian counts, UTF-16LE names, raw value bytes.
void writeKey(Bytes& out, const Key& key);
// Reads one key at offset; false on a truncated or malformed form.
bool readKey(const Bytes& in, size_t& offset, Key& key, int depth = 0);

// Little-endian helpers shared by the record formats.
void putU32(Bytes& out, uint32_t value);
void putText(Bytes& out, const std::u16string& text);
void putBytes(Bytes& out, const Bytes& bytes);
bool getU32(const Bytes& in, size_t& offset, uint32_t& value);
bool getText(const Bytes& in, size_t& offset, std::u16string& text);
bool getBytes(const Bytes& in, size_t& offset, Bytes& bytes);

}  // namespace tesnav::store
