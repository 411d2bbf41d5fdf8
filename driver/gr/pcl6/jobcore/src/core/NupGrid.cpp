// The N-up parameter grids of posters and of pages per sheet.
#include "JobCore.h"

// Looks the count up by exact match, so one without a row, such as 3, yields a default NupGrid
// instead of the nearest grid. Six tiles give 3 rows by 2 columns.
NupGrid posterGrid(int32_t tileCount) {
  static const struct {
    int32_t count, rows, columns;
  } kRows[] = {{1, 1, 1}, {2, 2, 1}, {4, 2, 2}, {6, 3, 2}, {8, 4, 2}, {9, 3, 3}, {16, 4, 4}, {25, 5, 5}};
  for (const auto& row : kRows)
    if (row.count == tileCount) return NupGrid{row.rows, row.columns};
  return NupGrid{};
}

// Six pages give 2 rows by 3 columns, the transpose of the poster grid.
NupGrid pagesPerSheetGrid(int32_t pagesPerSheet) {
  static const struct {
    int32_t count, rows, columns;
  } kRows[] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4}, {25, 5, 5}};
  for (const auto& row : kRows)
    if (row.count == pagesPerSheet) return NupGrid{row.rows, row.columns};
  return NupGrid{};
}
