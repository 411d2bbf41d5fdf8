/*
 * Describes C-style record layouts at run time and reads or writes the fields of such records in
 * raw memory. Declared fields wait in the layout's pending list until pack gives them offsets and
 * a total size; instance and assign then pair that layout with a memory block. Layouts are held by
 * shared pointer, so a Struct and its objects see the same one. The getters and setters find their
 * field through element and turn its null answer into a default value or a no-op.
 */
#include "NativeStruct.h"

#include <cstring>

namespace Native {
namespace {

uint16_t elementSizeOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::Byte:
      return 1;
    case FieldKind::Word:
      return 2;
    case FieldKind::Dword:
    case FieldKind::Int:
      return 4;
    case FieldKind::Ptr:
      return 8;
    default:
      return 0;
  }
}

// Shifting byte by byte fixes the stored order and needs no alignment of at: 0x1234 with width 2
// is stored as 34 12.
void writeLittle(uint8_t* at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t readLittle(const uint8_t* at, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<uint64_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace

uint32_t sizeOfKind(const std::string& name) {
  if (name == "byte") return 1;
  if (name == "word") return 2;
  if (name == "dword" || name == "int") return 4;
  if (name == "ptr") return 8;
  return 0;
}

Struct::Struct() : layout_(std::make_shared<StructLayout>()) {}

// Only queues the field: no getter can find it until pack has run. byteBoundary is raised to the
// element size where it was lower, so a dword makes it at least 4.
Struct& Struct::declare(const std::string& name, FieldKind kind, uint16_t count) {
  FieldDeclaration field;
  field.name = name;
  field.elementSize = elementSizeOf(kind);
  field.count = count;
  field.kind = kind;
  layout_->pending.push_back(field);
  if (layout_->byteBoundary < field.elementSize) layout_->byteBoundary = field.elementSize;
  return *this;
}

// The size of nested is copied now while its layout is shared, so nested has to be packed before
// this call; packing it later would not change the room reserved here.
Struct& Struct::declareStruct(const std::string& name, const Struct& nested, uint16_t count) {
  FieldDeclaration field;
  field.name = name;
  field.elementSize = nested.layout_->size;
  field.count = count;
  field.kind = FieldKind::Struct;
  field.nested = nested.layout_;
  layout_->pending.push_back(field);
  if (layout_->byteBoundary < nested.layout_->byteBoundary) layout_->byteBoundary = nested.layout_->byteBoundary;
  return *this;
}

Struct& Struct::pack(uint16_t boundary) {
  layout_->byteBoundary = boundary == 0 ? 1 : boundary;
  return pack();
}

// Works from pending alone and empties it, so a second call with no new declarations leaves no
// fields and size 0. Offsets are 16-bit, so the whole layout has to stay below 65536 bytes.
Struct& Struct::pack() {
  StructLayout& layout = *layout_;
  const uint16_t unit = layout.byteBoundary ? layout.byteBoundary : 1;
  layout.fields.clear();
  uint16_t offset = 0;
  for (const FieldDeclaration& field : layout.pending) {
    uint16_t rest = static_cast<uint16_t>(offset % unit);
    // A field moves to the next unit only when one element does not fit into the rest of the
    // current one. Take byte, dword, word with unit 4: the dword finds rest 1 and 4 > 3, so it
    // moves from 1 to 4, and the word then sits at 8.
    if (rest != 0 && field.elementSize > unit - rest) offset = static_cast<uint16_t>(offset + (unit - rest));
    // A repeated name keeps its first placement, yet the repeat still takes up its bytes.
    if (layout.fields.find(field.name) == layout.fields.end()) {
      FieldLayout placed;
      placed.offset = offset;
      placed.elementSize = field.elementSize;
      placed.count = field.count;
      placed.kind = field.kind;
      placed.nested = field.nested;
      layout.fields.emplace(field.name, placed);
    }
    offset = static_cast<uint16_t>(offset + field.count * field.elementSize);
  }
  // Pads the tail so that records can follow each other in an array: byte, dword, word with unit 4
  // end at 10, which becomes 12.
  if (offset % unit != 0) offset = static_cast<uint16_t>(offset + (unit - offset % unit));
  layout.size = offset;
  layout.pending.clear();
  return *this;
}

StructObject Struct::instance() const { return StructObject(layout_, Memory(layout_->size)); }

StructObject Struct::assign(const Memory& memory) const { return StructObject(layout_, memory); }

// index counts from 1 in an array of packed records: with size 12, index 3 starts at byte 24.
// Index 0 or a null address gives an object on an empty Memory.
StructObject Struct::assign(const Memory& memory, uint16_t index) const {
  if (index == 0 || !memory.address()) return StructObject(layout_, Memory());
  size_t offset = static_cast<size_t>(index - 1) * layout_->size;
  return StructObject(layout_, Memory::viewInto(memory, offset));
}

StructObject::StructObject() : layout_(std::make_shared<StructLayout>()) {}

StructObject::StructObject(std::shared_ptr<StructLayout> layout, Memory memory)
    : layout_(std::move(layout)), memory_(std::move(memory)) {}

// Sets field only on success, so callers test the returned pointer before they use it. index
// counts from 1: item 3 of a word field at offset 4 lies at 4 + 2 * 2 = 8.
uint8_t* StructObject::element(const std::string& name, uint16_t index, const FieldLayout** field) const {
  auto found = layout_->fields.find(name);
  if (found == layout_->fields.end()) return nullptr;
  const FieldLayout& layout = found->second;
  if (index < 1 || index > layout.count) return nullptr;
  uint8_t* base = memory_.address();
  if (!base) return nullptr;
  size_t offset = layout.offset + static_cast<size_t>(index - 1) * layout.elementSize;
  size_t room = memory_.room(base);
  if (room != SIZE_MAX && offset + layout.elementSize > room) return nullptr;
  *field = &layout;
  return base + offset;
}

// Byte and Word are zero-extended, so FF FF reads as 65535, while the four-byte kinds keep their
// bit pattern, so FF FF FF FF reads as -1.
int32_t StructObject::getNumber(const std::string& name, uint16_t index) const {
  const FieldLayout* field = nullptr;
  const uint8_t* at = element(name, index, &field);
  if (!at) return 0;
  switch (field->kind) {
    case FieldKind::Byte:
      return at[0];
    case FieldKind::Word:
      return static_cast<int32_t>(readLittle(at, 2));
    case FieldKind::Dword:
    case FieldKind::Int:
      return static_cast<int32_t>(static_cast<uint32_t>(readLittle(at, 4)));
    default:
      return 0;
  }
}

// Keeps the low bytes only: 300 written to a Byte field stores 44.
StructObject& StructObject::setNumber(const std::string& name, uint16_t index, int32_t value) {
  const FieldLayout* field = nullptr;
  uint8_t* at = element(name, index, &field);
  if (!at) return *this;
  switch (field->kind) {
    case FieldKind::Byte:
      writeLittle(at, static_cast<uint32_t>(value), 1);
      break;
    case FieldKind::Word:
      writeLittle(at, static_cast<uint32_t>(value), 2);
      break;
    case FieldKind::Dword:
    case FieldKind::Int:
      writeLittle(at, static_cast<uint32_t>(value), 4);
      break;
    default:
      break;
  }
  return *this;
}

std::string StructObject::getString(const std::string& name, uint16_t index) const {
  const FieldLayout* field = nullptr;
  const uint8_t* at = element(name, index, &field);
  if (!at) return std::string();
  if (field->kind == FieldKind::Byte) {
    // up to the first zero byte, at most to the field's last byte
    const uint8_t* end = memory_.address() + field->offset + static_cast<size_t>(field->count) * field->elementSize;
    size_t room = memory_.room(at);
    if (room != SIZE_MAX && at + room < end) end = at + room;
    size_t length = 0;
    while (at + length < end && at[length]) ++length;
    return std::string(reinterpret_cast<const char*>(at), length);
  }
  if (field->kind == FieldKind::Ptr) {
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(readLittle(at, 8)));
    return text ? std::string(text) : std::string();
  }
  return std::string();
}

StructObject& StructObject::setString(const std::string& name, uint16_t index, const std::string& text) {
  const FieldLayout* field = nullptr;
  uint8_t* at = element(name, index, &field);
  if (!at) return *this;
  size_t length = std::strlen(text.c_str());
  if (field->kind == FieldKind::Byte) {
    uint8_t* end = memory_.address() + field->offset + static_cast<size_t>(field->count) * field->elementSize;
    size_t room = memory_.room(at);
    if (room != SIZE_MAX && at + room < end) end = at + room;
    size_t space = static_cast<size_t>(end - at);
    size_t count = length < space ? length : space;
    std::memcpy(at, text.data(), count);
    // Text that fills the field gets no terminator: "abcdef" in a Byte field of count 4 leaves
    // "abcd", which getString ends at the field's last byte.
    if (count < space) at[count] = 0;
  } else if (field->kind == FieldKind::Ptr) {
    std::shared_ptr<uint8_t[]> block = Memory(static_cast<uint32_t>(length + 1)).keepAlive();
    std::memcpy(block.get(), text.data(), length);
    writeLittle(at, reinterpret_cast<uintptr_t>(block.get()), 8);
    // The record holds only an address, so this object keeps the block alive. Setting the field
    // again adds another block and keeps the former one.
    textBlocks_.push_back(block);
  }
  return *this;
}

Memory StructObject::getPtr(const std::string& name, uint16_t index) const {
  const FieldLayout* field = nullptr;
  const uint8_t* at = element(name, index, &field);
  if (!at || field->kind != FieldKind::Ptr) return Memory();
  return Memory::view(reinterpret_cast<void*>(static_cast<uintptr_t>(readLittle(at, 8))));
}

StructObject& StructObject::setPtr(const std::string& name, uint16_t index, const Memory& target) {
  const FieldLayout* field = nullptr;
  uint8_t* at = element(name, index, &field);
  if (!at || field->kind != FieldKind::Ptr) return *this;
  writeLittle(at, reinterpret_cast<uintptr_t>(target.address()), 8);
  // the block stays valid while this object points to it
  if (auto block = target.keepAlive()) textBlocks_.push_back(block);
  return *this;
}

StructObject StructObject::getStruct(const std::string& name, uint16_t index) const {
  const FieldLayout* field = nullptr;
  uint8_t* at = element(name, index, &field);
  if (!at || field->kind != FieldKind::Struct || !field->nested) return StructObject();
  return StructObject(field->nested, Memory::viewInto(memory_, static_cast<size_t>(at - memory_.address())));
}

StructObject& StructObject::setStruct(const std::string& name, uint16_t index, const StructObject& source) {
  const FieldLayout* field = nullptr;
  uint8_t* at = element(name, index, &field);
  if (!at || field->kind != FieldKind::Struct) return *this;
  const uint8_t* from = source.memory_.address();
  if (!from) return *this;
  size_t room = source.memory_.room(from);
  if (room != SIZE_MAX && room < field->elementSize) return *this;
  // source may be a view into this very record, so the two ranges can overlap, which memcpy would
  // not allow. Layouts are not compared; only a source shorter than the field is refused.
  std::memmove(at, from, field->elementSize);
  return *this;
}

}  // namespace Native
