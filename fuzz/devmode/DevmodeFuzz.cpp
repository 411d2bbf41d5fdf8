// Devmodes as applications and the spooler hand them over. The first byte
// picks what the rest is:
//   0: a devmode (cut or zero-filled to the driver's size, its size fields
//      kept as the input has them): size and checksum checks, then both
//      settings streams opened as the modules open them;
//   1: the JSON text of a settings stream, packed into a devmode whose
//      checksums are then made good, so the mutations reach the text;
//   2: a packed settings stream area, opened and read, changed and saved.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DevmodeAccess.h"
#include "DrvDevmode.h"
#include "PackedBlob.h"
#include "StreamAccess.h"
#include "tesnav/MessageBoxLog.h"

namespace {

const char16_t* const kKeys[] = {u"documentsize", u"printsize", u"copies", u"duplex", u"mediatype", u"a"};

void readStreams(const DrvDevmode_S& dm) {
  std::unique_ptr<DevmodeAccess> access = CreateDevmodeAccess(&dm);
  if (!access) return;
  for (const char16_t* key : kKeys) access->getValue(key);
  access->getValue(u"");
}

void checkDevmode(DrvDevmode_S& dm) {
  const PublicDevmode_S* pub = PublicPart(&dm);
  if (IsDriverDevmode(pub)) {
    IsPublicDevmodeChecksumValid(pub);
    IsPrivateDevmodeChecksumValid(pub);
  }
  ComputePublicDevmodeChecksum(pub);
  ComputePrivateDevmodeChecksum(pub);
  if (IsTrustedDriverDevmode(pub)) readStreams(dm);
  readStreams(dm);  // the streams of an untrusted devmode must not crash either
}

void changeStream(std::vector<uint8_t>& area) {
  std::unique_ptr<StreamAccess> stream = CreateStreamAccess(&area);
  if (!stream) return;
  std::vector<std::u16string> names;
  stream->getNames(names);
  for (const std::u16string& name : names) stream->setValue(name, stream->getValue(name) + u"x");
  stream->setValue(u"fuzz", u"1");
  stream->save();
  CreateStreamAccess(&area);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* rest = data + 1;
  const size_t length = size - 1;
  DrvDevmode_S dm;
  std::memset(&dm, 0, sizeof dm);
  switch (data[0]) {
    case 0:
      std::memcpy(&dm, rest, length < sizeof dm ? length : sizeof dm);
      checkDevmode(dm);
      break;
    case 1: {
      std::vector<uint8_t> packed;
      if (!CompressWithLengthPrefix(rest, length, &packed) || packed.size() > sizeof dm.devmodeStream) break;
      dm.dmPublic.dmSpecVersion = kDevmodeSpecVersion;
      dm.dmPublic.dmSize = kPublicDevmodeSize;
      dm.dmPublic.dmDriverExtra = kDriverExtraSize;
      std::memcpy(dm.devmodeStream, packed.data(), packed.size());
      if (packed.size() <= sizeof dm.pluginStream) {
        dm.pluginStreamFlag = 1;
        std::memcpy(dm.pluginStream, packed.data(), packed.size());
      }
      UpdateDevmodeChecksums(&dm);
      checkDevmode(dm);
      std::vector<uint8_t> area(dm.devmodeStream, dm.devmodeStream + sizeof dm.devmodeStream);
      changeStream(area);
      break;
    }
    default: {
      std::vector<uint8_t> area(rest, rest + length);
      changeStream(area);
    }
  }
  tesnav::msgbox::clearRecords();
  return 0;
}
