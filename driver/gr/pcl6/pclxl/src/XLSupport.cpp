// The least of the neighbouring services the writer needs and nobody else
// provides yet: setting reads, the built-in image primitives, row sizes,
// row conversion, the delta-row coder, the text rotation and the image
// output reset of the page set-up.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "XLRecords.h"
#include "XLServices.h"

std::u16string XL_Setting(const XLPrintMode& mode, const char16_t* name)
{
    std::u16string value;
    if (!mode.getSetting(name, value)) {
        value.clear();
    }
    return value;
}

namespace {

class SoftwarePrimitives : public XLImagePrimitives {
public:
    int colorToGray(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height,
                    const float c[3]) override
    {
        if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) {
            return -1;
        }
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = src + size_t(y) * size_t(srcStep);
            uint8_t* out = dst + size_t(y) * size_t(dstStep);
            for (int x = 0; x < width; ++x) {
                float v = c[0] * in[3 * x] + c[1] * in[3 * x + 1] + c[2] * in[3 * x + 2];
                out[x] = uint8_t(std::min(255.0f, std::max(0.0f, v + 0.5f)));
            }
        }
        return 0;
    }

    int swapChannels(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height,
                     const int order[3]) override
    {
        if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) {
            return -1;
        }
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = src + size_t(y) * size_t(srcStep);
            uint8_t* out = dst + size_t(y) * size_t(dstStep);
            for (int x = 0; x < width; ++x) {
                uint8_t p[3] = {in[3 * x], in[3 * x + 1], in[3 * x + 2]};
                out[3 * x] = p[order[0]];
                out[3 * x + 1] = p[order[1]];
                out[3 * x + 2] = p[order[2]];
            }
        }
        return 0;
    }
};

SoftwarePrimitives gSoftware;
XLImagePrimitives* gPrimitives = nullptr;

}  // namespace

XLImagePrimitives& XL_ImagePrimitives() { return gPrimitives ? *gPrimitives : gSoftware; }
void XL_SetImagePrimitives(XLImagePrimitives* primitives) { gPrimitives = primitives; }

uint32_t imageRowBytes(uint32_t width, uint32_t alignment, uint32_t bits, uint32_t components)
{
    uint32_t row = uint32_t((uint64_t(width) * bits * components + 7) / 8);
    if (alignment >= 2) {
        row = (row + alignment - 1) / alignment * alignment;
    }
    return row;
}

int convertImageRows(uint8_t* dst, const uint8_t* src, uint32_t width, uint32_t height,
                     uint32_t dstAlignment, uint32_t srcAlignment, const float weights[3])
{
    if (dst == nullptr || src == nullptr || width == 0 || height == 0) {
        return 0;
    }
    int srcStep = int(imageRowBytes(width, srcAlignment, 8, 3));
    int dstStep = int(imageRowBytes(width, dstAlignment, 8, 1));
    return XL_ImagePrimitives().colorToGray(src, srcStep, dst, dstStep, int(width), int(height), weights)
            == 0
        ? 1
        : 0;
}

int32_t compressDeltaRow(const uint8_t* row, const uint8_t* seed, uint32_t length, uint8_t* out,
                         uint32_t capacity)
{
    uint32_t n = 0;
    uint32_t last = 0;  // position after the previous replacement
    uint32_t i = 0;
    while (i < length) {
        if (row[i] == seed[i]) {
            ++i;
            continue;
        }
        uint32_t start = i;
        uint32_t count = 0;
        while (i < length && count < 8 && row[i] != seed[i]) {
            ++i;
            ++count;
        }
        uint32_t offset = start - last;
        // Command byte, offset extension bytes, replacement bytes.
        uint32_t need = 1 + count + (offset >= 31 ? (offset - 31) / 255 + 1 : 0);
        if (n + need > capacity) {
            return -1;
        }
        out[n++] = uint8_t(((count - 1) << 5) | std::min<uint32_t>(offset, 31));
        if (offset >= 31) {
            uint32_t rest = offset - 31;
            while (rest >= 255) {
                out[n++] = 255;
                rest -= 255;
            }
            out[n++] = uint8_t(rest);
        }
        std::memcpy(out + n, row + start, count);
        n += count;
        last = i;
    }
    return int32_t(n);
}

int32_t XL_TextRotation(const XLTextAttributes& t)
{
    double length = std::sqrt(double(t.m21) * t.m21 + double(t.m22) * t.m22);
    double d = length == 0 ? 0 : t.m21 / length;
    double angle;
    if (d == 0) {
        angle = 0;
    } else if (d >= 1) {
        angle = 90;
    } else if (d <= -1) {
        angle = 270;
    } else {
        angle = std::floor(std::acos(d) * 180.0 / M_PI + 0.5);
    }
    if (t.m22 < 0) {
        angle = 180 - angle;
    }
    if (angle < 0) {
        angle += 360;
    }
    return int32_t(angle) % 360;
}

void XL_ResetImageOutput(XLImageOutput& image, const PrintQuality& quality)
{
    image = XLImageOutput();
    image.photoCompression = 7;
    image.defaultCompression = quality.protocolClass == kClass20 ? 6 : 10;
    image.colourOutput = quality.monochrome ? 0 : 1;
}
