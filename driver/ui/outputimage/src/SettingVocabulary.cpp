/*
 * Holds the words used for setting keys and values, both as named members and as a table in fixed
 * order. The constructor only gives them a common start value; registerWords then fetches the real
 * ones from the pool. The pool hands out one entry per text, so a member and the table entries
 * with the same text are the same word, and code can tell settings apart by comparing words.
 */
#include "SettingVocabulary.h"

namespace outputimage {
namespace {

// The words in table order: each key, then its values.
const char16_t* const kWords[60] = {
    u"orientation",
    u"portrait",
    u"landscape",
    u"duplex",
    u"off",
    u"opentoleft",
    u"opentotop",
    u"staple",
    u"off",
    u"topleftslant",
    u"toprightslant",
    u"topleft",
    u"topright",
    u"2attop",
    u"2atleft",
    u"2atright",
    u"2atcenter",
    u"punch",
    u"off",
    u"2attop",
    u"2atleft",
    u"2atright",
    u"3attop",
    u"3atleft",
    u"3atright",
    u"4attop",
    u"4atleft",
    u"4atright",
    u"rotated",
    u"off",
    u"on",
    u"layout",
    u"1pagepersheet",
    u"2pagespersheet",
    u"4pagespersheet",
    u"6pagespersheet",
    u"9pagespersheet",
    u"16pagespersheet",
    u"pageorder",
    u"none",
    u"lefttoright",
    u"righttoleft",
    u"rightthendown",
    u"downthenright",
    u"leftthendown",
    u"downthenleft",
    u"booklet",
    u"off",
    u"on",
    u"drawframeborder",
    u"off",
    u"on",
    u"colorbw",
    u"color",
    u"blackandwhite",
    u"reduceenlarge",
    u"off",
    u"fittoprintsize",
    u"zoom",
    u"zoomvalue",
};

}  // namespace

// Gives every member and table entry the same word, so none is left unset. Until registerWords has
// run, the members all compare equal and no setting can be told from another.
SettingVocabulary::SettingVocabulary() {
  Word empty = pool(u"");
  entries_.fill(empty);
  orientation = duplex = staple = punch = rotated = layout = pageorder = booklet = drawframeborder = colorbw =
      reduceenlarge = zoomvalue = empty;
  portrait = landscape = off = on = opentoleft = opentotop = empty;
  topleftslant = toprightslant = topleft = topright = twoAtTop = twoAtLeft = twoAtRight = twoAtCenter = empty;
  threeAtTop = threeAtLeft = threeAtRight = fourAtTop = fourAtLeft = fourAtRight = empty;
  onePage = twoPages = fourPages = sixPages = ninePages = sixteenPages = empty;
  none = lefttoright = righttoleft = rightthendown = downthenright = leftthendown = downthenleft = empty;
  color = blackandwhite = fittoprintsize = zoom = hundred = empty;
}

// Has to run before the sketches are built, because their constructors copy default words from
// here and would keep the old ones. Running it again yields the same words.
void SettingVocabulary::registerWords() {
  // The 60 must match the size of kWords, and entries_ must hold that many. Texts that occur under
  // several keys share one word: entries_[4] under duplex and entries_[8] under staple are both
  // the member off.
  for (size_t i = 0; i < 60; ++i) entries_[i] = pool(kWords[i]);
  orientation = pool(u"orientation"), portrait = pool(u"portrait"), landscape = pool(u"landscape");
  duplex = pool(u"duplex"), off = pool(u"off"), opentoleft = pool(u"opentoleft"), opentotop = pool(u"opentotop");
  staple = pool(u"staple"), topleftslant = pool(u"topleftslant"), toprightslant = pool(u"toprightslant");
  // A C++ name cannot begin with a digit, so 2attop becomes twoAtTop, and likewise 1pagepersheet
  // becomes onePage.
  topleft = pool(u"topleft"), topright = pool(u"topright"), twoAtTop = pool(u"2attop");
  twoAtLeft = pool(u"2atleft"), twoAtRight = pool(u"2atright"), twoAtCenter = pool(u"2atcenter");
  punch = pool(u"punch"), threeAtTop = pool(u"3attop"), threeAtLeft = pool(u"3atleft");
  threeAtRight = pool(u"3atright"), fourAtTop = pool(u"4attop"), fourAtLeft = pool(u"4atleft");
  fourAtRight = pool(u"4atright");
  rotated = pool(u"rotated"), on = pool(u"on");
  layout = pool(u"layout"), onePage = pool(u"1pagepersheet"), twoPages = pool(u"2pagespersheet");
  fourPages = pool(u"4pagespersheet"), sixPages = pool(u"6pagespersheet"), ninePages = pool(u"9pagespersheet");
  sixteenPages = pool(u"16pagespersheet");
  pageorder = pool(u"pageorder"), none = pool(u"none"), lefttoright = pool(u"lefttoright");
  righttoleft = pool(u"righttoleft"), rightthendown = pool(u"rightthendown");
  downthenright = pool(u"downthenright"), leftthendown = pool(u"leftthendown");
  downthenleft = pool(u"downthenleft");
  booklet = pool(u"booklet"), drawframeborder = pool(u"drawframeborder");
  colorbw = pool(u"colorbw"), color = pool(u"color"), blackandwhite = pool(u"blackandwhite");
  reduceenlarge = pool(u"reduceenlarge"), fittoprintsize = pool(u"fittoprintsize"), zoom = pool(u"zoom");
  // The word for 100 is not in the table, where zoomvalue comes last and has no values after it.
  zoomvalue = pool(u"zoomvalue"), hundred = pool(u"100");
}

}  // namespace outputimage
