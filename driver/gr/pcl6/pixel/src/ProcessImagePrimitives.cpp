/*
 * Holds the process's one image-primitives library behind a mutex. Callers share ownership, so a
 * replaced library lives until its last user lets go.
 */
#include "ProcessImagePrimitives.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::shared_ptr<IPP_Interface> g_ipp;
}  // namespace

std::shared_ptr<IPP_Interface> processImagePrimitives() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_ipp;
}

void setProcessImagePrimitives(std::shared_ptr<IPP_Interface> ipp) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_ipp = std::move(ipp);
}

std::shared_ptr<IPP_Interface> bindProcessImagePrimitives(const std::function<std::shared_ptr<IPP_Interface>()>& make) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // make runs under the lock and must not call back into these functions.
  if (!g_ipp && make) g_ipp = make();
  return g_ipp;
}
