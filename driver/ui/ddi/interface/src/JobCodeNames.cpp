/*
 * Lists the job codes that a print job carries, found through the stamp in its DEVMODE. The names
 * go into a JSON object under "given", along with the value of "jobtype" when there is one.
 */
#include "JobCodeNames.h"

#include <memory>
#include <string>
#include <vector>

#include "DocumentEvents.h"
#include "DrvDevmode.h"
#include "Ponda.h"
#include "PrinterHandle.h"
#include "StreamAccess.h"
#include "StringUtil.h"

bool ReadJobCodeNames(HMODULE module, CriticalSection* lock, HANDLE printer, const DEVMODEW* devmode, size_t size,
                      Json::Value& names) {
  // The driver's private part follows the public DEVMODE, so the size is checked before the cast
  // and the read of the stamp.
  if (!devmode || size < kDrvDevmodeSize) return false;
  const auto* dm = reinterpret_cast<const DrvDevmode_S*>(devmode);
  const std::unique_ptr<PrinterHandle> handle = CreatePrinterHandle(printer);
  if (!handle) return false;
  const std::unique_ptr<Ponda> ponda =
      CreatePonda(module, lock, handle.get(), handle->getDriverName(), handle->getPrinterName());
  if (!ponda) return false;
  // names is replaced only from here on; an earlier false leaves it untouched.
  names = Json::Value(Json::objectValue);
  names["given"] = Json::Value(Json::arrayValue);
  // The job's code data under its stamp, else the saved job codes, as the
  // job reads them (a settings stream); none is a job without job codes.
  std::vector<BYTE> data;
  std::vector<std::u16string> keys;
  if (!ponda->getCodeData(FormatDevmodeStamp(dm->stamp), data)) return true;
  const std::unique_ptr<StreamAccess> codes = CreateStreamAccess(&data);
  if (!codes || !codes->getNames(keys)) return true;
  for (const std::u16string& key : keys) {
    const std::u16string value = codes->getValue(key);
    // A code with an empty value counts as not given.
    if (value.empty()) continue;
    if (key == u"jobtype") names["jobtype"] = WideToUtf8(value);
    names["given"].append(WideToUtf8(key));
  }
  return true;
}
