// Devmodes as the fuzz targets hand them to the driver's modules: the bytes a
// caller claims to own, and the driver's own default devmode carrying a
// fuzzed settings stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DrvDevmode.h"
#include "PackedBlob.h"

namespace fuzz_devmode {

// The devmode as a caller hands it over: a buffer of exactly the size it
// claims (its dmSize and dmDriverExtra), or of the input's length when that
// is larger, so a read past what the caller owns is caught.
inline std::vector<uint8_t> callerBuffer(const uint8_t* data, size_t size) {
  constexpr size_t kSizeFields = offsetof(PublicDevmode_S, dmFields);
  std::vector<uint8_t> buffer(data, data + size);
  if (buffer.size() < kSizeFields) buffer.resize(kSizeFields, 0);
  const auto* dm = reinterpret_cast<const PublicDevmode_S*>(buffer.data());
  const size_t claimed = size_t(dm->dmSize) + dm->dmDriverExtra;
  if (buffer.size() < claimed) buffer.resize(claimed, 0);
  buffer.shrink_to_fit();
  return buffer;
}

// The defaults with the text packed into their "devmode" or "plugin" stream
// and the public checksum made good (the private one still the defaults', so
// the driver validates the devmode); false when the packed text does not fit.
inline bool withStreamText(const DrvDevmode_S& defaults, const uint8_t* data, size_t size, bool pluginStream,
                           DrvDevmode_S& out) {
  std::vector<uint8_t> packed;
  out = defaults;
  uint8_t* area = pluginStream ? out.pluginStream : out.devmodeStream;
  const size_t room = pluginStream ? sizeof out.pluginStream : sizeof out.devmodeStream;
  if (!CompressWithLengthPrefix(data, size, &packed) || packed.size() > room) return false;
  std::memset(area, 0, room);
  std::memcpy(area, packed.data(), packed.size());
  if (pluginStream) out.pluginStreamFlag = 1;
  out.publicChecksum = ComputePublicDevmodeChecksum(&out.dmPublic);
  return true;
}

inline std::vector<uint8_t> bytesOf(const DrvDevmode_S& dm) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&dm);
  return std::vector<uint8_t>(bytes, bytes + sizeof dm);
}

}  // namespace fuzz_devmode
