#include "JobCodeNames.h"

#include <memory>
#include <vector>

#include "DocumentEvents.h"
#include "DrvDevmode.h"
#include "PackedBlob.h"
#include "Ponda.h"
#include "PrinterHandle.h"

bool ReadJobCodeNames(HMODULE module, CriticalSection* lock, HANDLE printer, const DEVMODEW* devmode, size_t size,
                      Json::Value& names) {
  if (!devmode || size < kDrvDevmodeSize) return false;
  const auto* dm = reinterpret_cast<const DrvDevmode_S*>(devmode);
  const std::unique_ptr<PrinterHandle> handle = CreatePrinterHandle(printer);
  if (!handle) return false;
  const std::unique_ptr<Ponda> ponda =
      CreatePonda(module, lock, handle.get(), handle->getDriverName(), handle->getPrinterName());
  if (!ponda) return false;
  names = Json::Value(Json::objectValue);
  names["given"] = Json::Value(Json::arrayValue);
  // The job's code data under its stamp, else the saved job codes, as the
  // job reads them; none is a job without job codes.
  std::vector<BYTE> data;
  std::vector<uint8_t> text;
  if (!ponda->getCodeData(FormatDevmodeStamp(dm->stamp), data) || data.size() <= 4 ||
      !DecompressVectorWithLengthPrefix(data, &text))
    return true;
  Json::Value codes;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const char* begin = reinterpret_cast<const char*>(text.data());
  std::string errors;
  if (!reader->parse(begin, begin + text.size(), &codes, &errors) || !codes.isObject()) return true;
  for (const std::string& name : codes.getMemberNames()) {
    if (!codes[name].isString() || codes[name].asString().empty()) continue;
    if (name == "jobtype") names["jobtype"] = codes[name];
    names["given"].append(name);
  }
  return true;
}
