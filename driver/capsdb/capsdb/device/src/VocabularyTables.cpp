/*
 * Holds the constant rows behind the device vocabulary and publishes each set as a counted Table.
 * The raw arrays stay private to this file, and the tbl_ objects at the end are what lookups read.
 * Rows are written out by hand, except the paper dimensions, which are expanded from a shorter
 * list. Row order matters wherever a lookup takes the first match, stops early or returns several
 * names, so a new row has to be placed with its reader in mind.
 */
#include "VocabularyTables.h"

#include <vector>

namespace capsdb::device {
namespace {

// N is deduced from the array, so the count follows when rows are added. It includes a closing
// empty row where there is one: kCustomCurrent counts nine, eight names and the terminator.
template <typename Row, size_t N>
constexpr Table<Row> table(const Row (&rows)[N]) {
  return {rows, N};
}

// Each row pairs a byte position with a single bit, so one byte covers all eight custom types:
// byte 0 holding 0x04 is +custom3. The empty row stops mediaTypeByCodeBytes, and rows put after it
// would not be reached.
const BitRow kCustomCurrent[] = {
    {"+custom1", 0, 0x01}, {"+custom2", 0, 0x02}, {"+custom3", 0, 0x04},
    {"+custom4", 0, 0x08}, {"+custom5", 0, 0x10}, {"+custom6", 0, 0x20},
    {"+custom7", 0, 0x40}, {"+custom8", 0, 0x80}, {"", 0, 0},
};

// Papers as width x length (tenths of a millimetre); each gives a row
// (length, width) and, unless single, the swapped row after it.
// The four envelopes com10env, monarchenv, dlenv and c6env carry their real
// sizes (104.8 x 241.3, 98.4 x 190.5, 110 x 220 and 114 x 162 mm), so a
// device's envelope is found by what it measures.
struct Paper {
  const char* name;
  uint32_t width;
  uint32_t length;
  // Suppresses the swapped row where another paper needs that orientation. chou3jenv gives only
  // (2350, 1200) and leaves (1200, 2350) to youchou3jenv; with both rows it would match first
  // either way round, and youchou3jenv would never be answered.
  bool single;
};
// Order decides between equal sizes. (2350, 1200) arises twice, from chou3jenv and from the
// swapped row of youchou3jenv, so chou3jenv has to stay in front to be found at all.
const Paper kPapers[] = {
    {"12x18", 3048, 4572, false},        {"11x17", 2794, 4318, false},        {"legal", 2159, 3556, false},
    {"letter", 2159, 2794, false},       {"executive", 1841, 2667, false},    {"5.5x8.5", 1397, 2159, false},
    {"a3", 2970, 4200, false},           {"a4", 2100, 2970, false},           {"a5", 1485, 2100, false},
    {"a6", 1050, 1485, false},           {"b4jis", 2570, 3640, false},        {"b5jis", 1820, 2570, false},
    {"b6", 1285, 1820, false},           {"8x13", 2032, 3302, false},         {"8.25x13", 2096, 3302, false},
    {"8.5x13", 2159, 3302, false},       {"com10env", 1048, 2413, false},     {"monarchenv", 984, 1905, false},
    {"dlenv", 1100, 2200, false},        {"c6env", 1140, 1620, false},        {"c5env", 1620, 2290, false},
    {"chou3jenv", 1200, 2350, true},     {"youchou3jenv", 2350, 1200, false}, {"chou4jenv", 900, 2050, false},
    {"you4jenv", 2350, 1050, false},     {"kaku2jenv", 2400, 3320, false},    {"8k", 2670, 3900, false},
    {"16k", 1950, 2670, false},          {"postcard", 1000, 1480, false},     {"doublepostcard", 1480, 2000, false},
    {"governmentlg", 2096, 3556, false}, {"engquatro", 2032, 2540, false},    {"sra3", 3200, 4500, false},
    {"sra4", 2250, 3200, false},         {"11x14", 2794, 3556, false},        {"13x19.2", 3302, 4876, false},
    {"13x19", 3302, 4826, false},        {"12.6x19.2", 3200, 4876, false},    {"12.6x18.5", 3200, 4699, false},
    {"13x18", 3302, 4572, false},        {"226x310mm", 2260, 3100, false},    {"310x432mm", 3100, 4320, false},
    {"11x15", 2794, 3810, false},        {"10x14", 2540, 3556, false},
};

// Expands kPapers once, on the first call, and hands out the same vector afterwards. Nothing
// changes it later, so the data pointer and size taken from it stay valid together.
const std::vector<DimensionRow>& dimensionRows() {
  static const std::vector<DimensionRow> rows = [] {
    std::vector<DimensionRow> out;
    for (const Paper& p : kPapers) {
      // Length goes first: a4 yields (2970, 2100) and then (2100, 2970), so a tray reporting 210
      // by 297 is a4 as well.
      out.push_back({p.name, p.length, p.width});
      if (!p.single) out.push_back({p.name, p.width, p.length});
    }
    return out;
  }();
  return rows;
}

// Texts are compared exactly, blanks and brackets included. Several displays may share one tray
// name, and one display may have several rows: Tray 3 (LCT) answers tray3 and then tray3lct. A
// text without a row gives an empty list.
const PairRow kTrayDisplayNames[] = {
    {"Tray 1", "tray1"},
    {"Tray 1 (LCT)", "tray1"},
    {"Tray 1 -Small Paper", "tray1"},
    {"Tray 2", "tray2"},
    {"Tray 2 -Small Paper", "tray2"},
    {"Tray 3", "tray3"},
    {"Tray 3 (small)", "tray3"},
    {"Tray 3 -Small Paper", "tray3"},
    {"Tray 3 (LCT)", "tray3"},
    {"Tray 3 (LCT)", "tray3lct"},
    {"Tray 4", "tray4"},
    {"Tray 4 (small)", "tray4"},
    {"Tray 4 -Small Paper", "tray4"},
    {"Tray 5", "tray5"},
    {"Tray 5 (small)", "tray5"},
    {"Tray 5 -Small Paper", "tray5"},
    {"Tray 6", "tray6"},
    {"Tray 6 -Small Paper", "tray6"},
    {"Tray 7", "tray7"},
    {"Tray 7 -Small Paper", "tray7"},
    {"(Multi) Bypass Tray", "bypasstray"},
    {"Bypass Tray", "bypasstray"},
    {"LCT", "largecapacitytray"},
    {"Wide LCT", "largecapacitytray"},
    {"Interposer Tray", "interposer"},
    {"Interposer Upper Tray", "interposeruppertray"},
    {"Interposer Lower Tray", "interposerlowertray"},
};

// Sizes are in MiB and must ascend, because memorySizeLabel keeps the last row not above the size
// and stops at the first larger one. The leading empty row covers anything below 128, and sizes
// past 2048 keep the 2048mb label.
const CodeRow kMemorySizes[] = {
    {"", 0},          {"128mb", 128},   {"192mb", 192},   {"196mb", 196}, {"256mb", 256},
    {"320mb", 320},   {"384mb", 384},   {"512mb", 512},   {"640mb", 640}, {"768mb", 768},
    {"1024mb", 1024}, {"1536mb", 1536}, {"2048mb", 2048},
};

// No code occurs twice, so order is free here, but a name may have two codes, as tabstock has 16
// and 8. The numbering is separate from the bits of kMediaTypeCurrent: thick is code 6 here and
// bit 12 there. The custom types run from 100 to 107, so 102 is +custom3.
const CodeRow kMediaTypeCodes[] = {
    {"plain", 1},
    {"recycled", 2},
    {"special", 5},
    {"color", 9},
    {"letterhead", 10},
    {"preprinted", 11},
    {"prepunchedtab", 12},
    {"labels", 13},
    {"bond", 14},
    {"cardstock", 15},
    {"tabstock", 16},
    {"tabstock", 8},
    {"transparency", 3},
    {"thick", 6},
    {"plainduplexbackside", 18},
    {"thickduplexbackside", 19},
    {"thin", 20},
    {"glossy", 21},
    {"translucent", 4},
    {"backcopied", 35},
    {"color1", 22},
    {"color2", 23},
    {"postcard", 24},
    {"postcardduplexbackside", 25},
    {"yellow", 26},
    {"green", 27},
    {"blue", 28},
    {"purple", 29},
    {"ivory", 30},
    {"orange", 31},
    {"pink", 32},
    {"red", 33},
    {"gray", 34},
    {"thick2", 17},
    {"film", 7},
    {"envelope", 36},
    {"inkjetpostcard", 37},
    {"hgplain", 38},
    {"thick3", 39},
    {"special2", 40},
    {"special3", 41},
    {"middlethick", 42},
    {"special4", 48},
    {"coated", 43},
    {"thick2duplexbackside", 44},
    {"thick3duplexbackside", 45},
    {"plain2", 46},
    {"special5", 49},
    {"special6", 50},
    {"glossycoated", 52},
    {"thickglossycoated", 53},
    {"matcoated", 54},
    {"thickmatcoated", 55},
    {"waterproof", 56},
    {"thick4", 57},
    {"thick4duplexbackside", 58},
    {"plainandrecycled", 59},
    {"+custom1", 100},
    {"+custom2", 101},
    {"+custom3", 102},
    {"+custom4", 103},
    {"+custom5", 104},
    {"+custom6", 105},
    {"+custom7", 106},
    {"+custom8", 107},
};

// Codes 11 and 13 each name two trays, and trayNamesByCode returns both in row order: 13 gives
// tray3, then tray3lct. Codes 1 and 2 both give bypasstray.
const CodeRow kTrayCodes[] = {
    {"tray1", 3},
    {"tray2", 4},
    {"tray3", 5},
    {"tray3", 13},
    {"tray3lct", 13},
    {"tray4", 6},
    {"tray5", 7},
    {"tray6", 8},
    {"tray7", 9},
    {"bypasstray", 1},
    {"bypasstray", 2},
    {"tray3lct", 11},
    {"largecapacitytray", 11},
    {"interposer", 101},
    {"interposeruppertray", 103},
    {"interposerlowertray", 102},
};

// A paper may have two codes, as a4 has 8 and 9, but no code has two papers, so the first match is
// the only one. Code 2 gives custompapersize, the same name paperSizeByDimensions gives for the
// custom flag.
const CodeRow kPaperSizeCodes[] = {
    {"12x18", 76},
    {"12x18", 69},
    {"11x17", 57},
    {"11x17", 58},
    {"legal", 20},
    {"legal", 21},
    {"letter", 22},
    {"letter", 23},
    {"executive", 24},
    {"executive", 25},
    {"5.5x8.5", 26},
    {"5.5x8.5", 27},
    {"a3", 4},
    {"a3", 5},
    {"a4", 8},
    {"a4", 9},
    {"a5", 12},
    {"a5", 13},
    {"a6", 16},
    {"a6", 17},
    {"b4jis", 6},
    {"b4jis", 7},
    {"b5jis", 10},
    {"b5jis", 11},
    {"b6", 14},
    {"b6", 15},
    {"8x13", 59},
    {"8x13", 60},
    {"8.25x13", 28},
    {"8.5x13", 61},
    {"8.5x13", 62},
    {"com10env", 79},
    {"com10env", 53},
    {"monarchenv", 80},
    {"monarchenv", 52},
    {"dlenv", 83},
    {"dlenv", 32},
    {"c6env", 82},
    {"c6env", 33},
    {"c5env", 81},
    {"c5env", 31},
    {"chou3jenv", 100},
    {"chou4jenv", 101},
    {"you4jenv", 102},
    {"youchou3jenv", 117},
    {"youchou3jenv", 133},
    {"kaku2jenv", 115},
    {"8k", 63},
    {"8k", 64},
    {"16k", 65},
    {"16k", 66},
    {"postcard", 78},
    {"postcard", 34},
    {"doublepostcard", 71},
    {"doublepostcard", 70},
    {"custompapersize", 2},
    {"governmentlg", 85},
    {"governmentlg", 84},
    {"engquatro", 129},
    {"sra3", 130},
    {"sra4", 132},
    {"sra4", 131},
    {"11x14", 120},
    {"13x19.2", 124},
    {"13x19", 125},
    {"12.6x19.2", 122},
    {"12.6x18.5", 121},
    {"13x18", 123},
    {"226x310mm", 127},
    {"226x310mm", 126},
    {"310x432mm", 128},
    {"11x15", 134},
    {"11x15", 135},
    {"10x14", 136},
    {"10x14", 137},
};

// The reported value is compared as a whole, so exactly one bit may be set: 1u << 12 is thick,
// while bits 0 and 1 together match no row. The two tbl_ names are markers, not media.
// DeviceVocabulary.cpp compares them as text before reading the named table, so renaming one here
// means changing it there too.
const CodeRow kMediaTypeCurrent[] = {
    {"plain", 1u << 0},
    {"recycled", 1u << 1},
    {"special", 1u << 2},
    {"color", 1u << 3},
    {"letterhead", 1u << 4},
    {"preprinted", 1u << 5},
    {"prepunchedtab", 1u << 6},
    {"labels", 1u << 7},
    {"bond", 1u << 8},
    {"cardstock", 1u << 9},
    {"tabstock", 1u << 10},
    {"transparency", 1u << 11},
    {"thick", 1u << 12},
    {"plainduplexbackside", 1u << 13},
    {"thickduplexbackside", 1u << 14},
    {"thin", 1u << 15},
    {"glossy", 1u << 16},
    {"translucent", 1u << 17},
    {"backcopied", 1u << 18},
    {"color1", 1u << 19},
    {"color2", 1u << 20},
    {"postcard", 1u << 21},
    {"postcardduplexbackside", 1u << 22},
    {"tbl_mediatype_current2", 1u << 23},
    {"tbl_mediatype_customcurrent", 1u << 24},
    {"", 0},
};

// Byte 1 holding 0x08 is film. Byte 3 has no row for 0x20, so that value is passed over and the
// scan goes on. white, plain1, coated2 and coated3 have no row in kMediaTypeCodes, so a name found
// by bytes may have no code.
const BitRow kMediaTypeCurrent2[] = {
    {"white", 0, 0x01},
    {"yellow", 0, 0x02},
    {"green", 0, 0x04},
    {"blue", 0, 0x08},
    {"puple", 0, 0x10},
    {"ivory", 0, 0x20},
    {"orange", 0, 0x40},
    {"pink", 0, 0x80},
    {"red", 1, 0x01},
    {"gray", 1, 0x02},
    {"thick2", 1, 0x04},
    {"film", 1, 0x08},
    {"envelope", 1, 0x10},
    {"inkjetpostcard", 1, 0x20},
    {"hgplain", 1, 0x40},
    {"thick3", 1, 0x80},
    {"special2", 2, 0x01},
    {"special3", 2, 0x02},
    {"middlethick", 2, 0x04},
    {"special4", 2, 0x08},
    {"coated", 2, 0x10},
    {"thick2duplexbackside", 2, 0x20},
    {"thick3duplexbackside", 2, 0x40},
    {"plain1", 2, 0x80},
    {"plain2", 3, 0x01},
    {"coated2", 3, 0x02},
    {"coated3", 3, 0x04},
    {"special5", 3, 0x08},
    {"special6", 3, 0x10},
    {"glossy", 3, 0x40},
    {"glossycoated", 3, 0x80},
    {"thickglossycoated", 4, 0x01},
    {"matcoated", 4, 0x02},
    {"thickmatcoated", 4, 0x04},
    {"waterproof", 4, 0x08},
    {"thick4", 4, 0x10},
    {"thick4duplexbackside", 4, 0x20},
    {"plainandrecycled", 4, 0x40},
    {"", 0, 0},
};

// Code page 3 for id 0 is also what codePageOfCharset falls back to for ids without a row, such as
// 10 to 12. On Windows it stands for the calling thread's ANSI code page.
const NumberRow kCharsetCodePages[] = {
    {0, 3},    {1, 932},  {2, 1252},  {3, 1250}, {4, 1253},   {5, 1251},
    {6, 1254}, {7, 1257}, {8, 51936}, {9, 950},  {13, 51949},
};

// First step in decoding a device text: 2024 gives id 1, which kCharsetCodePages turns into 932. A
// number without a row ends as id 0, the same as 2.
const NumberRow kMibEnumCharsets[] = {
    {2, 0}, {2024, 1}, {2252, 2}, {2250, 3}, {2253, 4}, {2251, 5}, {2254, 6}, {2257, 7}, {2025, 8}, {2026, 9}, {38, 13},
};

}  // namespace

const Table<BitRow> tbl_mediatype_customcurrent = table(kCustomCurrent);
// These rows are built by a call during static initialization, so a static initializer in another
// source file cannot count on the table being filled yet. Both calls reach the same vector.
const Table<DimensionRow> tbl_papersize_dimension = {dimensionRows().data(), dimensionRows().size()};
const Table<PairRow> tbl_tray_displayname = table(kTrayDisplayNames);
const Table<CodeRow> tbl_memorysize = table(kMemorySizes);
const Table<CodeRow> tbl_mediatype_code = table(kMediaTypeCodes);
const Table<CodeRow> tbl_tray_code = table(kTrayCodes);
const Table<CodeRow> tbl_papersize_code = table(kPaperSizeCodes);
const Table<CodeRow> tbl_mediatype_current = table(kMediaTypeCurrent);
const Table<BitRow> tbl_mediatype_current2 = table(kMediaTypeCurrent2);
const Table<NumberRow> tbl_charset_codepage = table(kCharsetCodePages);
const Table<NumberRow> tbl_mibenum_charset = table(kMibEnumCharsets);

}  // namespace capsdb::device
