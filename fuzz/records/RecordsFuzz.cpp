// One input is the byte stream the DDI side of the graphics module hands its
// job core: outer blocks, and inside drawing-record blocks the inner drawing
// records, each read field by field and described as the logs do.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "DrawingRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so a read past it is caught.
  std::unique_ptr<BYTE[]> copy(new BYTE[size ? size : 1]);
  if (size) std::memcpy(copy.get(), data, size);
  std::vector<records::OuterRecord> outer;
  records::readOuter(copy.get(), size, outer);
  for (const records::OuterRecord& block : outer) {
    records::describe(block);
    if (block.code != records::DrawingRecords) continue;
    std::vector<records::InnerRecord> inner;
    records::readInner(block.payload.data(), block.payload.size(), inner);
    for (const records::InnerRecord& record : inner) {
      records::describe(record);
      records::FieldReader fields(record.fields);
      fields.u16();
      fields.u32();
      fields.f32();
      fields.wide();
      fields.narrow();
      fields.raw(fields.left());
      fields.u8();
    }
  }
  // The inner reader on its own, as a page body is read.
  std::vector<records::InnerRecord> bare;
  records::readInner(copy.get(), size, bare);
  for (const records::InnerRecord& record : bare) records::describe(record);
  return 0;
}
