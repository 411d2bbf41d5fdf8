// The constant vocabulary tables of the device side: how paper sizes, trays,
// media types and memory sizes that the printer reports are named in the
// model's vocabulary. Every lookup scans from the first row, so duplicates
// and row order are part of the data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace capsdb::device {

// A byte position of a bit block and the one bit value it must hold.
struct BitRow {
  const char* name;
  uint8_t index;
  uint8_t bit;
};
// A device code (or a megabyte threshold, or a bit value) and its name.
struct CodeRow {
  const char* name;
  uint32_t code;
};
// Sizes in tenths of a millimetre: `first` is compared with the first size
// the device reports, `second` with the second.
struct DimensionRow {
  const char* name;
  uint32_t first;
  uint32_t second;
};
// A tray name as the device displays it and the driver's tray name.
struct PairRow {
  const char* display;
  const char* tray;
};

template <typename Row>
struct Table {
  const Row* rows;
  size_t count;
  const Row* begin() const { return rows; }
  const Row* end() const { return rows + count; }
};

// Bit rows end with a terminator (empty name), as does tbl_mediatype_current.
extern const Table<BitRow> tbl_mediatype_customcurrent;    // 9 rows
extern const Table<DimensionRow> tbl_papersize_dimension;  // 87 rows
extern const Table<PairRow> tbl_tray_displayname;          // 27 rows
extern const Table<CodeRow> tbl_memorysize;                // 13 rows, megabytes
extern const Table<CodeRow> tbl_mediatype_code;            // 65 rows
extern const Table<CodeRow> tbl_tray_code;                 // 16 rows
extern const Table<CodeRow> tbl_papersize_code;            // 75 rows
extern const Table<CodeRow> tbl_mediatype_current;         // 26 rows, bit values
extern const Table<BitRow> tbl_mediatype_current2;         // 39 rows

// Character-set ids of device texts and their Windows code pages
// (3 = the thread's ANSI code page), and the IANA MIBenum numbers the
// device names its character sets by, with their ids.
struct NumberRow {
  uint32_t from;
  uint32_t to;
};
extern const Table<NumberRow> tbl_charset_codepage;  // 11 rows: id -> code page
extern const Table<NumberRow> tbl_mibenum_charset;   // 11 rows: MIBenum -> id

}  // namespace capsdb::device
