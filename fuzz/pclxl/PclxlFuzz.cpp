// One input is a PCL XL job or fragment: the reader splits it into job
// commands, header and operators and checks its structure, then every
// operator is described as the inspection tool prints it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "PclxlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so a read past it is caught.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(copy.get(), data, size);
  const pclxl::Stream whole = pclxl::read(copy.get(), size);
  for (const pclxl::Operator& op : whole.operators) {
    pclxl::describe(op);
    for (const pclxl::Attribute& a : op.attributes) a.value.text();
  }
  whole.names();
  whole.count("BeginPage");
  const pclxl::Stream fragment = pclxl::readFragment(std::vector<uint8_t>(copy.get(), copy.get() + size));
  for (const pclxl::Operator& op : fragment.operators) pclxl::describe(op);
  return 0;
}
