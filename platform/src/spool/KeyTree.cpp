/*
 * Holds a tree of named keys and typed values in memory and converts it to and from bytes.
 * Lookups, insertions and path walks share one comparison that ignores ASCII case. The put and get
 * helpers mirror each other, and writeKey and readKey build the recursive form on them, so a
 * change to one side needs the same change on the other. A reader moves the shared offset past
 * what it has read and returns false when the input runs short.
 */
#include "KeyTree.h"

#include <algorithm>

namespace tesnav::store {
namespace {
// Only a to z change, so other letters keep their case distinction. The sort order follows the
// capitals: '_' (95) comes after 'B' (66), and so "ab" before "a_".
char16_t fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
// Bounds the recursion of readKey on damaged input; the outermost key is depth 0.
constexpr int kMaxDepth = 64;
}  // namespace

int compareNoCase(const std::u16string& a, const std::u16string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With a common prefix the shorter name comes first: "Ab" against "abc" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equalNoCase(const std::u16string& a, const std::u16string& b) { return compareNoCase(a, b) == 0; }

Key::Key(const Key& other) : name(other.name), values(other.values) {
  for (const auto& k : other.keys) keys.push_back(std::make_unique<Key>(*k));
}

Key& Key::operator=(const Key& other) {
  if (this != &other) {
    // The copy is finished before anything is replaced, because other may be a subkey of this key
    // and would be destroyed with the old keys.
    Key copy(other);
    name = std::move(copy.name);
    values = std::move(copy.values);
    keys = std::move(copy.keys);
  }
  return *this;
}

Key* Key::findKey(const std::u16string& n) const {
  for (const auto& k : keys)
    if (equalNoCase(k->name, n)) return k.get();
  return nullptr;
}

Key& Key::makeKey(const std::u16string& n, bool* created) {
  if (Key* k = findKey(n)) {
    if (created) *created = false;
    return *k;
  }
  auto key = std::make_unique<Key>();
  key->name = n;
  // The search needs keys to be sorted by compareNoCase, the same order used here. Keys are held
  // by pointer, so references to siblings stay valid when the vector moves its elements.
  auto pos = std::lower_bound(keys.begin(), keys.end(), n, [](const std::unique_ptr<Key>& k, const std::u16string& v) {
    return compareNoCase(k->name, v) < 0;
  });
  Key& ref = **keys.insert(pos, std::move(key));
  if (created) *created = true;
  return ref;
}

bool Key::removeKey(const std::u16string& n) {
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (equalNoCase((*it)->name, n)) {
      // This destroys the whole subtree, so pointers into it end here.
      keys.erase(it);
      return true;
    }
  }
  return false;
}

const Value* Key::findValue(const std::u16string& n) const {
  for (const auto& v : values)
    if (equalNoCase(v.name, n)) return &v;
  return nullptr;
}

Value* Key::findValue(const std::u16string& n) {
  for (auto& v : values)
    if (equalNoCase(v.name, n)) return &v;
  return nullptr;
}

// Replacing keeps the value's place and the case of its first name. Adding may move the vector,
// which invalidates pointers from findValue.
void Key::setValue(const std::u16string& n, uint32_t type, Bytes data) {
  if (Value* v = findValue(n)) {
    v->type = type;
    v->data = std::move(data);
    return;
  }
  values.push_back(Value{n, type, std::move(data)});
}

bool Key::removeValue(const std::u16string& n) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (equalNoCase(it->name, n)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<std::u16string> splitKeyPath(const std::u16string& path) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (char16_t c : path) {
    if (c == u'\\' || c == u'/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Casting const away is sound because the root passed in is itself not const.
Key* walk(Key& root, const std::vector<std::u16string>& parts) {
  return const_cast<Key*>(walk(static_cast<const Key&>(root), parts));
}

const Key* walk(const Key& root, const std::vector<std::u16string>& parts) {
  const Key* k = &root;
  for (const auto& p : parts) {
    k = k->findKey(p);
    if (!k) return nullptr;
  }
  return k;
}

// An empty path gives the root with created false; otherwise created is true when at least one
// part had to be made.
Key& walkCreate(Key& root, const std::vector<std::u16string>& parts, bool* created) {
  Key* k = &root;
  bool any = false;
  for (const auto& p : parts) {
    bool c = false;
    k = &k->makeKey(p, &c);
    any = any || c;
  }
  if (created) *created = any;
  return *k;
}

void putU32(Bytes& out, uint32_t v) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putText(Bytes& out, const std::u16string& text) {
  // The count is in UTF-16 units, not in bytes as in putBytes.
  putU32(out, static_cast<uint32_t>(text.size()));
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
}

void putBytes(Bytes& out, const Bytes& bytes) {
  putU32(out, static_cast<uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

bool getU32(const Bytes& in, size_t& offset, uint32_t& v) {
  // Subtracting after the first test avoids the wrap that offset + 4 could have.
  if (in.size() < offset || in.size() - offset < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(in[offset + i]) << (8 * i);
  offset += 4;
  return true;
}

bool getText(const Bytes& in, size_t& offset, std::u16string& text) {
  uint32_t n = 0;
  if (!getU32(in, offset, n)) return false;
  // Dividing what is left avoids overflow in n * 2, and testing before the resize keeps a false
  // count from allocating memory. With 5 bytes left, a count of 3 is refused.
  if ((in.size() - offset) / 2 < n) return false;
  text.resize(n);
  for (uint32_t i = 0; i < n; ++i) text[i] = char16_t(in[offset + 2 * i] | (in[offset + 2 * i + 1] << 8));
  offset += size_t(n) * 2;
  return true;
}

bool getBytes(const Bytes& in, size_t& offset, Bytes& bytes) {
  uint32_t n = 0;
  if (!getU32(in, offset, n)) return false;
  if (in.size() - offset < n) return false;
  bytes.assign(in.begin() + static_cast<std::ptrdiff_t>(offset), in.begin() + static_cast<std::ptrdiff_t>(offset + n));
  offset += n;
  return true;
}

void writeKey(Bytes& out, const Key& key) {
  putText(out, key.name);
  putU32(out, static_cast<uint32_t>(key.values.size()));
  for (const auto& v : key.values) {
    putText(out, v.name);
    putU32(out, v.type);
    putBytes(out, v.data);
  }
  putU32(out, static_cast<uint32_t>(key.keys.size()));
  for (const auto& k : key.keys) writeKey(out, *k);
}

// On false, key may be partly filled and offset already moved, so the caller must discard both.
bool readKey(const Bytes& in, size_t& offset, Key& key, int depth) {
  if (depth > kMaxDepth) return false;
  uint32_t count = 0;
  if (!getText(in, offset, key.name) || !getU32(in, offset, count)) return false;
  key.values.clear();
  key.keys.clear();
  for (uint32_t i = 0; i < count; ++i) {
    Value v;
    // Nothing is reserved from count, so an inflated one simply fails at the first value that is
    // not there.
    if (!getText(in, offset, v.name) || !getU32(in, offset, v.type) || !getBytes(in, offset, v.data)) return false;
    key.values.push_back(std::move(v));
  }
  if (!getU32(in, offset, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    auto sub = std::make_unique<Key>();
    if (!readKey(in, offset, *sub, depth + 1)) return false;
    key.keys.push_back(std::move(sub));
  }
  return true;
}

}  // namespace tesnav::store
