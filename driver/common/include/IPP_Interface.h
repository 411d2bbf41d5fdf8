// The image-primitives library, loaded by the file name the configuration
// gives (IPP_DllName, common_scope) and bound by function name.
#pragma once

#include <memory>

#include "DllFile.h"
#include "IppApi.h"
#include "windows.h"

class IPP_Interface {
 public:
  // Loads and binds the library named by the configuration of `module`; an
  // empty pointer on any failure (no key, no library, a function missing).
  static std::shared_ptr<IPP_Interface> create(HMODULE module);

  explicit IPP_Interface(std::shared_ptr<DllFile> library);
  virtual ~IPP_Interface();

  // Looks up every entry point; true only when all were found.
  bool resolveFunctions();

  ipp::Free ippFree = nullptr;
  ipp::Malloc ippMalloc = nullptr;
  ipp::BGRToYCbCr411LS_MCU_8u16s_C3P3R ippiBGRToYCbCr411LS_MCU_8u16s_C3P3R = nullptr;
  ipp::ColorToGray_8u_C3C1R ippiColorToGray_8u_C3C1R = nullptr;
  ipp::CopyReplicateBorder_8u_C1R ippiCopyReplicateBorder_8u_C1R = nullptr;
  ipp::CopyReplicateBorder_8u_C3R ippiCopyReplicateBorder_8u_C3R = nullptr;
  ipp::QuantFwdTableInit_JPEG_8u16u ippiQuantFwdTableInit_JPEG_8u16u = nullptr;
  ipp::DCTQuantFwd8x8_JPEG_16s_C1I ippiDCTQuantFwd8x8_JPEG_16s_C1I = nullptr;
  ipp::EncodeHuffman8x8_Direct_JPEG_16s1u_C1 ippiEncodeHuffman8x8_Direct_JPEG_16s1u_C1 = nullptr;
  ipp::EncodeHuffmanSpecGetBufSize_JPEG_8u ippiEncodeHuffmanSpecGetBufSize_JPEG_8u = nullptr;
  ipp::EncodeHuffmanSpecInit_JPEG_8u ippiEncodeHuffmanSpecInit_JPEG_8u = nullptr;
  ipp::Mirror_8u_C1IR ippiMirror_8u_C1IR = nullptr;
  ipp::Mirror_8u_C3IR ippiMirror_8u_C3IR = nullptr;
  ipp::Resize_8u_C1R ippiResize_8u_C1R = nullptr;
  ipp::Resize_8u_C3R ippiResize_8u_C3R = nullptr;
  ipp::SwapChannels_8u_C3IR ippiSwapChannels_8u_C3IR = nullptr;
  ipp::SwapChannels_8u_C3R ippiSwapChannels_8u_C3R = nullptr;
  ipp::Zero_16s ippsZero_16s = nullptr;
  ipp::Zero_8u ippsZero_8u = nullptr;

 private:
  std::shared_ptr<DllFile> m_library;
};
