#include "PlayedStates.h"

#include <cstring>
#include <utility>

#include "DrawingRecords.h"
#include "JobCore.h"

namespace {

constexpr int8_t kNone = -1;
constexpr int8_t kBrushSlot = 7;
constexpr int8_t kClipSlot = 8;

WORD codeOf(const BYTE* record) { return WORD(record[0] | (record[1] << 8)); }

DWORD lengthOf(const BYTE* record) {
  return DWORD(record[4]) | (DWORD(record[5]) << 8) | (DWORD(record[6]) << 16) | (DWORD(record[7]) << 24);
}

// The slot of each kept kind.
constexpr std::pair<WORD, int8_t> kKept[] = {
    {records::SetROP, 0},        {records::SetFillMode, 1},   {records::SetLineCap, 2},
    {records::SetLineJoin, 3},   {records::SetMiterLimit, 4}, {records::SetLineWidth, 5},
    {records::SetPalette, 6},    {records::SetNullBrush, kBrushSlot}, {records::SetDefaultClipPath, kClipSlot},
};

// The kinds whose play leaves every kept state alone.
constexpr WORD kNeutral[] = {
    records::SetFont,        records::BeginText,      records::EndText,         records::BeginFontHeader,
    records::EndFontHeader,  records::ReadFontHeader, records::BeginChar,       records::ReadChar,
    records::EndChar,        records::SetPageOrigin,  records::SetPageRotate,   records::SetPageScale,
    records::SetDefaultCTM,  records::DefineCoordinateSystem,                   records::SetClipMode,
    records::SetTextMatrix,
    records::SetCharShear,   records::SetCharBold,    records::SetVerticalText, records::SetNullPen,
    records::SetPenColor,    records::NewPath,        records::CloseSubpath,    records::PaintPath,
    records::RectanglePath,  records::LinePath,       records::BezierPath,      records::BeginPattern,
    records::PatternData,    records::EndPattern,     records::Text,
};

// What playing a record of each kind (every code is below 256) does. A
// plug-in's page event draws with states of its own, and a kind not known
// here may change anything: both drop all.
using Action = PlayedStates::Action;

struct Actions {
  Action of[256];
  constexpr Actions() : of() {
    for (WORD code : kNeutral) of[code].all = false;
    for (const auto& [code, slot] : kKept) of[code] = Action{slot, kNone, false};
    // An empty brush takes the colour space it is set in; a brush of a
    // colour or a pattern replaces it.
    of[records::SetPalette].drops = kBrushSlot;
    of[records::SetBrushColor] = Action{kNone, kBrushSlot, false};
    of[records::SetPatternBrush] = Action{kNone, kBrushSlot, false};
    // The default clip stays until a path becomes the clip; an image drawn
    // with a clip of its own is taken to change it too.
    for (WORD code : {records::SetClipPath, records::BeginImage, records::ImageData, records::EndImage})
      of[code] = Action{kNone, kClipSlot, false};
  }
};
constexpr Actions kActions;
constexpr Action kUnknown;

const Action& actionOf(WORD code) { return code < 256 ? kActions.of[code] : kUnknown; }

constexpr std::array<int8_t, 256> keptSlots() {
  std::array<int8_t, 256> slots{};
  for (WORD code = 0; code < 256; ++code) slots[code] = kActions.of[code].keeps;
  return slots;
}

}  // namespace

const std::array<int8_t, 256> PlayedStates::kSlotOf = keptSlots();

bool PlayedStates::played(CDocManagerIF& manager, const BYTE* records, DWORD length) {
  if (!manager.Draw(records, length)) {
    forget();
    return false;
  }
  for (DWORD pos = 0; pos < length;) {
    const DWORD left = length - pos;
    const BYTE* record = records + pos;
    const DWORD n = left >= records::kInnerHeader ? lengthOf(record) : 0;
    if (n < records::kInnerHeader || n > left) {
      forget();
      break;
    }
    const Action& action = actionOf(codeOf(record));
    if (action.keeps != kNone) {
      Kept& k = kept_[size_t(action.keeps)];
      k.length = n <= kMaxRecord ? n : 0;
      if (k.length) std::memcpy(k.bytes, record, n);
    }
    apply(action);
    pos += n;
  }
  return true;
}

void PlayedStates::apply(const Action& action) {
  if (action.all) forget();
  if (action.drops != kNone) kept_[size_t(action.drops)].length = 0;
}

void PlayedStates::forget() {
  for (Kept& k : kept_) k.length = 0;
}
