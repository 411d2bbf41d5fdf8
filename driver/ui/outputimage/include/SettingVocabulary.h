// The setting words of the output image: every key and value the painter and
// its sketch objects test, pooled once and shared by all of them.
#pragma once
#include <array>
#include <map>

#include "SettingStringPool.h"

namespace outputimage {

// Pooled key -> pooled value, ordered by address.
typedef std::map<Word, Word> SettingMap;

class SettingVocabulary {
 public:
  static constexpr size_t kEntries = 61;
  // Every entry holds the pooled empty text until registerWords.
  SettingVocabulary();
  // Pools the 60 words of the table (key first, then its values) into the
  // first 60 entries; the last entry keeps the empty text.
  void registerWords();
  const std::array<Word, kEntries>& entries() const { return entries_; }

  // Keys.
  Word orientation, duplex, staple, punch, rotated, layout, pageorder, booklet, drawframeborder, colorbw, reduceenlarge,
      zoomvalue;
  // Values (a word used under several keys is one pooled text).
  Word portrait, landscape, off, on, opentoleft, opentotop;
  Word topleftslant, toprightslant, topleft, topright, twoAtTop, twoAtLeft, twoAtRight, twoAtCenter;
  Word threeAtTop, threeAtLeft, threeAtRight, fourAtTop, fourAtLeft, fourAtRight;
  Word onePage, twoPages, fourPages, sixPages, ninePages, sixteenPages;
  Word none, lefttoright, righttoleft, rightthendown, downthenright, leftthendown, downthenleft;
  Word color, blackandwhite, fittoprintsize, zoom;
  Word hundred;  // the zoom default "100"

 private:
  std::array<Word, kEntries> entries_;
};

}  // namespace outputimage
