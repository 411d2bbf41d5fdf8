/*
 * Picks the sheet on which a booklet holds two unreduced pages, from a fixed table: a5 gives a4,
 * while an unlisted size comes back unchanged.
 */
#include "BookletSheet.h"

std::u16string NonReductionBookletSheet(const std::u16string& documentSize) {
  static const struct {
    const char16_t* document;
    const char16_t* sheet;
  } kTwoUpSheets[] = {
      {u"letter", u"11x17"}, {u"5.5x8.5", u"letter"}, {u"a4", u"a3"},    {u"a5", u"a4"},
      {u"a6", u"a5"},        {u"b5jis", u"b4jis"},    {u"b6", u"b5jis"}, {u"16k", u"8k"},
  };
  for (const auto& row : kTwoUpSheets)
    if (documentSize == row.document) return row.sheet;
  return documentSize;
}
