/*
 * Holds memory for scripts, either as a zero-filled block shared between copies or as a plain
 * address owned by someone else. A view into a block also carries an anchor, which keeps the block
 * alive and records its bounds. Reads and writes ask room how many bytes are left and stop there.
 * For a foreign address without an anchor the size is unknown and no limit applies.
 */
#include "NativeMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Native {
namespace {

// A zero-filled block; large ones come from fresh pages that nobody touches
// before the script does.
std::shared_ptr<uint8_t[]> zeroBlock(uint32_t size) {
  // At least one byte is requested, since calloc may return null for zero bytes and that would
  // look like a lack of memory.
  void* bytes = std::calloc(size ? size : 1, 1);
  if (!bytes) throw std::bad_alloc();
  return std::shared_ptr<uint8_t[]>(static_cast<uint8_t*>(bytes), [](uint8_t* p) { std::free(p); });
}

}  // namespace

Memory::Memory(uint32_t size) : size_(size) {
  if (size != 0) block_ = zeroBlock(size);
}

Memory Memory::view(void* address) {
  Memory memory;
  memory.external_ = static_cast<uint8_t*>(address);
  return memory;
}

Memory Memory::viewInto(const Memory& base, size_t offset) {
  Memory memory;
  uint8_t* start = base.address();
  if (!start) return memory;
  memory.external_ = start + offset;
  // In a 16-byte block, offset 12 leaves room for a dword, while offset 14 leaves 2 bytes and
  // asDword gives 0. The offset is not checked here; room does that on access.
  if (base.block_ && base.size_ != 0) {
    memory.anchor_ = base.block_;
    memory.anchorBase_ = base.block_.get();
    memory.anchorSize_ = base.size_;
  } else {
    memory.takeAnchor(base);
  }
  return memory;
}

Memory::Memory(const Memory& other)
    : external_(other.external_),
      size_(other.size_),
      block_(other.block_),
      protected_(true),
      anchor_(other.anchor_),
      anchorBase_(other.anchorBase_),
      anchorSize_(other.anchorSize_) {}

Memory& Memory::operator=(const Memory& other) {
  if (this != &other) {
    external_ = other.external_;
    size_ = other.size_;
    block_ = other.block_;
    protected_ = true;
    takeAnchor(other);
  }
  return *this;
}

void Memory::takeAnchor(const Memory& other) {
  anchor_ = other.anchor_;
  anchorBase_ = other.anchorBase_;
  anchorSize_ = other.anchorSize_;
}

uint8_t* Memory::address() const {
  if (block_ && size_ != 0) return block_.get();
  return external_;
}

size_t Memory::room(const uint8_t* at) const {
  if (!at) return 0;
  const uint8_t* begin = nullptr;
  size_t extent = 0;
  if (block_ && size_ != 0) {
    begin = block_.get();
    extent = size_;
  } else if (anchor_) {
    begin = anchorBase_;
    extent = anchorSize_;
  } else {
    // Stands for an unknown size, not for a real count.
    return SIZE_MAX;
  }
  if (at < begin || at >= begin + extent) return 0;
  return static_cast<size_t>(begin + extent - at);
}

const uint8_t* Memory::typedSource(uint32_t width) const {
  // The block counts only if its size is exactly the width: asDword on an 8-byte block falls back
  // to the external address, and gives 0 if there is none.
  const uint8_t* source = (block_ && size_ == width) ? block_.get() : external_;
  if (!source || room(source) < width) return nullptr;
  return source;
}

uint32_t Memory::asByte() const {
  const uint8_t* source = typedSource(1);
  return source ? source[0] : 0;
}

uint32_t Memory::asWord() const {
  const uint8_t* source = typedSource(2);
  // Low byte first: the bytes 34 12 (hex) give 0x1234.
  return source ? static_cast<uint32_t>(source[0] | (source[1] << 8)) : 0;
}

uint32_t Memory::asDword() const {
  const uint8_t* source = typedSource(4);
  if (!source) return 0;
  return static_cast<uint32_t>(source[0]) | (static_cast<uint32_t>(source[1]) << 8) |
         (static_cast<uint32_t>(source[2]) << 16) | (static_cast<uint32_t>(source[3]) << 24);
}

int32_t Memory::ptrValue() const {
  // Takes the external address only, cut to its low 32 bits; a Memory with just its own block
  // gives 0.
  return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(external_)));
}

std::string Memory::asString() const {
  const uint8_t* source = address();
  if (!source) return std::string();
  size_t limit = room(source);
  if (limit == SIZE_MAX) return std::string(reinterpret_cast<const char*>(source));
  size_t length = 0;
  while (length < limit && source[length]) ++length;
  return std::string(reinterpret_cast<const char*>(source), length);
}

Memory& Memory::copyString(const std::string& text) {
  size_t length = std::strlen(text.c_str());  // the text up to its first zero byte
  if (block_ && size_ != 0) {
    // The closing zero is copied only if it fits: "abcdef" in a 4-byte block leaves "abcd" without
    // one.
    size_t count = length + 1 < size_ ? length + 1 : size_;
    std::memcpy(block_.get(), text.c_str(), count);
    return *this;
  }
  if (protected_ || !external_) return *this;
  size_t limit = room(external_);
  if (limit == 0) return *this;
  // With an unknown size nothing is cut, so the target must be large enough for the text and its
  // zero byte.
  size_t count = length + 1 < limit ? length + 1 : limit;
  std::memcpy(external_, text.c_str(), count);
  return *this;
}

Memory& Memory::deepcopy(const Memory& other) {
  // The new block is filled before any member changes, so copying an object onto itself works and
  // a failed allocation leaves it as it was.
  std::shared_ptr<uint8_t[]> fresh = zeroBlock(other.size_);
  if (other.size_ && other.block_) std::memcpy(fresh.get(), other.block_.get(), other.size_);
  external_ = other.external_;
  size_ = other.size_;
  // For a source without a block this is a one-byte block with size 0, which address ignores in
  // favour of the external address.
  block_ = fresh;
  takeAnchor(other);
  return *this;
}

}  // namespace Native
