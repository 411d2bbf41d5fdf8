/*
 * Turns the bytes of a BMP file into a picture that can be measured and drawn, optionally turned
 * or with a transparent background. prepare has to succeed first: it checks the headers against
 * the byte count, then stores the offsets and an aligned copy of the info header and colour table.
 * Until then getSize gives 0 by 0 and draw returns false. Drawing makes a GDI bitmap from the
 * stored bytes, turns it in a second memory DC and copies the result to the target.
 */
#include "MachineImageElement.h"

#include <algorithm>
#include <cstring>

#include "MachineImageGdi.h"

using machineimage::ScopedMemoryDc;
using machineimage::ScopedObject;
using machineimage::ScopedSelection;

namespace {

constexpr size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr size_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);

template <class T>
T readAt(const PictureBytes& bytes, size_t offset) {
  // Copying avoids a misaligned read, as the info header starts at byte 14 of the file. There is
  // no bounds check here, so the caller must have made sure that the bytes are there.
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Colour-table entries that follow the info header.
size_t colourCount(const BITMAPINFOHEADER& header) {
  if (header.biBitCount > 8) return 0;
  size_t full = size_t(1) << header.biBitCount;
  // A count of zero or one too large means the full table: at 8 bits, biClrUsed 16 gives 16
  // entries, while 0 or 300 gives 256.
  return header.biClrUsed && header.biClrUsed < full ? header.biClrUsed : full;
}

// The headers, the colour table and every row of pixels lie within the bytes.
bool fitsInBytes(const PictureBytes& bytes, uint32_t pixelOffset, const BITMAPINFOHEADER& header) {
  const uint64_t size = bytes.size();
  if (header.biSize < kInfoHeaderSize || kFileHeaderSize + uint64_t(header.biSize) > size) return false;
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biBitCount == 0) return false;
  if (kFileHeaderSize + uint64_t(header.biSize) + colourCount(header) * sizeof(RGBQUAD) > size) return false;
  // The height is widened before its sign is changed, because the lowest 32-bit value has no
  // positive 32-bit counterpart.
  uint64_t rows = header.biHeight < 0 ? -int64_t(header.biHeight) : header.biHeight;
  // Rows are padded to four bytes: a row of 5 pixels at 24 bits has 120 bits, or 15 bytes, and
  // takes up 16.
  uint64_t stride = ((uint64_t(header.biWidth) * header.biBitCount + 31) / 32) * 4;
  uint64_t pixelBytes = header.biCompression == BI_RGB ? stride * rows : header.biSizeImage;
  // The offset is tested first so that the unsigned subtraction cannot wrap round.
  return pixelOffset <= size && pixelBytes <= size - pixelOffset;
}

}  // namespace

MachineImageElement::MachineImageElement(PictureBytes picture) : picture_(std::move(picture)) {}

MachineImageElement::~MachineImageElement() = default;

bool MachineImageElement::prepare() {
  // A BMP file starts with the letters "BM".
  if (picture_.size() < 2 || picture_[0] != 0x42 || picture_[1] != 0x4D) return false;
  ParsedBitmap parsed;
  if (!parseBitmap(parsed, picture_)) return false;
  const BITMAPINFOHEADER header = readAt<BITMAPINFOHEADER>(picture_, parsed.infoHeader);
  size_t infoBytes = kInfoHeaderSize + colourCount(header) * sizeof(RGBQUAD);
  // Rounded up to whole four-byte units and never smaller than a BITMAPINFO: a 24-bit picture
  // needs 40 bytes but gets 44, which is 11 units, and a full 8-bit table takes 1064 bytes, or 266
  // units.
  bitmapInfo_.assign((std::max(infoBytes, sizeof(BITMAPINFO)) + 3) / 4, 0);
  std::memcpy(bitmapInfo_.data(), &header, kInfoHeaderSize);
  std::memcpy(reinterpret_cast<uint8_t*>(bitmapInfo_.data()) + kInfoHeaderSize,
              picture_.data() + parsed.bitmapInfo + header.biSize, infoBytes - kInfoHeaderSize);
  // Stored last, so a failed call does not mark the picture as usable.
  parsed_ = parsed;
  return true;
}

bool MachineImageElement::parseBitmap(ParsedBitmap& out, const PictureBytes& bytes) const {
  if (bytes.empty()) return false;
  // Every header is checked against the bytes before it is used.
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return false;
  // Byte 10 of the file header holds the distance from the start of the file to the pixels.
  uint32_t pixelOffset = readAt<uint32_t>(bytes, 10);
  if (!fitsInBytes(bytes, pixelOffset, readAt<BITMAPINFOHEADER>(bytes, kFileHeaderSize))) return false;
  out.fileHeader = 0;
  out.infoHeader = kFileHeaderSize;
  out.bitmapInfo = kFileHeaderSize;
  out.pixels = pixelOffset;
  out.parsed = true;
  return true;
}

SIZE MachineImageElement::getSize() const {
  if (!parsed_.parsed) return SIZE{0, 0};
  const BITMAPINFOHEADER header = readAt<BITMAPINFOHEADER>(picture_, parsed_.infoHeader);
  // A top-down picture stores its height negative; it is as tall all the same.
  return SIZE{header.biWidth, header.biHeight < 0 ? -header.biHeight : header.biHeight};
}

bool MachineImageElement::getSelectedBitmapSize(HDC dc, SIZE& out) const {
  if (!dc) return false;
  BITMAP bitmap{};
  HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
  if (!selected || !GetObjectW(selected, sizeof bitmap, &bitmap)) return false;
  out = SIZE{bitmap.bmWidth, bitmap.bmHeight};
  return true;
}

// Gives PlgBlt the places where the picture's upper-left, upper-right and lower-left corners go.
// For 30 by 20 and rotation 1 these are (30,0), (30,20) and (0,0), a quarter turn clockwise. The
// result is fitted into the same 30 by 20 box, so width and height do not change places.
std::vector<POINT> MachineImageElement::rotationPoints(int32_t w, int32_t h, int32_t rotation) const {
  switch (rotation) {
    case 1:
      return {{w, 0}, {w, h}, {0, 0}};
    case 2:
      return {{w, h}, {0, h}, {w, 0}};
    case 3:
      return {{0, h}, {0, 0}, {w, h}};
    default:
      return {{0, 0}, {w, 0}, {0, h}};
  }
}

// Reads from bitmapInfo_ and the offset in parsed_, so it may only run after prepare has
// succeeded.
HBITMAP MachineImageElement::createBitmap(HDC dc) const {
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bitmapInfo_.data());
  return CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, picture_.data() + parsed_.pixels, info, DIB_RGB_COLORS);
}

bool MachineImageElement::draw(HDC dc, POINT at, int32_t rotation, bool transparent) const {
  if (!parsed_.parsed) return false;
  SIZE size = getSize();
  ScopedObject picture(createBitmap(dc));
  ScopedMemoryDc source(dc);
  if (!picture || !source) return false;
  // Must come before the second bitmap is made: CreateCompatibleBitmap copies the colour format of
  // what the DC holds, and a new memory DC holds only a monochrome bitmap.
  ScopedSelection pictureIn(source.get(), picture.get());
  ScopedMemoryDc turned(source.get());
  ScopedObject turnedBitmap(turned ? CreateCompatibleBitmap(source.get(), size.cx, size.cy) : nullptr);
  if (!turnedBitmap) return false;
  ScopedSelection turnedIn(turned.get(), turnedBitmap.get());
  std::vector<POINT> points = rotationPoints(size.cx, size.cy, rotation);
  PlgBlt(turned.get(), points.data(), source.get(), 0, 0, size.cx, size.cy, nullptr, 0, 0);
  // The transparent colour is taken from the upper-left pixel of the unturned picture, so that
  // corner has to show the background.
  BOOL blit = transparent ? TransparentBlt(dc, at.x, at.y, size.cx, size.cy, turned.get(), 0, 0, size.cx, size.cy,
                                           GetPixel(source.get(), 0, 0))
                          : BitBlt(dc, at.x, at.y, size.cx, size.cy, turned.get(), 0, 0, SRCCOPY);
  return blit == 1;
}
