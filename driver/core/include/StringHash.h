// A fixed-size chained hash table from wide string to wide string that can
// remember the order of its insertions, and its cache file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "FileDateTime.h"

class PrinterHandle;

class StringHash {
 public:
  static constexpr uint32_t kBuckets = 1987;

  struct Element {
    std::unique_ptr<char16_t[]> key;  // null while the element is empty
    std::unique_ptr<char16_t[]> value;
    std::unique_ptr<Element> next;  // next element of the same bucket
  };
  // Node of the insertion list, newest first; the last node is an end marker
  // whose element is null.
  struct ElementList {
    Element* element = nullptr;
    ElementList* next = nullptr;
  };

  explicit StringHash(bool keepList);
  virtual ~StringHash();
  StringHash(const StringHash&) = delete;
  StringHash& operator=(const StringHash&) = delete;

  // h = h * 137 + unit over the units, 32-bit wrapping.
  static uint32_t hash(const char16_t* key);
  static uint32_t bucketOf(const char16_t* key) { return hash(key) % kBuckets; }

  // Stores a copy of the pair; an existing key gets the new value.
  bool insert(const char16_t* key, const char16_t* value);
  // The stored value, or null.
  const char16_t* find(const char16_t* key) const;

  // Cursor on the newest node and on the end marker; both null without a list.
  const ElementList* getElementList() const { return list_; }
  const ElementList* getExtraList() const { return endMarker_; }

  uint64_t count() const { return count_; }
  bool keepsList() const { return keepList_; }

 private:
  void record(Element* element);

  std::unique_ptr<Element[]> buckets_;
  bool keepList_;
  ElementList* list_ = nullptr;
  ElementList* endMarker_ = nullptr;
  uint64_t count_ = 0;
};

// The cache file of one table: a uint64 count, then per entry the key and the
// value in the DataBuffer string form, newest insertion first. A cache is
// valid while its last write time equals the archive time.
namespace StringHashCache {

// Path of the cache file in the driver's shared folder.
std::u16string cachePath(const std::u16string& driverName, const std::u16string& fileName);

// Loads the file into the table when its time equals the archive time and its
// content is whole: exactly the entries its count announces, each string
// complete with its zero. Anything else leaves the table empty and answers false.
bool readFile(const std::u16string& path, StringHash& table, const FileDateTime& archiveTime);
// Writes the table (made with keepList) and stamps the file with the archive time.
bool writeFile(const std::u16string& path, const StringHash& table, uint64_t initialSize,
               const FileDateTime& archiveTime);

// The same for the cache file of that name in the shared folder of the
// printer's driver; false without a printer or driver name.
bool read(const std::u16string& fileName, PrinterHandle* printer, StringHash& table, const FileDateTime& archiveTime);
bool write(const std::u16string& fileName, PrinterHandle* printer, const StringHash& table, uint64_t initialSize,
           const FileDateTime& archiveTime);

}  // namespace StringHashCache
