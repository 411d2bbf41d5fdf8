// The driver's private devmode: the 220-byte public devmode followed by the
// driver part (checksums, stamp and the two packed settings streams), 4840
// bytes in all, little-endian. The spooler stores it and both modules read it,
// so every offset is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

// The public devmode as the print system lays it out (Unicode form).
struct PublicDevmode_S {
  char16_t dmDeviceName[32];
  uint16_t dmSpecVersion;
  uint16_t dmDriverVersion;
  uint16_t dmSize;
  uint16_t dmDriverExtra;
  uint32_t dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;
  int16_t dmPaperWidth;
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
  int16_t dmCollate;
  char16_t dmFormName[32];
  uint16_t dmLogPixels;
  uint32_t dmBitsPerPel;
  uint32_t dmPelsWidth;
  uint32_t dmPelsHeight;
  uint32_t dmNup;  // dmDisplayFlags of a display devmode
  uint32_t dmDisplayFrequency;
  uint32_t dmICMMethod;
  uint32_t dmICMIntent;
  uint32_t dmMediaType;
  uint32_t dmDitherType;
  uint32_t dmReserved1;
  uint32_t dmReserved2;
  uint32_t dmPanningWidth;
  uint32_t dmPanningHeight;
};

constexpr uint16_t kDevmodeSpecVersion = 0x0401;
constexpr uint16_t kPublicDevmodeSize = 220;
constexpr uint16_t kDriverExtraSize = 4620;
constexpr uint32_t kDrvDevmodeSize = 4840;
constexpr uint32_t kDevmodeStreamSize = 3000;
constexpr uint32_t kPluginStreamSize = 1600;

// Checked ranges.
constexpr uint32_t kPublicChecksumStart = 64;
constexpr uint32_t kPublicChecksumLength = 156;  // bytes 64..219
constexpr uint32_t kPrivateChecksumStart = 236;
constexpr uint32_t kPrivateChecksumLength = 4604;  // bytes 236..4839

struct DrvDevmode_S {
  PublicDevmode_S dmPublic;
  uint32_t reserved;                          // never read; copied unchanged
  uint32_t publicChecksum;                    // of bytes 64..219, 0 = none stored
  uint32_t privateChecksum;                   // of bytes 236..4839, 0 = none stored
  uint32_t stamp;                             // tick count set when an application makes a DC
  uint8_t devmodeStream[kDevmodeStreamSize];  // packed "devmode" stream, zero fill behind
  uint32_t pluginStreamFlag;                  // 1 once the "plugin" stream was written
  uint8_t pluginStream[kPluginStreamSize];    // packed "plugin" stream, zero fill behind
};

static_assert(sizeof(PublicDevmode_S) == 220, "public devmode size");
static_assert(offsetof(PublicDevmode_S, dmSpecVersion) == 64, "dmSpecVersion");
static_assert(offsetof(PublicDevmode_S, dmDriverVersion) == 66, "dmDriverVersion");
static_assert(offsetof(PublicDevmode_S, dmSize) == 68, "dmSize");
static_assert(offsetof(PublicDevmode_S, dmDriverExtra) == 70, "dmDriverExtra");
static_assert(offsetof(PublicDevmode_S, dmFields) == 72, "dmFields");
static_assert(offsetof(PublicDevmode_S, dmOrientation) == 76, "dmOrientation");
static_assert(offsetof(PublicDevmode_S, dmCopies) == 86, "dmCopies");
static_assert(offsetof(PublicDevmode_S, dmColor) == 92, "dmColor");
static_assert(offsetof(PublicDevmode_S, dmCollate) == 100, "dmCollate");
static_assert(offsetof(PublicDevmode_S, dmFormName) == 102, "dmFormName");
static_assert(offsetof(PublicDevmode_S, dmLogPixels) == 166, "dmLogPixels");
static_assert(offsetof(PublicDevmode_S, dmBitsPerPel) == 168, "dmBitsPerPel");
static_assert(offsetof(PublicDevmode_S, dmNup) == 180, "dmNup");
static_assert(offsetof(PublicDevmode_S, dmMediaType) == 196, "dmMediaType");
static_assert(offsetof(PublicDevmode_S, dmDitherType) == 200, "dmDitherType");
static_assert(offsetof(PublicDevmode_S, dmPanningHeight) == 216, "dmPanningHeight");
static_assert(sizeof(DrvDevmode_S) == kDrvDevmodeSize, "private devmode size");
static_assert(offsetof(DrvDevmode_S, reserved) == 220, "reserved");
static_assert(offsetof(DrvDevmode_S, publicChecksum) == 224, "public checksum");
static_assert(offsetof(DrvDevmode_S, privateChecksum) == 228, "private checksum");
static_assert(offsetof(DrvDevmode_S, stamp) == 232, "stamp");
static_assert(offsetof(DrvDevmode_S, devmodeStream) == 236, "devmode stream");
static_assert(offsetof(DrvDevmode_S, pluginStreamFlag) == 3236, "plug-in stream flag");
static_assert(offsetof(DrvDevmode_S, pluginStream) == 3240, "plug-in stream");
static_assert(kPublicChecksumStart + kPublicChecksumLength == 220, "public range");
static_assert(kPrivateChecksumStart + kPrivateChecksumLength == kDrvDevmodeSize, "private range");

// The checksum of length bytes; 0 if anything fails.
uint32_t DevmodeChecksum(const void* data, uint32_t length);
// False for null data or a stored 0; otherwise whether the range's checksum is expected.
bool DevmodeChecksumMatches(const void* data, uint32_t length, uint32_t expected);

// dmSize 220 and dmSize + dmDriverExtra 4840.
bool IsDriverDevmode(const PublicDevmode_S* dm);
// Checksum of bytes 64..219 when dmSize is 220; 0 otherwise.
uint32_t ComputePublicDevmodeChecksum(const PublicDevmode_S* dm);
// Checksum of bytes 236..4839 when the devmode is the driver's; 0 otherwise.
uint32_t ComputePrivateDevmodeChecksum(const PublicDevmode_S* dm);
// Against the stored checksum; no size test (callers test the sizes first).
bool IsPublicDevmodeChecksumValid(const PublicDevmode_S* dm);
bool IsPrivateDevmodeChecksumValid(const PublicDevmode_S* dm);

// The total size is 4840 and both stored checksums hold.
bool IsTrustedDriverDevmode(const PublicDevmode_S* dm);
// Recomputes both checksums, public first (after any change to the checked bytes).
void UpdateDevmodeChecksums(DrvDevmode_S* dm);

inline const PublicDevmode_S* PublicPart(const DrvDevmode_S* dm) { return dm ? &dm->dmPublic : nullptr; }
