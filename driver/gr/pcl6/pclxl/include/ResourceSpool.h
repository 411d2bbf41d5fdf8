// The job's spool of named resources sent later than they are made: font
// headers and glyphs, set-aside image data and the raster patterns of pens
// and brushes. Everything lives in memory for the job, but for the large
// data blocks, which wait in the spool's temporary file (SpoolFile).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "SpoolFile.h"

struct SpoolBlock {
  int32_t startLine = 0;
  int32_t blockHeight = 0;
  std::vector<uint8_t> bytes;
  // Where the bytes are when they wait in the spool's file (bytes empty).
  std::shared_ptr<const SpoolFileExtent> inFile;
  size_t length() const { return inFile ? inFile->length : bytes.size(); }
};

// Pattern store (type 0) parameters and the blocks of every store.
struct SpoolStore {
  int32_t type = 0;
  uint32_t width = 0, height = 0;
  int32_t colourMapping = 0;
  int32_t depthCode = 0;    // 1, 2, 3, 4 for 1, 2, 4, 8 bits
  int32_t colourSpace = 0;  // 0 one component, 3 four, other three
  int32_t pad = 0;
  std::vector<SpoolBlock> blocks;
  bool readerAttached = false;
  // The spool's file, for the large blocks of the store.
  std::shared_ptr<SpoolFile> file;
};

struct SpoolResource {
  std::string name;
  int32_t type = 0;
  int32_t lifetime = 0;  // 0, 1 (page) or 2 (job)
  int32_t state = 0;     // 1 created, 2 being written, 3 written to, 4 closed, 5 read copy
  std::shared_ptr<SpoolStore> store;
  // Reader of a read copy.
  size_t block = 0;
  size_t position = 0;
};

class ResourceSpool {
 public:
  static int create(ResourceSpool** out);
  static void destroy(ResourceSpool* spool);

  static int addPatternData(SpoolResource* resource, int32_t startLine, int32_t blockHeight, uint32_t length,
                            const uint8_t* bytes);
  // The pipeline's pattern begin: parameters, then state 2.
  static int beginPattern(SpoolResource* resource, uint32_t width, uint32_t height, int32_t colourMapping,
                          int32_t depthCode, int32_t colourSpace, int32_t pad);
  static int closeResource(ResourceSpool* spool, SpoolResource* resource, int32_t type);
  static int32_t patternRowBytes(const SpoolResource* copy);
  static int64_t readPatternBytes(SpoolResource* copy, uint32_t count, uint8_t* buffer);
  static int64_t readBytes(SpoolResource* copy, uint32_t count, uint8_t* buffer);
  static int closeReader(SpoolResource* copy);
  // Deletes what the scope covers; a page's purge (scope 0 or 1) visits
  // only the resources that live for a page, whatever the job holds.
  static int purge(ResourceSpool* spool, int32_t scope);
  // Deletes the resource of that name from a kind; false when there is none.
  static bool removeResource(ResourceSpool* spool, int32_t kind, const std::string& name);

  const std::string& tempFolder() const { return tempFolder_; }

  // Internals of the RS_ calls.
  using Bucket = std::list<std::unique_ptr<SpoolResource>>;
  struct Place {
    uint32_t bucket;
    Bucket::iterator at;
  };
  struct Kind {
    int32_t id;
    uint32_t buckets;
    bool lookup;
    std::vector<Bucket> table;
    // Where every resource is, by name: a name is found at once however
    // many resources the job holds.
    std::unordered_map<std::string, Place> byName;
    // Where the resources of lifetime 0 and 1 are.
    std::unordered_map<const SpoolResource*, Place> shortLived;
  };
  Kind* kind(int32_t id);
  static int32_t kindOfType(int32_t type);
  // The file the large blocks of the data stores wait in.
  const std::shared_ptr<SpoolFile>& file() const { return file_; }

 private:
  std::vector<Kind> kinds_;
  std::string tempFolder_;
  std::shared_ptr<SpoolFile> file_;
};

SpoolResource* RS_BeginResource(ResourceSpool* spool, const std::string& name, int32_t type, int32_t lifetime,
                                int32_t flags);
int RS_RegistFontData(SpoolResource* resource, const uint8_t* bytes, uint32_t length);
// A read copy (owned by the caller until ResourceSpool::closeReader), or none.
SpoolResource* RS_OpenResource(ResourceSpool* spool, int32_t kind, const std::string& name);

// Whole data resources (types 2 and 3) by name.
class SpooledResource {
 public:
  static std::unique_ptr<SpooledResource> create(ResourceSpool* spool, int32_t type, const std::string& name);
  bool write(const uint8_t* bytes, uint32_t length, int32_t flags, int32_t lifetime);
  // No buffer: the total size (-1 for type 3); else the bytes read, from
  // byte `from` of the resource on (-1 when it holds fewer).
  int64_t read(uint8_t* buffer, uint32_t length, uint64_t from = 0);
  bool readAll(std::vector<uint8_t>& bytes);
  bool unsupported() { return false; }

 private:
  SpooledResource(ResourceSpool* spool, int32_t type, std::string name)
      : spool_(spool), type_(type), name_(std::move(name)) {}
  ResourceSpool* spool_;
  int32_t type_;
  std::string name_;
};
