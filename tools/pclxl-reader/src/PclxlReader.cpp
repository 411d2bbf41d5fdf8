#include "PclxlReader.h"

#include <cmath>

#include <cstring>
#include <sstream>

namespace pclxl {
namespace {

// ---------------------------------------------------------------------------
// Data types: one row per tag.

enum Kind { kUnsigned, kSigned, kFloat };

struct TypeRow {
    uint8_t tag;
    const char* name;
    int size;      // bytes per element
    int elements;  // 1 scalar, 2 xy, 4 box, 0 array
    Kind kind;
};

constexpr TypeRow kTypes[] = {
    {0xC0, "ubyte", 1, 1, kUnsigned},        {0xC1, "uint16", 2, 1, kUnsigned},
    {0xC2, "uint32", 4, 1, kUnsigned},       {0xC3, "sint16", 2, 1, kSigned},
    {0xC4, "sint32", 4, 1, kSigned},         {0xC5, "real32", 4, 1, kFloat},
    {0xC8, "ubyte_array", 1, 0, kUnsigned},  {0xC9, "uint16_array", 2, 0, kUnsigned},
    {0xCA, "uint32_array", 4, 0, kUnsigned}, {0xCB, "sint16_array", 2, 0, kSigned},
    {0xCC, "sint32_array", 4, 0, kSigned},   {0xCD, "real32_array", 4, 0, kFloat},
    {0xD0, "ubyte_xy", 1, 2, kUnsigned},     {0xD1, "uint16_xy", 2, 2, kUnsigned},
    {0xD2, "uint32_xy", 4, 2, kUnsigned},    {0xD3, "sint16_xy", 2, 2, kSigned},
    {0xD4, "sint32_xy", 4, 2, kSigned},      {0xD5, "real32_xy", 4, 2, kFloat},
    {0xE0, "ubyte_box", 1, 4, kUnsigned},    {0xE1, "uint16_box", 2, 4, kUnsigned},
    {0xE2, "uint32_box", 4, 4, kUnsigned},   {0xE3, "sint16_box", 2, 4, kSigned},
    {0xE4, "sint32_box", 4, 4, kSigned},     {0xE5, "real32_box", 4, 4, kFloat},
};

const TypeRow* typeRow(uint8_t tag)
{
    for (const TypeRow& row : kTypes) {
        if (row.tag == tag) {
            return &row;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Attributes: one row per identifier with the data types it may carry.

struct AttrRow {
    uint8_t id;
    const char* name;
    const char* types;  // tags allowed, as a string of bytes
};

constexpr char kUB[] = "\xC0";
constexpr char kU16[] = "\xC1";
constexpr char kS16[] = "\xC3";
constexpr char kU32[] = "\xC2";
constexpr char kUBA[] = "\xC8";
constexpr char kXY[] = "\xD0\xD1\xD3";
constexpr char kReal[] = "\xC5";
constexpr char kRealXY[] = "\xD5";

constexpr AttrRow kAttrs[] = {
    {0x02, "PaletteDepth", kUB},
    {0x03, "ColorSpace", kUB},
    {0x04, "NullBrush", kUB},
    {0x05, "NullPen", kUB},
    {0x06, "PaletteData", kUBA},
    {0x08, "PatternSelectID", kS16},
    {0x0C, "PatternOrigin", "\xD3"},
    {0x0D, "NewDestinationSize", "\xD1\xD3"},
    {0x0E, "PrimaryArray", kUBA},
    {0x0F, "PrimaryDepth", kUB},
    {0x1E, "TextObjects", kUB},
    {0x1F, "VectorObjects", kUB},
    {0x20, "RasterObjects", kUB},
    {0x25, "MediaSize", "\xC0\xC8"},
    {0x26, "MediaSource", kUB},
    {0x27, "MediaType", kUBA},
    {0x28, "Orientation", kUB},
    {0x29, "PageAngle", "\xC3\xC1"},
    {0x2A, "PageOrigin", "\xD1\xD3"},
    {0x2B, "PageScale", "\xD5\xD0\xD1"},
    {0x2C, "ROP3", kUB},
    {0x2D, "TxMode", kUB},
    {0x2F, "CustomMediaSize", "\xD1\xD5"},
    {0x30, "CustomMediaSizeUnits", kUB},
    {0x31, "PageCopies", kU16},
    {0x41, "ArcDirection", kUB},
    {0x42, "BoundingBox", "\xE0\xE1\xE3"},
    {0x43, "DashOffset", "\xC1\xC3"},
    {0x44, "EllipseDimension", "\xD0\xD1"},
    {0x45, "EndPoint", kXY},
    {0x46, "FillMode", kUB},
    {0x47, "LineCapStyle", kUB},
    {0x48, "LineJoinStyle", kUB},
    {0x49, "MiterLength", "\xC0\xC1"},
    {0x4A, "LineDashStyle", "\xC8\xC9\xCB"},
    {0x4B, "PenWidth", "\xC0\xC1"},
    {0x4C, "Point", kXY},
    {0x4D, "NumberOfPoints", "\xC0\xC1"},
    {0x4E, "SolidLine", kUB},
    {0x4F, "StartPoint", kXY},
    {0x50, "PointType", kUB},
    {0x51, "ControlPoint1", kXY},
    {0x52, "ControlPoint2", kXY},
    {0x53, "ClipRegion", kUB},
    {0x54, "ClipMode", kUB},
    {0x62, "ColorDepth", kUB},
    {0x63, "BlockHeight", kU16},
    {0x64, "ColorMapping", kUB},
    {0x65, "CompressMode", kUB},
    {0x67, "DestinationSize", "\xD1"},
    {0x68, "PatternPersistence", kUB},
    {0x69, "PatternDefineID", kS16},
    {0x6B, "SourceHeight", kU16},
    {0x6C, "SourceWidth", kU16},
    {0x6D, "StartLine", kU16},
    {0x6E, "PadBytesMultiple", kUB},
    {0x6F, "BlockByteLength", kU32},
    {0x78, "ColorTreatment", kUB},
    {0x82, "DataOrg", kUB},
    {0x86, "Measure", kUB},
    {0x88, "SourceType", kUB},
    {0x89, "UnitsPerMeasure", "\xD1\xD5"},
    {0x8F, "ErrorReport", kUB},
    {0xA1, "CharAngle", "\xC1\xC3\xC5"},
    {0xA2, "CharCode", "\xC0\xC1"},
    {0xA3, "CharDataSize", "\xC0\xC1\xC2"},
    {0xA4, "CharScale", kRealXY},
    {0xA5, "CharShear", kRealXY},
    {0xA6, "CharSize", "\xC0\xC1\xC5"},
    {0xA7, "FontHeaderLength", "\xC0\xC1\xC2"},
    {0xA8, "FontName", kUBA},
    {0xA9, "FontFormat", kUB},
    {0xAA, "SymbolSet", kU16},
    {0xAB, "TextData", "\xC8\xC9"},
    {0xAD, "WritingMode", kUB},
    {0xAF, "XSpacingData", "\xC8\xC9\xCB"},
    {0xB0, "YSpacingData", "\xC8\xC9\xCB"},
    {0xB1, "CharBoldValue", kReal},
    {0xF0, "ChapterMode", kUB},
    {0xF1, "ChapterTray", kUB},
};

const AttrRow* attrRow(uint8_t id)
{
    for (const AttrRow& row : kAttrs) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Operators: one row per code with the attributes it requires, whether it
// carries embedded data, and the block it opens, closes or must stand in.

// kSourceOrPage: only as the block an operator stands in (font downloads may
// come between pages or inside one).
enum Block { kNone, kSession, kSource, kPage, kImage, kPattern, kFontHeader, kChar, kSourceOrPage };
enum Data { kNoData, kNeedsData, kDataWithPoints };

struct OpRow {
    uint8_t code;
    const char* name;
    std::vector<uint8_t> required;
    std::vector<uint8_t> optional;
    Data data;
    Block opens;   // the block it begins
    Block closes;  // the block it ends
    Block within;  // the innermost block it must stand in
};

const std::vector<OpRow>& opRows()
{
    static const std::vector<OpRow> rows = {
        {0x41, "BeginSession", {0x89, 0x86}, {0x8F}, kNoData, kSession, kNone, kNone},
        {0x42, "EndSession", {}, {}, kNoData, kNone, kSession, kSession},
        {0x43, "BeginPage", {0x28}, {0x25, 0x26, 0x27, 0x2F, 0x30, 0xF0, 0xF1}, kNoData, kPage, kNone, kSource},
        {0x44, "EndPage", {}, {0x31}, kNoData, kNone, kPage, kPage},
        {0x48, "OpenDataSource", {0x82, 0x88}, {}, kNoData, kSource, kNone, kSession},
        {0x49, "CloseDataSource", {}, {}, kNoData, kNone, kSource, kSource},
        {0x4F, "BeginFontHeader", {0xA8, 0xA9}, {}, kNoData, kFontHeader, kNone, kSourceOrPage},
        {0x50, "ReadFontHeader", {0xA7}, {}, kNeedsData, kNone, kNone, kFontHeader},
        {0x51, "EndFontHeader", {}, {}, kNoData, kNone, kFontHeader, kFontHeader},
        {0x52, "BeginChar", {0xA8}, {}, kNoData, kChar, kNone, kSourceOrPage},
        {0x53, "ReadChar", {0xA2, 0xA3}, {}, kNeedsData, kNone, kNone, kChar},
        {0x54, "EndChar", {}, {}, kNoData, kNone, kChar, kChar},
        {0x55, "RemoveFont", {0xA8}, {}, kNoData, kNone, kNone, kSourceOrPage},
        {0x56, "SetCharAttributes", {0xAD}, {}, kNoData, kNone, kNone, kPage},
        {0x58, "SetColorTreatment", {}, {0x78}, kNoData, kNone, kNone, kPage},
        {0x60, "PopGS", {}, {}, kNoData, kNone, kNone, kPage},
        {0x61, "PushGS", {}, {}, kNoData, kNone, kNone, kPage},
        {0x62, "SetClipReplace", {0x53}, {}, kNoData, kNone, kNone, kPage},
        {0x63, "SetBrushSource", {}, {0x0E, 0x0F, 0x08, 0x04, 0x0C, 0x0D}, kNoData, kNone, kNone, kPage},
        {0x64, "SetCharAngle", {0xA1}, {}, kNoData, kNone, kNone, kPage},
        {0x65, "SetCharScale", {0xA4}, {}, kNoData, kNone, kNone, kPage},
        {0x66, "SetCharShear", {0xA5}, {}, kNoData, kNone, kNone, kPage},
        {0x69, "SetClipToPage", {}, {}, kNoData, kNone, kNone, kPage},
        {0x6A, "SetColorSpace", {0x03}, {0x02, 0x06}, kNoData, kNone, kNone, kPage},
        {0x6B, "SetCursor", {0x4C}, {}, kNoData, kNone, kNone, kPage},
        {0x6D, "SetHalftoneMethod", {}, {0x1E, 0x1F, 0x20}, kNoData, kNone, kNone, kPage},
        {0x6E, "SetFillMode", {0x46}, {}, kNoData, kNone, kNone, kPage},
        {0x6F, "SetFont", {0xA8, 0xA6, 0xAA}, {}, kNoData, kNone, kNone, kPage},
        {0x70, "SetLineDash", {}, {0x4A, 0x43, 0x4E}, kNoData, kNone, kNone, kPage},
        {0x71, "SetLineCap", {0x47}, {}, kNoData, kNone, kNone, kPage},
        {0x72, "SetLineJoin", {0x48}, {}, kNoData, kNone, kNone, kPage},
        {0x73, "SetMiterLimit", {0x49}, {}, kNoData, kNone, kNone, kPage},
        {0x74, "SetPageDefaultCTM", {}, {}, kNoData, kNone, kNone, kPage},
        {0x75, "SetPageOrigin", {0x2A}, {}, kNoData, kNone, kNone, kPage},
        {0x76, "SetPageRotation", {0x29}, {}, kNoData, kNone, kNone, kPage},
        {0x77, "SetPageScale", {0x2B}, {}, kNoData, kNone, kNone, kPage},
        {0x78, "SetPatternTxMode", {0x2D}, {}, kNoData, kNone, kNone, kPage},
        {0x79, "SetPenSource", {}, {0x0E, 0x0F, 0x08, 0x05, 0x0C, 0x0D}, kNoData, kNone, kNone, kPage},
        {0x7A, "SetPenWidth", {0x4B}, {}, kNoData, kNone, kNone, kPage},
        {0x7B, "SetROP", {0x2C}, {}, kNoData, kNone, kNone, kPage},
        {0x7C, "SetSourceTxMode", {0x2D}, {}, kNoData, kNone, kNone, kPage},
        {0x7D, "SetCharBoldValue", {0xB1}, {}, kNoData, kNone, kNone, kPage},
        {0x7E, "SetNeutralAxis", {}, {0x1E, 0x1F, 0x20}, kNoData, kNone, kNone, kPage},
        {0x7F, "SetClipMode", {0x54}, {}, kNoData, kNone, kNone, kPage},
        {0x84, "CloseSubPath", {}, {}, kNoData, kNone, kNone, kPage},
        {0x85, "NewPath", {}, {}, kNoData, kNone, kNone, kPage},
        {0x86, "PaintPath", {}, {}, kNoData, kNone, kNone, kPage},
        {0x91, "ArcPath", {0x42, 0x4F, 0x45}, {0x41}, kNoData, kNone, kNone, kPage},
        {0x95, "BezierRelPath", {}, {0x4D, 0x50, 0x51, 0x52, 0x45}, kDataWithPoints, kNone, kNone, kPage},
        {0x97, "ChordPath", {0x42, 0x4F, 0x45}, {}, kNoData, kNone, kNone, kPage},
        {0x99, "EllipsePath", {0x42}, {}, kNoData, kNone, kNone, kPage},
        {0x9D, "LineRelPath", {}, {0x4D, 0x50, 0x45}, kDataWithPoints, kNone, kNone, kPage},
        {0x9F, "PiePath", {0x42, 0x4F, 0x45}, {}, kNoData, kNone, kNone, kPage},
        {0xA1, "RectanglePath", {0x42}, {}, kNoData, kNone, kNone, kPage},
        {0xA3, "RoundRectanglePath", {0x42, 0x44}, {}, kNoData, kNone, kNone, kPage},
        {0xA8, "Text", {0xAB}, {0xAF, 0xB0}, kNoData, kNone, kNone, kPage},
        {0xB0, "BeginImage", {0x64, 0x62, 0x6C, 0x6B, 0x67}, {}, kNoData, kImage, kNone, kPage},
        {0xB1, "ReadImage", {0x6D, 0x63, 0x65}, {0x6E, 0x6F}, kNeedsData, kNone, kNone, kImage},
        {0xB2, "EndImage", {}, {}, kNoData, kNone, kImage, kImage},
        {0xB3, "BeginRastPattern", {0x64, 0x62, 0x6C, 0x6B, 0x67, 0x69, 0x68}, {}, kNoData, kPattern,
         kNone, kPage},
        {0xB4, "ReadRastPattern", {0x6D, 0x63, 0x65}, {0x6E, 0x6F}, kNeedsData, kNone, kNone, kPattern},
        {0xB5, "EndRastPattern", {}, {}, kNoData, kNone, kPattern, kPattern},
    };
    return rows;
}

const OpRow* opRow(uint8_t code)
{
    for (const OpRow& row : opRows()) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

const char* blockName(Block b)
{
    static const char* names[] = {"stream",         "session",     "data source", "page",
                                  "image",          "raster pattern", "font header", "character",
                                  "data source or page"};
    return names[b];
}

std::string hex(size_t v)
{
    std::ostringstream out;
    out << "0x" << std::hex << v;
    return out.str();
}

bool isWhitespace(uint8_t b) { return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20; }

// ---------------------------------------------------------------------------

class Parser {
public:
    Parser(const uint8_t* p, size_t n, Stream& out) : p_(p), n_(n), out_(out) {}

    void error(size_t at, const std::string& text) { out_.errors.push_back(hex(at) + ": " + text); }

    bool have(size_t count) const { return pos_ + count <= n_; }

    uint64_t raw(int size)
    {
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) {
            v |= uint64_t(p_[pos_ + size_t(i)]) << (8 * i);
        }
        pos_ += size_t(size);
        return v;
    }

    double element(const TypeRow& row)
    {
        uint64_t v = raw(row.size);
        if (row.kind == kFloat) {
            uint32_t bits = uint32_t(v);
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        if (row.kind == kSigned) {
            if (row.size == 2) {
                return int16_t(uint16_t(v));
            }
            return int32_t(uint32_t(v));
        }
        return double(v);
    }

    // Reads a value after its tag; false at a truncated or malformed value.
    bool value(uint8_t tag, Value& v)
    {
        const TypeRow* row = typeRow(tag);
        v.type = tag;
        int count = row->elements;
        if (count == 0) {
            // Array: element count as a ubyte or uint16 value.
            if (!have(1)) {
                return false;
            }
            uint8_t countTag = p_[pos_++];
            if (countTag != 0xC0 && countTag != 0xC1) {
                error(pos_ - 1, "array length is not a ubyte or uint16 value");
                return false;
            }
            int size = countTag == 0xC0 ? 1 : 2;
            if (!have(size_t(size))) {
                return false;
            }
            count = int(raw(size));
        }
        if (!have(size_t(count) * size_t(row->size))) {
            return false;
        }
        v.numbers.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            v.numbers.push_back(element(*row));
        }
        return true;
    }

    void operators(bool wholeJob);

private:
    void checkOperator(const Operator& op, const OpRow& row, bool wholeJob);

    const uint8_t* p_;
    size_t n_;
    Stream& out_;
    size_t pos_ = 0;
    std::vector<Block> blocks_;
    int gsDepth_ = 0;

public:
    size_t& pos() { return pos_; }
};

void Parser::checkOperator(const Operator& op, const OpRow& row, bool wholeJob)
{
    for (size_t i = 0; i < op.attributes.size(); ++i) {
        const Attribute& a = op.attributes[i];
        auto listed = [&](const std::vector<uint8_t>& ids) {
            for (uint8_t id : ids) {
                if (id == a.id) {
                    return true;
                }
            }
            return false;
        };
        if (!a.name.empty() && !listed(row.required) && !listed(row.optional)) {
            error(a.offset, op.name + " does not take the attribute " + a.name);
        }
        for (size_t j = 0; j < i; ++j) {
            if (op.attributes[j].id == a.id && a.id != 0x1E && a.id != 0x1F && a.id != 0x20) {
                error(a.offset, op.name + " has the attribute " + a.name + " twice");
            }
        }
    }
    for (uint8_t id : row.required) {
        bool found = false;
        for (const Attribute& a : op.attributes) {
            found = found || a.id == id;
        }
        if (!found) {
            error(op.offset, op.name + " lacks its attribute " + attributeName(id));
        }
    }
    auto number = [&](uint8_t id, double& v) {
        for (const Attribute& a : op.attributes) {
            if (a.id == id && !a.value.numbers.empty()) {
                v = a.value.numbers[0];
                return true;
            }
        }
        return false;
    };
    double n = 0;
    if (row.data == kNeedsData && !op.hasData) {
        error(op.offset, op.name + " has no embedded data");
    }
    if (row.data == kDataWithPoints) {
        double points = 0;
        bool list = number(0x4D, points);
        if (list != op.hasData) {
            error(op.offset, op.name + (list ? " has NumberOfPoints but no data" : " has data but no NumberOfPoints"));
        }
        double type = 0;
        if (list && op.hasData) {
            if (!number(0x50, type) || (type != 1 && type != 3)) {
                error(op.offset, op.name + " has no valid PointType");
            } else if (double(op.data.size()) != points * (type == 1 ? 2 : 4)) {
                error(op.offset, op.name + " point data length does not match NumberOfPoints");
            }
        }
        if (!list && !op.has("EndPoint")) {
            error(op.offset, op.name + " has neither a point list nor an EndPoint");
        }
    }
    if (op.code == 0xB1 && number(0x6F, n) && n != double(op.data.size())) {
        error(op.offset, "ReadImage BlockByteLength differs from its data length");
    }
    if (op.code == 0x53 && number(0xA3, n) && n != double(op.data.size())) {
        error(op.offset, "ReadChar CharDataSize differs from its data length");
    }
    if (op.code == 0x50 && number(0xA7, n) && n != double(op.data.size())) {
        error(op.offset, "ReadFontHeader FontHeaderLength differs from its data length");
    }
    if (!wholeJob) {
        return;
    }
    // Structure: blocks opened and closed in pairs, operators in their block.
    Block current = blocks_.empty() ? kNone : blocks_.back();
    if (row.closes != kNone) {
        if (current != row.closes) {
            error(op.offset, op.name + " without an open " + blockName(row.closes));
        } else {
            if (row.closes == kPage && gsDepth_ > 0) {
                error(op.offset, "page ends with PushGS not popped");
            }
            blocks_.pop_back();
        }
        return;
    }
    const bool placed = row.within == kSourceOrPage ? (current == kSource || current == kPage)
                                                    : current == row.within;
    if (row.within != kNone && !placed) {
        error(op.offset, op.name + " inside " + blockName(current) + ", expected in " + blockName(row.within));
    }
    if (row.opens != kNone) {
        blocks_.push_back(row.opens);
        if (row.opens == kPage) {
            gsDepth_ = 0;
        }
    }
    if (op.code == 0x61) {
        ++gsDepth_;
    }
    if (op.code == 0x60 && --gsDepth_ < 0) {
        error(op.offset, "PopGS without PushGS");
        gsDepth_ = 0;
    }
}

void Parser::operators(bool wholeJob)
{
    std::vector<Attribute> pending;
    Value last;
    bool haveValue = false;
    size_t valueAt = 0;
    while (pos_ < n_) {
        size_t at = pos_;
        uint8_t b = p_[pos_++];
        if (isWhitespace(b)) {
            continue;
        }
        if (typeRow(b) != nullptr) {
            if (haveValue) {
                error(valueAt, "value without an attribute identifier");
            }
            last = Value();
            if (!value(b, last)) {
                error(at, std::string("truncated ") + typeName(b) + " value");
                return;
            }
            haveValue = true;
            valueAt = at;
            continue;
        }
        if (b == 0xF8 || b == 0xF9) {
            int size = b == 0xF8 ? 1 : 2;
            if (!have(size_t(size))) {
                error(at, "truncated attribute identifier");
                return;
            }
            uint8_t id = uint8_t(raw(size));
            Attribute a;
            a.id = id;
            a.offset = valueAt;
            const AttrRow* row = attrRow(id);
            if (row == nullptr) {
                error(at, "unknown attribute " + hex(id));
            } else {
                a.name = row->name;
                if (!haveValue) {
                    error(at, a.name + " without a value");
                } else if (std::strchr(row->types, char(last.type)) == nullptr) {
                    error(at, a.name + " cannot carry a " + typeName(last.type));
                }
            }
            a.value = last;
            haveValue = false;
            pending.push_back(a);
            continue;
        }
        if (b == 0xFA || b == 0xFB) {
            error(at, "embedded data not following an operator");
            return;
        }
        const OpRow* row = opRow(b);
        if (row == nullptr) {
            error(at, "unknown operator or tag " + hex(b));
            return;
        }
        if (haveValue) {
            error(valueAt, "value without an attribute identifier");
            haveValue = false;
        }
        Operator op;
        op.code = b;
        op.name = row->name;
        op.offset = at;
        op.attributes.swap(pending);
        pending.clear();
        // Embedded data directly after the operator.
        size_t look = pos_;
        while (look < n_ && isWhitespace(p_[look]) && p_[look] != 0x00) {
            ++look;
        }
        if (look < n_ && (p_[look] == 0xFA || p_[look] == 0xFB)) {
            pos_ = look + 1;
            int size = p_[look] == 0xFA ? 4 : 1;
            if (!have(size_t(size))) {
                error(look, "truncated embedded data length");
                return;
            }
            size_t length = size_t(raw(size));
            if (!have(length)) {
                error(look, "embedded data runs past the end of the stream (" + std::to_string(length) + " bytes announced)");
                return;
            }
            op.hasData = true;
            op.data.assign(p_ + pos_, p_ + pos_ + length);
            pos_ += length;
        }
        checkOperator(op, *row, wholeJob);
        out_.operators.push_back(std::move(op));
        if (wholeJob && b == 0x42 && blocks_.empty()) {
            out_.trailer.assign(reinterpret_cast<const char*>(p_ + pos_), n_ - pos_);
            pos_ = n_;
            return;
        }
    }
    if (haveValue) {
        error(valueAt, "value without an attribute identifier at the end");
    }
    for (const Attribute& a : pending) {
        error(a.offset, "attribute " + a.name + " without an operator");
    }
    if (wholeJob) {
        if (!blocks_.empty()) {
            error(n_, std::string("stream ends inside a ") + blockName(blocks_.back()));
        }
        if (out_.operators.empty() || out_.operators.back().code != 0x42) {
            error(n_, "stream does not end with EndSession");
        }
    }
}

}  // namespace

std::string Value::text() const
{
    std::string s;
    for (double d : numbers) {
        // The low byte of the element; a value no byte can hold (out of
        // range, fraction, NaN) reads as its low byte or 0, never undefined.
        double low = std::fmod(std::trunc(d), 256.0);
        if (!(low == low)) {
            low = 0;
        } else if (low < 0) {
            low += 256;
        }
        s.push_back(char(uint8_t(low)));
    }
    return s;
}

const Attribute* Operator::attr(const std::string& attributeName) const
{
    for (const Attribute& a : attributes) {
        if (a.name == attributeName) {
            return &a;
        }
    }
    return nullptr;
}

double Operator::num(const std::string& attributeName, size_t i) const
{
    const Attribute* a = attr(attributeName);
    return a ? a->value[i] : 0.0;
}

std::vector<std::string> Operator::attributeNames() const
{
    std::vector<std::string> names;
    for (const Attribute& a : attributes) {
        names.push_back(a.name);
    }
    return names;
}

size_t Stream::count(const std::string& operatorName) const { return all(operatorName).size(); }

std::vector<const Operator*> Stream::all(const std::string& operatorName) const
{
    std::vector<const Operator*> found;
    for (const Operator& op : operators) {
        if (op.name == operatorName) {
            found.push_back(&op);
        }
    }
    return found;
}

const Operator* Stream::first(const std::string& operatorName) const
{
    for (const Operator& op : operators) {
        if (op.name == operatorName) {
            return &op;
        }
    }
    return nullptr;
}

std::vector<std::string> Stream::names() const
{
    std::vector<std::string> names;
    for (const Operator& op : operators) {
        names.push_back(op.name);
    }
    return names;
}

Stream read(const uint8_t* bytes, size_t length, const Options& options)
{
    Stream out;
    Parser parser(bytes, length, out);
    if (options.wholeJob) {
        static const char kHeader[] = ") HP-PCL XL;";
        const size_t headerLength = sizeof(kHeader) - 1;
        size_t start = std::string::npos;
        for (size_t i = 0; i + headerLength <= length; ++i) {
            if (std::memcmp(bytes + i, kHeader, headerLength) == 0) {
                start = i;
                break;
            }
        }
        if (start == std::string::npos) {
            out.errors.push_back("no stream header");
            return out;
        }
        size_t end = start;
        while (end < length && bytes[end] != '\n') {
            ++end;
        }
        if (end == length) {
            out.errors.push_back("stream header has no line feed");
            return out;
        }
        out.jobCommands.assign(reinterpret_cast<const char*>(bytes), start);
        out.header.assign(reinterpret_cast<const char*>(bytes + start), end + 1 - start);
        parser.pos() = end + 1;
    }
    parser.operators(options.wholeJob);
    return out;
}

Stream read(const std::vector<uint8_t>& bytes, const Options& options)
{
    return read(bytes.data(), bytes.size(), options);
}

Stream readFragment(const std::vector<uint8_t>& bytes)
{
    Options options;
    options.wholeJob = false;
    return read(bytes, options);
}

const char* operatorName(uint8_t code)
{
    const OpRow* row = opRow(code);
    return row ? row->name : "";
}

const char* attributeName(uint8_t id)
{
    const AttrRow* row = attrRow(id);
    return row ? row->name : "";
}

const char* typeName(uint8_t tag)
{
    const TypeRow* row = typeRow(tag);
    return row ? row->name : "";
}

std::string describe(const Operator& op)
{
    std::ostringstream out;
    out << op.name;
    for (const Attribute& a : op.attributes) {
        out << ' ' << a.name << '=';
        const Value& v = a.value;
        if (v.isArray()) {
            out << typeName(v.type) << '[' << v.numbers.size() << ']';
            continue;
        }
        if (v.numbers.size() > 1) {
            out << '(';
        }
        for (size_t i = 0; i < v.numbers.size(); ++i) {
            out << (i ? "," : "") << v.numbers[i];
        }
        if (v.numbers.size() > 1) {
            out << ')';
        }
    }
    if (op.hasData) {
        out << " [data " << op.data.size() << ']';
    }
    return out.str();
}

}  // namespace pclxl
