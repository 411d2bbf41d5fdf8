// Device settings a print server answers, as the printer interface takes
// them at a printer's initialisation or a new connection: the assist
// libraries of the system folder (our fakes, copied there as the driver's
// installation puts them) hand over the input's bytes, which are checked and
// stored as Device_Settings and mirrored into PrinterData. The first byte
// gives the exchange:
//   bit 0: a new connection (else the initialisation);
//   bit 1: the server answers a size of its own, the next two bytes;
//   bit 2: the bidirectional exchange fails, so the IO-assist library
//          answers with the bytes;
//   bit 3: the rest is the settings text, which is packed and translated
//          into the stored form first (else the rest is the stored form).
// Every input starts from a printer without driver data.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CriticalSection.h"
#include "DeviceSettingsAssist.h"
#include "Encrypt.h"
#include "PackedBlob.h"
#include "SamplePrinter.h"
#include "UserIdentity.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Root.h"

namespace {

struct Host {
  HMODULE module = nullptr;
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
  std::unique_ptr<Encrypt> encrypt;
  std::string data;  // the server's bytes, read by both fakes
};

Host& host() {
  static Host* const h = [] {
    fuzz_sample::addSamplePrinter();
    const std::string system = tesnav::nativePath(GetSystemFolder());
    std::filesystem::create_directories(system);
    for (const char* name : {"tbidiast64.dll", "tioassist64.dll"})
      std::filesystem::copy_file(std::string(TESNAV_DRIVER_DIR) + "/" + name, system + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    fuzz_sample::keepLoaded(system, {"tbidiast64.dll", "tioassist64.dll"});
    auto* out = new Host;
    out->module = fuzz_sample::driverModule("tesnavui.dll");
    out->lock.attach();
    out->printer = PrinterHandle::create(fuzz_sample::kPrinter, 1);
    out->encrypt = Encrypt::create(out->module);
    if (!out->printer || !out->encrypt) std::abort();
    out->data = tesnav::rootFolder() + "/fuzz-server.bin";
    setenv("TESNAV_FAKE_BIDI_DATA", out->data.c_str(), 1);
    setenv("TESNAV_FAKE_IOASSIST_DATA", out->data.c_str(), 1);
    unsetenv("TESNAV_FAKE_LOG");
    return out;
  }();
  return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool small = (tesnav::msgbox::setBoxSize(8, 8), true);
  (void)small;
  Host& h = host();
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const uint8_t* rest = data + 1;
  size_t length = size - 1;
  std::string script;
  if ((mode & 2) && length >= 2) {
    script = "datasize=" + std::to_string(rest[0] | rest[1] << 8);
    rest += 2;
    length -= 2;
  }
  if (mode & 4) script += script.empty() ? "data" : ",data";
  setenv("TESNAV_FAKE_BIDI", script.c_str(), 1);

  std::vector<uint8_t> bytes(rest, rest + length);
  if (mode & 8) {
    std::vector<uint8_t> packed;
    if (!CompressWithLengthPrefix(rest, length, &packed)) return 0;
    bytes = h.encrypt->translateD(packed);
  }
  {
    std::ofstream out(h.data, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  if (mode & 1)
    ApplyDeviceSettingsAtConnection(&h.lock, h.printer.get(), h.module, h.encrypt.get());
  else
    ApplyDeviceSettingsAtInitialize(&h.lock, h.printer.get(), h.module, h.encrypt.get());
  DeletePrinterKeyW(h.printer->get(), u"PrinterDriverData");
  tesnav::msgbox::clearRecords();
  return 0;
}
