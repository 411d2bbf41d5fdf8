// One input is a stored file of the driver's shared folder,
// "current_jobcode.dat" or "default_jobcode.dat" (bit 0 of the first byte):
// its bytes as they lie, or (bit 1) a settings stream that the job-code
// library encodes first. It is put in place as the system account writes
// it, read back through the file store, read as a settings stream, changed
// and written back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Encrypt.h"
#include "PondaEnvironment.h"
#include "PondaFileStorage.h"
#include "PondaStorageIF.h"
#include "SharedFile.h"
#include "StreamAccess.h"
#include "tesnav/Identity.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace {

const char16_t kDriver[] = u"Teska PCL6 Driver";

// The pop-up library of the driver folder: the job-code library is found
// through the configuration beside it.
PondaEnvironment environment() {
  PondaEnvironment e;
  const std::u16string path = tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavcp.dll");
  e.module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!e.module) std::abort();
  e.encrypt = Encrypt::create(e.module);
  if (!e.encrypt) std::abort();
  return e;
}

void readAndKeep(PondaStorageIF& storage, bool current) {
  std::vector<BYTE> bytes;
  if (!(current ? storage.readCurrentJobCode(bytes) : storage.readDefaultJobCode(bytes)) || bytes.empty()) return;
  std::unique_ptr<StreamAccess> stream = CreateStreamAccess(&bytes);
  if (!stream) return;
  std::vector<std::u16string> names;
  if (!stream->getNames(names)) return;
  for (const std::u16string& name : names) stream->getValue(name);
  stream->setValue(u"usercode", u"24680");
  stream->removeValue(u"password");
  stream->save();
  storage.writeCurrentJobCode(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const PondaEnvironment env = environment();
  static const std::unique_ptr<PondaStorageIF> storage =
      PondaStorageIF::create(env, ponda::kFileStorage, kDriver, u"printer1");
  if (!storage || size == 0) return 0;
  const bool current = data[0] % 2 == 0;
  auto* files = static_cast<PondaFileStorage*>(storage.get());
  const std::u16string path = files->filePath(current ? ponda::kCurrentJobCodeItem : ponda::kDefaultJobCodeItem);
  tesnav::Identity id = tesnav::currentIdentity();
  id.user = u"SYSTEM";
  id.domain.clear();
  tesnav::setIdentity(id);
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] & 2) bytes = env.encrypt->translateD(bytes);
  SharedFile::write(path, bytes);
  readAndKeep(*storage, current);
  return 0;
}
