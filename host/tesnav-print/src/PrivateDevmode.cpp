/*
 * Unpacks a devmode's settings stream into a JSON object and packs such an object back, turning
 * away any buffer shorter than the driver's devmode before viewing it as the driver's struct.
 */
#include "PrivateDevmode.h"

#include <cstring>
#include <memory>
#include <string>

#include "DrvDevmode.h"
#include "PackedBlob.h"

size_t PrivateDevmodeSize() { return kDrvDevmodeSize; }

bool ReadPrivateSettings(const std::vector<BYTE>& devmode, Json::Value& settings) {
  if (devmode.size() < kDrvDevmodeSize) return false;
  const auto* dm = reinterpret_cast<const DrvDevmode_S*>(devmode.data());
  std::vector<uint8_t> text;
  if (!DecompressWithLengthPrefix(dm->devmodeStream, kDevmodeStreamSize, &text)) return false;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const char* begin = reinterpret_cast<const char*>(text.data());
  // Well-formed JSON that is not an object, such as a list, is refused too.
  return reader->parse(begin, begin + text.size(), &settings, &errors) && settings.isObject();
}

bool WritePrivateSettings(std::vector<BYTE>& devmode, const Json::Value& settings, bool changed) {
  if (devmode.size() < kDrvDevmodeSize) return false;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  const std::string text = Json::writeString(builder, settings);
  std::vector<uint8_t> packed;
  // The packed text must be smaller than the stream, so at least one zero of the cleared stream
  // follows it. A failure up to here leaves the devmode as it was.
  if (!CompressWithLengthPrefix(text.data(), text.size(), &packed) || packed.size() >= kDevmodeStreamSize) return false;
  auto* dm = reinterpret_cast<DrvDevmode_S*>(devmode.data());
  dm->dmPublic.dmSize = kPublicDevmodeSize;
  dm->dmPublic.dmDriverExtra = kDriverExtraSize;
  std::memset(dm->devmodeStream, 0, kDevmodeStreamSize);
  std::memcpy(dm->devmodeStream, packed.data(), packed.size());
  // Computed after the sizes and stream are written, so that it matches the new contents.
  dm->privateChecksum = ComputePrivateDevmodeChecksum(&dm->dmPublic);
  if (changed) dm->publicChecksum = 0;
  return true;
}
