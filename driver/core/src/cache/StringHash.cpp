/*
 * A hash table from text to text with a fixed number of buckets, which copies keys and values. The
 * first element of a chain sits in the bucket array itself, and further ones hang off it. If asked
 * to, it also keeps a list of its elements, newest first, which StringHashCache walks to write the
 * table out.
 */
#include "StringHash.h"

#include <new>

namespace {

size_t unitCount(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

std::unique_ptr<char16_t[]> copyText(const char16_t* text) {
  const size_t n = unitCount(text);
  std::unique_ptr<char16_t[]> copy(new char16_t[n + 1]);
  for (size_t i = 0; i <= n; ++i) copy[i] = text[i];
  return copy;
}

bool sameText(const char16_t* a, const char16_t* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  // Equal only if both stopped at the terminator: "ab" and "abc" stop at 0 and 'c'.
  return *a == *b;
}

}  // namespace

StringHash::StringHash(bool keepList) : buckets_(new Element[kBuckets]), keepList_(keepList) {}

StringHash::~StringHash() {
  for (ElementList* node = list_; node;) {
    ElementList* next = node->next;
    delete node;
    node = next;
  }
  list_ = endMarker_ = nullptr;
  // Chains are unlinked one by one so that long chains do not recurse deeply.
  for (uint32_t i = 0; i < kBuckets; ++i) {
    std::unique_ptr<Element> chain = std::move(buckets_[i].next);
    while (chain) chain = std::move(chain->next);
  }
}

uint32_t StringHash::hash(const char16_t* key) {
  uint32_t h = 0;
  // Unsigned arithmetic wraps at 32 bits. "ab" gives 97 * 137 + 98 = 13387.
  for (; *key; ++key) h = h * 137u + static_cast<uint32_t>(*key);
  return h;
}

void StringHash::record(Element* element) {
  if (!keepList_) return;
  try {
    if (!list_) {
      endMarker_ = new ElementList();
      list_ = endMarker_;
    }
    ElementList* node = new ElementList();
    node->element = element;
    node->next = list_;
    list_ = node;
  } catch (const std::bad_alloc&) {
    // The key stays stored, only unlisted.
  }
}

bool StringHash::insert(const char16_t* key, const char16_t* value) {
  if (!key || !value) return false;
  try {
    Element* e = &buckets_[bucketOf(key)];
    for (;;) {
      if (!e->key) {
        // Both copies are made before either is stored, so running out of memory cannot leave a
        // key without a value.
        std::unique_ptr<char16_t[]> k = copyText(key);
        std::unique_ptr<char16_t[]> v = copyText(value);
        e->key = std::move(k);
        e->value = std::move(v);
        ++count_;
        record(e);
        return true;
      }
      if (sameText(e->key.get(), key)) {
        // The old text is freed, so a pointer from an earlier find for this key must not be used
        // afterwards. The count and the list stay as they are.
        e->value = copyText(value);
        return true;
      }
      if (!e->next) e->next.reset(new Element());
      e = e->next.get();
    }
  } catch (const std::bad_alloc&) {
    // Entries stored before stay findable; an empty element may be left at the
    // end of the chain, which later inserts reuse.
    return false;
  }
}

const char16_t* StringHash::find(const char16_t* key) const {
  if (!key) return nullptr;
  const Element* e = &buckets_[bucketOf(key)];
  if (!e->key) return nullptr;
  for (; e && e->key; e = e->next.get())
    if (sameText(e->key.get(), key)) return e->value.get();
  return nullptr;
}
