// The image-primitives library of the build's driver folder bound for the
// process, as the graphics module binds it when it loads: the writer's pixel
// conversions and the JPEG coder go through it.
#pragma once

#include <memory>
#include <string>

#include "ProcessImagePrimitives.h"
#include "tesnav/Paths.h"

inline bool bindImagePrimitives() {
  if (processImagePrimitives()) return true;
  std::shared_ptr<DllFile> library(
      DllFile::create(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tippcore64.dll")));
  auto ipp = std::make_shared<IPP_Interface>(library);
  if (!library || !ipp->resolveFunctions()) return false;
  setProcessImagePrimitives(ipp);
  return true;
}
