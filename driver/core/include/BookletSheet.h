// The sheet a non-reduction booklet prints on: the paper that holds two
// document pages side by side at their own size.
#pragma once

#include <string>

// The sheet for pages of `documentSize`; a size without a larger sheet is
// printed on as it is.
std::u16string NonReductionBookletSheet(const std::u16string& documentSize);
