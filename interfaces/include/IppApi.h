// Types and entry-point signatures of the image-primitives library, as that
// library publishes them. The driver binds the functions by name at run time.
#pragma once

#include <cstdint>

typedef uint8_t Ipp8u;
typedef int16_t Ipp16s;
typedef uint16_t Ipp16u;
typedef int32_t Ipp32s;
typedef float Ipp32f;
typedef double Ipp64f;
typedef int IppStatus;

// The fixed underlying type makes these the same width as the status the functions return. Success
// is 0 and the errors listed are negative.
enum : IppStatus {
  ippStsNoErr = 0,
  ippStsErr = -2,
  ippStsNoMemErr = -4,
  ippStsSizeErr = -6,
  ippStsNullPtrErr = -8,
  ippStsStepErr = -14,
  ippStsInterpolationErr = -22,
  ippStsResizeFactorErr = -23,
  ippStsResizeNoOperationErr = -24,
  ippStsBadArgErr = -5,
  ippStsJPEGHuffTableErr = -64,
};

struct IppiSize {
  int width;
  int height;
};

struct IppiRect {
  int x;
  int y;
  int width;
  int height;
};

// Names the axis to mirror about, not the direction of movement: the horizontal axis swaps top and
// bottom rows.
enum IppiAxis { ippAxsHorizontal = 0, ippAxsVertical = 1, ippAxsBoth = 2 };

// Unnamed because the resize functions take the mode as a plain int.
enum { IPPI_INTER_NN = 1, IPPI_INTER_LINEAR = 2, IPPI_INTER_CUBIC = 4, IPPI_INTER_SUPER = 8 };

// Opaque coder table; its size comes from ippiEncodeHuffmanSpecGetBufSize_JPEG_8u.
struct IppiEncodeHuffmanSpec;

namespace ipp {
// Memory from this library's Malloc must be returned here and not to the C runtime, as the library
// aligns its blocks itself.
typedef void (*Free)(void* ptr);
typedef void* (*Malloc)(int length);
// One call converts a 16 x 16 pixel unit into four 8 x 8 luma blocks and one block for each chroma
// component, so the three targets need 256, 64 and 64 values.
typedef IppStatus (*BGRToYCbCr411LS_MCU_8u16s_C3P3R)(const Ipp8u* pSrcBGR, int srcStep, Ipp16s* pDstMCU[3]);
// Steps are in bytes, not pixels, here and in the other image calls.
typedef IppStatus (*ColorToGray_8u_C3C1R)(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                          const Ipp32f coeffs[3]);
// Only the top and left borders are given; the right and bottom ones are what remains. A 13-pixel
// row in a 16-pixel target with left border 0 gets its last pixel repeated 3 times.
typedef IppStatus (*CopyReplicateBorder_8u_C1R)(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                                int dstStep, IppiSize dstRoiSize, int topBorderHeight,
                                                int leftBorderWidth);
typedef CopyReplicateBorder_8u_C1R CopyReplicateBorder_8u_C3R;
// Prepares the table that the DCT call below takes, so it must run first.
typedef IppStatus (*QuantFwdTableInit_JPEG_8u16u)(const Ipp8u* pQuantRawTable, Ipp16u* pQuantFwdTable);
typedef IppStatus (*DCTQuantFwd8x8_JPEG_16s_C1I)(Ipp16s* pSrcDst, const Ipp16u* pQuantFwdTable);
// The output position counts bits, not bytes, and carries on from block to block. pLastDC holds
// the previous DC value, so each colour component needs its own.
typedef IppStatus (*EncodeHuffman8x8_Direct_JPEG_16s1u_C1)(const Ipp16s* pSrc, Ipp8u* pDst, int* pDstBitsLen,
                                                           Ipp16s* pLastDC, const IppiEncodeHuffmanSpec* pDcTable,
                                                           const IppiEncodeHuffmanSpec* pAcTable);
// Ask for the size, allocate that many bytes, then initialise the table; its structure is opaque,
// so sizeof cannot be used.
typedef IppStatus (*EncodeHuffmanSpecGetBufSize_JPEG_8u)(int* pSize);
typedef IppStatus (*EncodeHuffmanSpecInit_JPEG_8u)(const Ipp8u* pListBits, const Ipp8u* pListVals,
                                                   IppiEncodeHuffmanSpec* pEncHuffSpec);
typedef IppStatus (*Mirror_8u_C1IR)(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, IppiAxis flip);
typedef Mirror_8u_C1IR Mirror_8u_C3IR;
typedef IppStatus (*Resize_8u_C1R)(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                   int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation);
typedef Resize_8u_C1R Resize_8u_C3R;
// Entry n names the source channel that goes to channel n: {2, 1, 0} turns BGR into RGB.
typedef IppStatus (*SwapChannels_8u_C3IR)(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, const int dstOrder[3]);
typedef IppStatus (*SwapChannels_8u_C3R)(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                         const int dstOrder[3]);
// The length counts elements, so a 64-value block takes 64, not 128.
typedef IppStatus (*Zero_16s)(Ipp16s* pDst, int len);
typedef IppStatus (*Zero_8u)(Ipp8u* pDst, int len);
}  // namespace ipp
