/*
 * Stores named resources as blocks of bytes, sorted by kind into hashed lists with an index by
 * name. A resource moves from state 1 (begun) through 2 (set up) and 3 (given data) to 4 (closed),
 * and a closed one can be opened for reading. Opening makes a separate copy in state 5 that shares
 * the store and marks it as being read, so each successful RS_OpenResource needs its closeReader.
 * SpooledResource wraps these sequences into single calls for types 2 and 3. Erasing or purging
 * drops the spool's share of a store, while an open copy keeps the store alive.
 */
#include "ResourceSpool.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// buckets must be a power of two, because hashName masks with buckets - 1. lookup tells whether
// flag 2 may hand back an existing resource.
struct KindRow {
  int32_t id;
  uint32_t buckets;
  bool lookup;
};
// The table ends with the identifier 99.
const KindRow kKinds[] = {{0, 32, false}, {1, 1024, true}, {2, 8, true}, {99, 0, false}};

// Adds up the bytes, so the order of letters does not matter: "AB" and "BA" both give 131, which
// is bucket 3 of 8.
uint32_t hashName(const std::string& name, uint32_t buckets) {
  uint32_t sum = 0;
  for (unsigned char c : name) {
    sum += c;
  }
  return sum & (buckets - 1);
}

// The user's temporary folder; empty when it has none or it is too long.
std::string temporaryFolder() {
  const char* names[] = {"TMP", "TEMP", "TMPDIR"};
  std::string folder;
  for (const char* n : names) {
    const char* v = std::getenv(n);
    if (v && *v) {
      folder = v;
      break;
    }
  }
  if (folder.empty()) {
    folder = "/tmp";
  }
  if (folder.back() != '/' && folder.back() != '\\') {
    folder.push_back('\\');
  }
  // An empty result makes ResourceSpool::create fail.
  return folder.size() > 200 ? std::string() : folder;
}

// The resource of a name in its kind, or null.
SpoolResource* found(ResourceSpool::Kind& k, const std::string& name) {
  auto it = k.byName.find(name);
  return it == k.byName.end() ? nullptr : it->second.at->get();
}

// Deletes the resource of a name (its store and blocks with it).
bool erase(ResourceSpool::Kind& k, const std::string& name) {
  auto it = k.byName.find(name);
  if (it == k.byName.end()) {
    return false;
  }
  // The place is copied because erasing the index entry ends the life of what it refers to.
  const ResourceSpool::Place place = it->second;
  k.byName.erase(it);
  // The short-lived index is keyed by the resource's address, so it is cleared while the list
  // still owns the resource.
  k.shortLived.erase(place.at->get());
  k.table[place.bucket].erase(place.at);
  return true;
}

// A block of a store: a large one waits in the spool's file, a small one
// (or one the file cannot take) on the heap.
SpoolBlock& keepBlock(SpoolStore& store, const uint8_t* bytes, uint32_t length) {
  SpoolBlock block;
  uint64_t offset = 0;
  const std::shared_ptr<SpoolFile>& file = store.file;
  // When the file refuses the block, the bytes go to the heap instead and the caller notices
  // nothing.
  if (length >= SpoolFile::kBlockBytes && file && file->put(bytes, length, offset)) {
    block.inFile = std::make_shared<SpoolFileExtent>(file, offset, length);
  } else {
    block.bytes.assign(bytes, bytes + length);
  }
  store.blocks.push_back(std::move(block));
  // Use the reference before another block is added to the store, as adding may move the blocks.
  return store.blocks.back();
}

}  // namespace

// Type and kind numbers differ: type 2 lives in kind 1 and type 3 in kind 2. Type 1 has no kind.
int32_t ResourceSpool::kindOfType(int32_t type) {
  switch (type) {
    case 0:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      return -1;
  }
}

ResourceSpool::Kind* ResourceSpool::kind(int32_t id) {
  for (Kind& k : kinds_) {
    if (k.id == id) {
      return &k;
    }
  }
  return nullptr;
}

int ResourceSpool::create(ResourceSpool** out) {
  if (!out) {
    return 0;
  }
  try {
    // The unique_ptr frees a half-built spool on an early return or a failed allocation; release
    // hands it to the caller at the end.
    auto spool = std::make_unique<ResourceSpool>();
    spool->tempFolder_ = temporaryFolder();
    if (spool->tempFolder_.empty()) {
      return 0;
    }
    spool->file_ = std::make_shared<SpoolFile>();
    for (const KindRow& row : kKinds) {
      if (row.id == 99) {
        break;
      }
      spool->kinds_.push_back(Kind{row.id, row.buckets, row.lookup, {}, {}, {}});
      spool->kinds_.back().table.resize(row.buckets);
    }
    *out = spool.release();
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void ResourceSpool::destroy(ResourceSpool* spool) {
  if (spool) {
    purge(spool, 2);
    delete spool;
  }
}

// With flag 2 an existing resource is returned as it stands; without it the old one is erased and
// replaced. The spool owns the result, so the pointer is good until the name is replaced, removed
// or purged.
SpoolResource* RS_BeginResource(ResourceSpool* spool, const std::string& name, int32_t type, int32_t lifetime,
                                int32_t flags) {
  int32_t kindId = ResourceSpool::kindOfType(type);
  if (!spool || name.empty() || kindId < 0) {
    return nullptr;
  }
  ResourceSpool::Kind* kind = spool->kind(kindId);
  if (!kind) {
    return nullptr;
  }
  const uint32_t index = hashName(name, kind->buckets);
  auto& bucket = kind->table[index];
  if (SpoolResource* existing = found(*kind, name)) {
    if (flags & 2) {
      return kind->lookup ? existing : nullptr;
    }
    erase(*kind, name);
  }
  // A kind without lookup refuses flag 2 whether or not the name exists.
  if ((flags & 2) && !kind->lookup) {
    return nullptr;
  }
  try {
    auto resource = std::make_unique<SpoolResource>();
    resource->name = name;
    resource->type = type;
    resource->lifetime = lifetime;
    resource->state = 1;
    resource->store = std::make_shared<SpoolStore>();
    resource->store->type = type;
    resource->store->file = spool->file();
    const bool shortLived = lifetime < 2;
    bucket.push_front(std::move(resource));
    // The new resource was pushed to the front, so begin() is its own position. erase and purge
    // later use it to remove the resource without a search.
    const ResourceSpool::Place place{index, bucket.begin()};
    kind->byName.emplace(name, place);
    if (shortLived) {
      kind->shortLived.emplace(bucket.front().get(), place);
    }
    return bucket.front().get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Works once per resource: it needs state 1 and leaves state 2, which addPatternData requires.
int ResourceSpool::beginPattern(SpoolResource* r, uint32_t width, uint32_t height, int32_t mapping, int32_t depthCode,
                                int32_t colourSpace, int32_t pad) {
  if (!r || r->type != 0 || r->state != 1 || !r->store) {
    return 0;
  }
  SpoolStore& s = *r->store;
  s.width = width;
  s.height = height;
  s.colourMapping = mapping;
  s.depthCode = depthCode;
  s.colourSpace = colourSpace;
  s.pad = pad;
  r->state = 2;
  return 1;
}

int ResourceSpool::addPatternData(SpoolResource* r, int32_t startLine, int32_t blockHeight, uint32_t length,
                                  const uint8_t* bytes) {
  if (!r || (r->state != 2 && r->state != 3) || !r->store) {
    return 0;
  }
  // The state advances before the arguments are checked, so a refused block still leaves the
  // resource in state 3.
  r->state = 3;
  if (blockHeight == 0 || length == 0 || !bytes) {
    return 0;
  }
  SpoolBlock& block = keepBlock(*r->store, bytes, length);
  block.startLine = startLine;
  block.blockHeight = blockHeight;
  return 1;
}

int RS_RegistFontData(SpoolResource* r, const uint8_t* bytes, uint32_t length) {
  if (!r || (r->state != 2 && r->state != 3) || !r->store || (r->type != 2 && r->type != 3)) {
    return 0;
  }
  r->state = 3;
  if (length > 0 && !bytes) {
    return 0;
  }
  // A length of 0 still adds an empty block. RS_OpenResource refuses a font resource without
  // blocks, so this keeps an empty piece readable.
  keepBlock(*r->store, bytes, length);
  return 1;
}

int ResourceSpool::closeResource(ResourceSpool* spool, SpoolResource* r, int32_t) {
  if (!spool || !r || r->state == 0 || r->state == 4 || r->state == 5) {
    return 0;
  }
  // States 1 to 3 all end here, even when no data arrived.
  r->state = 4;
  return r->store ? 1 : 0;
}

SpoolResource* RS_OpenResource(ResourceSpool* spool, int32_t kindId, const std::string& name) {
  if (!spool || name.empty()) {
    return nullptr;
  }
  ResourceSpool::Kind* kind = spool->kind(kindId);
  if (!kind) {
    return nullptr;
  }
  if (SpoolResource* r = found(*kind, name)) {
    // One reader at a time: a second copy would share and then free it.
    if (r->state != 4 || !r->store || r->store->readerAttached || (r->type != 0 && r->store->blocks.empty())) {
      return nullptr;
    }
    // The caller owns this copy and must give it to closeReader; until then the store cannot be
    // opened again.
    auto copy = new (std::nothrow) SpoolResource;
    if (!copy) {
      return nullptr;
    }
    copy->type = r->type;
    copy->lifetime = r->lifetime;
    // Sharing the store lets the reader finish even if the name is replaced or purged meanwhile.
    copy->store = r->store;
    copy->state = 5;
    r->store->readerAttached = true;
    return copy;
  }
  return nullptr;
}

int32_t ResourceSpool::patternRowBytes(const SpoolResource* copy) {
  if (!copy || !copy->store) {
    return 0;
  }
  const SpoolStore& s = *copy->store;
  // A nonzero colourMapping or colour space 0 means one value per pixel; otherwise space 3 has
  // four and the rest have three.
  int32_t components = (s.colourMapping != 0 || s.colourSpace == 0) ? 1 : s.colourSpace == 3 ? 4 : 3;
  int64_t w = s.width;
  int64_t row;
  // Codes 1 to 4 pack eight, four, two and one values into a byte, rounded up to whole bytes.
  switch (s.depthCode) {
    case 1:
      row = (w + 7) / 8;
      break;
    case 2:
      row = (w + 3) / 4;
      break;
    case 3:
      row = (w + 1) / 2;
      break;
    case 4:
      row = w;
      break;
    default:
      return 0;
  }
  row *= components;
  if (s.pad >= 2) {
    // Rounds up to a multiple of pad: width 10 with depth code 4 and three components is 30 bytes,
    // and pad 4 makes it 32.
    row = (row + s.pad - 1) / s.pad * s.pad;
  }
  return int32_t(row);
}

namespace {
// Gives count or -1, no partial count, though the buffer may be partly filled on failure. The
// position stays in the copy, so the next call goes on from there. With blocks of 5 and 10 bytes,
// reading 8 takes 5 and then 3.
int64_t readAcross(SpoolResource* copy, uint32_t count, uint8_t* buffer) {
  SpoolStore& s = *copy->store;
  uint32_t done = 0;
  while (done < count) {
    if (copy->block >= s.blocks.size()) {
      return -1;
    }
    const SpoolBlock& block = s.blocks[copy->block];
    size_t left = block.length() - copy->position;
    // A used-up or empty block is passed over here, so take below is at least 1.
    if (left == 0) {
      ++copy->block;
      copy->position = 0;
      continue;
    }
    size_t take = std::min<size_t>(left, count - done);
    if (!block.inFile) {
      std::memcpy(buffer + done, block.bytes.data() + copy->position, take);
    } else if (!block.inFile->file->get(block.inFile->offset + copy->position, buffer + done, uint32_t(take))) {
      return -1;
    }
    copy->position += take;
    done += uint32_t(take);
  }
  return count;
}

// Moves the reader of a read copy `offset` bytes on; false past the end.
bool skipAcross(SpoolResource* copy, uint64_t offset) {
  const SpoolStore& s = *copy->store;
  while (offset > 0) {
    if (copy->block >= s.blocks.size()) {
      return false;
    }
    const size_t left = s.blocks[copy->block].length() - copy->position;
    // An offset equal to what is left moves on to the next block. With blocks of 5 and 10 bytes,
    // skipping 7 stops at byte 2 of the second; skipping 15 reaches the end and still succeeds.
    if (offset < left) {
      copy->position += size_t(offset);
      return true;
    }
    offset -= left;
    ++copy->block;
    copy->position = 0;
  }
  return true;
}
}  // namespace

int64_t ResourceSpool::readPatternBytes(SpoolResource* copy, uint32_t count, uint8_t* buffer) {
  if (!copy || copy->state != 5 || copy->type != 0 || !copy->store || (count && !buffer)) {
    return -1;
  }
  return readAcross(copy, count, buffer);
}

int64_t ResourceSpool::readBytes(SpoolResource* copy, uint32_t count, uint8_t* buffer) {
  if (!copy || copy->state != 5 || copy->type != 2 || !copy->store || (count && !buffer)) {
    return -1;
  }
  return readAcross(copy, count, buffer);
}

int ResourceSpool::closeReader(SpoolResource* copy) {
  if (!copy || copy->state != 5) {
    return 0;
  }
  if (copy->store) {
    // The flag belongs to the shared store, so it must be cleared before the copy lets go of it.
    copy->store->readerAttached = false;
  }
  delete copy;
  return 1;
}

int ResourceSpool::purge(ResourceSpool* spool, int32_t scope) {
  if (!spool) {
    return 1;
  }
  for (Kind& k : spool->kinds_) {
    if (scope >= 2) {
      // Both indexes refer into the lists, so they are emptied before the resources go.
      k.shortLived.clear();
      k.byName.clear();
      for (auto& bucket : k.table) {
        bucket.clear();
      }
      continue;
    }
    // For scopes 0 and 1 a look at the short-lived index is enough, because lifetimes of 2 and
    // more are not in it.
    for (auto it = k.shortLived.begin(); it != k.shortLived.end();) {
      if (it->first->lifetime <= scope) {
        // The name is read from the resource itself, so this has to happen before the next line
        // frees it.
        k.byName.erase(it->first->name);
        k.table[it->second.bucket].erase(it->second.at);
        it = k.shortLived.erase(it);
      } else {
        ++it;
      }
    }
  }
  return 1;
}

bool ResourceSpool::removeResource(ResourceSpool* spool, int32_t kindId, const std::string& name) {
  Kind* k = spool ? spool->kind(kindId) : nullptr;
  return k && !name.empty() && erase(*k, name);
}

// ---------------------------------------------------------------------------

std::unique_ptr<SpooledResource> SpooledResource::create(ResourceSpool* spool, int32_t type, const std::string& name) {
  if (!spool || (type != 2 && type != 3)) {
    return nullptr;
  }
  return std::unique_ptr<SpooledResource>(new (std::nothrow) SpooledResource(spool, type, name));
}

// Runs the whole sequence from begin to close. When replacing, the earlier piece is already gone
// if the data is then refused, and the new one is closed without blocks, so it cannot be opened.
bool SpooledResource::write(const uint8_t* bytes, uint32_t length, int32_t flags, int32_t lifetime) {
  SpoolResource* r = nullptr;
  try {
    r = RS_BeginResource(spool_, name_, type_, lifetime, flags);
    if (!r) {
      throw std::runtime_error("Error in RS_BeginResource");
    }
    // With flag 2 an existing resource may come back in a later state; it is not written to again.
    if (r->state != 1) {
      throw std::runtime_error("Error in RS_RegistFontInfo");
    }
    r->state = 2;
    if (!RS_RegistFontData(r, bytes, length)) {
      throw std::runtime_error("Error in RS_RegistFontData");
    }
    ResourceSpool::closeResource(spool_, r, type_);
    return true;
  } catch (const std::exception&) {
    if (r) {
      ResourceSpool::closeResource(spool_, r, type_);
    }
    return false;
  }
}

// A resource that cannot be opened gives 0, the same as an empty one. A null buffer gives the
// total size and ignores from. With a buffer, asking for more than is left gives -1.
int64_t SpooledResource::read(uint8_t* buffer, uint32_t length, uint64_t from) {
  SpoolResource* copy = RS_OpenResource(spool_, ResourceSpool::kindOfType(type_), name_);
  if (!copy) {
    return 0;  // "Error in RS_OpenResource"
  }
  int64_t result;
  if (!buffer) {
    if (copy->type == 3 || !copy->store) {
      result = -1;
    } else {
      result = 0;
      for (const SpoolBlock& b : copy->store->blocks) {
        result += int64_t(b.length());
      }
    }
  } else if (!copy->store || !skipAcross(copy, from)) {
    result = -1;
  } else {
    result = ResourceSpool::readBytes(copy, length, buffer);
  }
  ResourceSpool::closeReader(copy);
  return result;
}

bool SpooledResource::readAll(std::vector<uint8_t>& bytes) {
  SpoolResource* copy = RS_OpenResource(spool_, ResourceSpool::kindOfType(type_), name_);
  if (!copy) {
    return false;
  }
  bool ok = false;
  if (copy->type == 2 && copy->store) {
    size_t total = 0;
    for (const SpoolBlock& b : copy->store->blocks) {
      total += b.length();
    }
    std::vector<uint8_t> all(total);
    ok = ResourceSpool::readBytes(copy, uint32_t(total), all.data()) >= 0;
    if (ok) {
      // The caller's vector changes only after the whole resource has been read.
      bytes.swap(all);
    }
  }
  ResourceSpool::closeReader(copy);
  return ok;
}
