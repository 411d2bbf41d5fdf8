// Byte blocks of the foreign-function module: an owned zero-filled block, or a
// view of memory someone else owns, with typed reads and text copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct ScriptDword;
struct ScriptText;

namespace Native {

class Memory {
 public:
  // An empty Memory (no block, null address).
  Memory() = default;
  // An owned block of `size` zero bytes (none for 0); throws std::bad_alloc.
  explicit Memory(uint32_t size);
  // The script constructor: the size as the binding converts it.
  explicit Memory(const ScriptDword& size);
  // A view of a foreign address: never owned, freed or bounded here.
  static Memory view(void* address);
  // A view `offset` bytes into what `base` looks at; a view into an owned
  // block keeps that block alive and is bounded by it.
  static Memory viewInto(const Memory& base, size_t offset);

  // Copies share the block and are always protected.
  Memory(const Memory& other);
  Memory& operator=(const Memory& other);
  virtual ~Memory() = default;

  // The owned block when there is one and size is not 0, else the external address.
  uint8_t* address() const;
  // Bytes that may be touched from `at` on: the rest of the owned block
  // (or of the block a view looks into); SIZE_MAX for foreign memory, whose
  // extent nobody knows; 0 when `at` lies outside the known block.
  size_t room(const uint8_t* at) const;
  // The block as shared ownership (the owned one or the one viewed into).
  std::shared_ptr<uint8_t[]> keepAlive() const { return block_ ? block_ : anchor_; }

  Memory& deepcopy(const Memory& other);
  Memory& copyString(const std::string& text);
  int32_t ptrValue() const;
  uint32_t asByte() const;
  uint32_t asWord() const;
  uint32_t asDword() const;
  int32_t asInt() const { return static_cast<int32_t>(asDword()); }
  std::string asString() const;
  void protect(bool on) { protected_ = on; }
  bool isProtected() const { return protected_; }

  uint8_t* externalAddress() const { return external_; }
  uint32_t size() const { return size_; }

 private:
  const uint8_t* typedSource(uint32_t width) const;
  void takeAnchor(const Memory& other);

  uint8_t* external_ = nullptr;
  uint32_t size_ = 0;
  std::shared_ptr<uint8_t[]> block_;
  bool protected_ = true;
  // The owned block a view looks into, with its extent.
  std::shared_ptr<uint8_t[]> anchor_;
  const uint8_t* anchorBase_ = nullptr;
  size_t anchorSize_ = 0;
};

}  // namespace Native
