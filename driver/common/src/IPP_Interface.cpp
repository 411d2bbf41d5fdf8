/*
 * Loads the IPP library named in the module configuration and binds the image functions that the
 * driver calls through pointers. create hands out an object only when every pointer was found, so
 * its users need no null checks of their own. The object shares ownership of the library, which
 * keeps the pointers valid for as long as it lives.
 */
#include "IPP_Interface.h"

#include <new>
#include <stdexcept>

#include "ModuleConfig.h"

std::shared_ptr<IPP_Interface> IPP_Interface::create(HMODULE module) {
  try {
    if (!module) throw std::invalid_argument("dllHandle is NULL.");
    std::u16string path = GetModuleConfigPath(module, u"IPP_DllName", u"common_scope");
    // An empty path gives a null library here, so a missing configuration entry ends the same way
    // as a file that cannot be loaded.
    std::shared_ptr<DllFile> library(DllFile::create(path));
    if (!library) throw std::runtime_error("IPP library not loaded.");
    std::shared_ptr<IPP_Interface> ipp;
    try {
      ipp = std::make_shared<IPP_Interface>(library);
    } catch (const std::bad_alloc&) {
      throw std::runtime_error("Bad Allocation : IPP_Interface.");
    }
    // One missing function is enough to give up the whole object.
    if (!ipp->resolveFunctions()) return nullptr;
    return ipp;
  } catch (...) {
    return nullptr;
  }
}

IPP_Interface::IPP_Interface(std::shared_ptr<DllFile> library) : m_library(std::move(library)) {}

IPP_Interface::~IPP_Interface() = default;

bool IPP_Interface::resolveFunctions() {
  bool all = true;
  // Takes the function type from the slot itself, so the member's declaration decides the cast and
  // the string decides which export is used; the two must match.
  auto bind = [&](auto& slot, const char* name) {
    using Function = std::remove_reference_t<decltype(slot)>;
    slot = m_library ? m_library->function<Function>(name) : nullptr;
    // A missing name does not stop the binding; the later slots are still filled and the result
    // stays false.
    all = all && slot != nullptr;
  };
  bind(ippFree, "ippFree");
  bind(ippMalloc, "ippMalloc");
  bind(ippiBGRToYCbCr411LS_MCU_8u16s_C3P3R, "ippiBGRToYCbCr411LS_MCU_8u16s_C3P3R");
  bind(ippiColorToGray_8u_C3C1R, "ippiColorToGray_8u_C3C1R");
  bind(ippiCopyReplicateBorder_8u_C1R, "ippiCopyReplicateBorder_8u_C1R");
  bind(ippiCopyReplicateBorder_8u_C3R, "ippiCopyReplicateBorder_8u_C3R");
  bind(ippiQuantFwdTableInit_JPEG_8u16u, "ippiQuantFwdTableInit_JPEG_8u16u");
  bind(ippiDCTQuantFwd8x8_JPEG_16s_C1I, "ippiDCTQuantFwd8x8_JPEG_16s_C1I");
  bind(ippiEncodeHuffman8x8_Direct_JPEG_16s1u_C1, "ippiEncodeHuffman8x8_Direct_JPEG_16s1u_C1");
  bind(ippiEncodeHuffmanSpecGetBufSize_JPEG_8u, "ippiEncodeHuffmanSpecGetBufSize_JPEG_8u");
  bind(ippiEncodeHuffmanSpecInit_JPEG_8u, "ippiEncodeHuffmanSpecInit_JPEG_8u");
  bind(ippiMirror_8u_C1IR, "ippiMirror_8u_C1IR");
  bind(ippiMirror_8u_C3IR, "ippiMirror_8u_C3IR");
  bind(ippiResize_8u_C1R, "ippiResize_8u_C1R");
  bind(ippiResize_8u_C3R, "ippiResize_8u_C3R");
  bind(ippiSwapChannels_8u_C3IR, "ippiSwapChannels_8u_C3IR");
  bind(ippiSwapChannels_8u_C3R, "ippiSwapChannels_8u_C3R");
  bind(ippsZero_16s, "ippsZero_16s");
  bind(ippsZero_8u, "ippsZero_8u");
  return all;
}
