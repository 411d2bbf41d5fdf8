// Native structures for foreign calls: a Struct declares fields and lays them
// out; a StructObject lays a packed Struct over a Memory and reads and writes
// its fields by name. Failures give neutral values; nothing raises.
//
// Layouts, the nested Structs they name and the blocks that objects look into
// are held by shared ownership, and every access is bounded by the owned block
// it falls into, so a script that drops or outgrows any of them cannot reach
// freed or foreign memory through them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NativeMemory.h"

namespace Native {

enum class FieldKind : int32_t { Byte = 0, Word = 1, Dword = 2, Int = 3, Ptr = 4, Struct = 5 };

struct StructLayout;

struct FieldDeclaration {
  std::string name;
  uint16_t elementSize = 0;
  uint16_t count = 0;
  FieldKind kind = FieldKind::Byte;
  std::shared_ptr<StructLayout> nested;
};

struct FieldLayout {
  uint16_t offset = 0;
  uint16_t elementSize = 0;
  uint16_t count = 0;
  FieldKind kind = FieldKind::Byte;
  std::shared_ptr<StructLayout> nested;
};

// What a Struct describes; shared by the Struct, the objects made from it and
// the layouts that nest it.
struct StructLayout {
  uint16_t byteBoundary = 1;
  uint16_t size = 0;
  std::vector<FieldDeclaration> pending;
  std::map<std::string, FieldLayout> fields;
};

class StructObject;

class Struct {
 public:
  Struct();
  explicit Struct(std::shared_ptr<StructLayout> layout) : layout_(std::move(layout)) {}
  virtual ~Struct() = default;

  Struct& declare(const std::string& name, FieldKind kind, uint16_t count);
  Struct& declareStruct(const std::string& name, const Struct& nested, uint16_t count);
  Struct& pack();
  Struct& pack(uint16_t boundary);
  uint16_t size() const { return layout_->size; }
  uint16_t byteBoundary() const { return layout_->byteBoundary; }
  StructObject instance() const;
  StructObject assign(const Memory& memory) const;
  StructObject assign(const Memory& memory, uint16_t index) const;

  const std::shared_ptr<StructLayout>& layout() const { return layout_; }

 private:
  std::shared_ptr<StructLayout> layout_;
};

class StructObject {
 public:
  // An empty object: no fields, size 0, no memory.
  StructObject();
  StructObject(std::shared_ptr<StructLayout> layout, Memory memory);
  virtual ~StructObject() = default;

  Memory memory() const { return memory_; }
  int32_t getNumber(const std::string& name, uint16_t index) const;
  std::string getString(const std::string& name, uint16_t index) const;
  Memory getPtr(const std::string& name, uint16_t index) const;
  StructObject getStruct(const std::string& name, uint16_t index) const;
  StructObject& setNumber(const std::string& name, uint16_t index, int32_t value);
  StructObject& setString(const std::string& name, uint16_t index, const std::string& text);
  StructObject& setPtr(const std::string& name, uint16_t index, const Memory& target);
  StructObject& setStruct(const std::string& name, uint16_t index, const StructObject& source);

  const std::shared_ptr<StructLayout>& layout() const { return layout_; }

 private:
  // The element's address and its field, or null when the name is unknown,
  // the index outside 1..count, there is no memory or the element would
  // reach past the block it lies in.
  uint8_t* element(const std::string& name, uint16_t index, const FieldLayout** field) const;

  std::shared_ptr<StructLayout> layout_;
  Memory memory_;
  // Blocks this object's pointer fields point to: texts made by setString
  // and blocks stored by setPtr.
  std::vector<std::shared_ptr<uint8_t[]>> textBlocks_;
};

// Element size of a kind by name ("byte" 1 ... "ptr" 8), 0 for any other text.
uint32_t sizeOfKind(const std::string& name);

}  // namespace Native
