// One input is a PCL XL job or fragment: the reader splits it into job
// commands, header and operators and checks its structure, then every
// operator is described as the inspection tool prints it. The same bytes
// fed in pieces, as a job is read while it is written, must read alike.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PclxlReader.h"

namespace {

std::string everything(const pclxl::Stream& s) {
  std::string all = s.jobCommands + "|" + s.header + "|" + s.trailer + "|" + std::to_string(s.protocolClass);
  for (const std::string& e : s.errors) all += "|" + e;
  for (const pclxl::Operator& op : s.operators) all += "|" + std::to_string(op.offset) + pclxl::describe(op);
  return all;
}

// The input in pieces whose sizes its own bytes give, each in a room of
// exactly its size.
pclxl::Stream inPieces(const uint8_t* data, size_t size) {
  pclxl::Reader reader;
  size_t from = 0;
  while (from < size) {
    const size_t length = std::min(size - from, size_t(1) + data[from] % 64);
    std::unique_ptr<uint8_t[]> piece(new uint8_t[length]);
    std::memcpy(piece.get(), data + from, length);
    reader.feed(piece.get(), length);
    from += length;
  }
  return reader.finish();
}

}  // namespace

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
  if (everything(inPieces(copy.get(), size)) != everything(whole)) std::abort();
  whole.count("BeginPage");
  const pclxl::Stream fragment = pclxl::readFragment(std::vector<uint8_t>(copy.get(), copy.get() + size));
  for (const pclxl::Operator& op : fragment.operators) pclxl::describe(op);
  return 0;
}
