#include "TrackIDWrapper.h"

#include <cstring>
#include <new>

#include "ModuleConfig.h"

TrackIDWrapper::~TrackIDWrapper() {
  makeTrackID_ = nullptr;
  dll_.reset();
}

bool TrackIDWrapper::ensureLoaded() {
  if (dll_) return true;
  std::u16string path = GetModuleConfigPath(module_, u"TrackID_DllName", u"gr_scope");
  if (path.empty()) return false;
  std::unique_ptr<DllFile> dll = DllFile::create(path);
  if (!dll) return false;
  TIMakeTrackIDFn make = dll->function<TIMakeTrackIDFn>("TIMakeTrackID");
  if (!make) return false;  // the library goes again with `dll`
  dll_ = std::move(dll);
  makeTrackID_ = make;
  return true;
}

bool TrackIDWrapper::makeTrackID() {
  uint8_t buffer[kTrackIdLength] = {};
  uint32_t length = kTrackIdLength;
  if (makeTrackID_(0, buffer, &length) != 0) return false;
  // The length written back is not used: the id is the 21 bytes up to their
  // first zero, always terminated here.
  std::unique_ptr<char[]> data(new (std::nothrow) char[kTrackIdLength + 1]);
  if (!data) return false;  // "Bad Allocation : trackIDData."
  std::memcpy(data.get(), buffer, kTrackIdLength);
  data[kTrackIdLength] = 0;
  trackIDData_ = std::move(data);
  return true;
}

const char* TrackIDWrapper::getTrackID() {
  try {
    if (trackIDData_) return trackIDData_.get();
    if (!ensureLoaded() || !makeTrackID()) return nullptr;
    return trackIDData_.get();
  } catch (...) {
    return nullptr;
  }
}
