// The name list and the Add, Update, Delete and Centering buttons of the
// watermark dialog: the warnings per refusal, the questions, and which
// values each of them puts back into the dialog.
#include "ControlAdapter.h"
#include "WatermarkAddCoordinator.h"
#include "WatermarkCenteringCoordinator.h"
#include "WatermarkDeleteCoordinator.h"
#include "WatermarkDialogFixture.h"
#include "WatermarkNamelistCoordinator.h"
#include "WatermarkUpdateCoordinator.h"

namespace {

// Plays the list control without a window: the test sets chosen, and the coordinator reads it
// through getValue() as the user's selection.
class ChosenName : public ControlAdapter {
 public:
  std::u16string getValue() override { return chosen; }
  std::u16string chosen;
};

using Coordinators = WatermarkDialogTest;

// Counts all boxes since the last reset, so callers reset the log before the action they check.
// The assertion on the count leaves only this helper, before boxes[0] is touched; the calling test
// goes on.
void expectOneWarning(const std::u16string& text, const std::u16string& caption) {
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(boxes.size(), 1u) << tesnav::utf8FromUtf16(text);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].caption, caption);
  EXPECT_EQ(boxes[0].flags, UINT(MB_OK | MB_ICONEXCLAMATION));
}

// A refused Add must leave both sides alone: the store keeps its names, and the dialog keeps what
// was typed so that it can be corrected.
TEST_F(Coordinators, AddWarnsForEachRefusalAndChangesNothing) {
  auto add = WatermarkAddCoordinator::create(u"Add", model_, nullptr, &meta_, store_);
  ASSERT_NE(add, nullptr);
  const std::u16string nameBlank = wording(u"wmk_addwarncommentnameblank");
  const std::u16string overlap = wording(u"wmk_addwarncommentoverlap");
  const std::u16string textBlank = wording(u"wmk_addwarncommenttextblank");
  // An empty wording would make different warnings equal and the comparisons below meaningless.
  ASSERT_FALSE(nameBlank.empty() || overlap.empty() || textBlank.empty());
  // Two refusals share one box, a line each, with the name's line before the text's.
  const struct {
    const char16_t* name;
    const char16_t* text;
    std::u16string warning;
  } cases[] = {
      {u"", u"", nameBlank + u"\n" + textBlank},   {u"", u"X", nameBlank},   {u"Mine", u"X", overlap},
      {u"Mine", u"", overlap + u"\n" + textBlank}, {u"New", u"", textBlank},
  };
  const WatermarkNameList names = store_->getNames();
  for (const auto& c : cases) {
    set(u"wmk_namestring", c.name);
    set(u"wmk_text", c.text);
    // Each case starts with an empty log, since expectOneWarning() wants exactly one box, and one
    // reply is scripted for it.
    tesnav::msgbox::reset();
    tesnav::msgbox::scriptReplies({IDOK});
    add->execute();
    expectOneWarning(c.warning, wording(u"dialog_warning"));
    EXPECT_EQ(store_->getNames(), names);
    EXPECT_EQ(value(u"wmk_text"), c.text);
  }
}

TEST_F(Coordinators, UpdateAsksFirstAndWarnsWithThePresetTextAlone) {
  auto update = WatermarkUpdateCoordinator::create(u"Update", model_, nullptr, &meta_, store_);
  // A preset with a blank name: only the preset text.
  set(u"wmk_namestring", u"");
  // Replies are used in the order of the boxes: Yes to the question, then OK to the warning.
  tesnav::msgbox::scriptReplies({IDYES, IDOK});
  update->execute();
  auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(boxes.size(), 2u);
  // The question names the stored entry and not the name typed, which is blank here.
  EXPECT_EQ(boxes[0].text, u"Secret");
  EXPECT_EQ(boxes[0].caption, wording(u"wmk_updateconfirmtitle"));
  EXPECT_EQ(boxes[0].flags, UINT(MB_YESNO));
  EXPECT_EQ(boxes[1].text, wording(u"wmk_updatewarncommentpreset"));

  // A user entry: No leaves store and dialog alone; Yes with nothing changed
  // is the overlap; a real change is stored.
  store_->select(u"Mine");
  // select() moves only the store, so its values are copied into the dialog by hand. Without this
  // the dialog would still hold the preset's values with the blank name.
  for (const auto& setting : store_->getCurrentSettings()) set(setting.first, setting.second);
  set(u"wmk_text", u"Changed");
  tesnav::msgbox::reset();
  tesnav::msgbox::scriptReplies({IDNO});
  update->execute();
  EXPECT_EQ(tesnav::msgbox::records().size(), 1u);
  EXPECT_EQ(store_->getCurrentSettings().at(u"wmk_text"), u"T Mine");
  tesnav::msgbox::reset();
  tesnav::msgbox::scriptReplies({IDYES});
  update->execute();
  // The one box is the question; a successful update shows nothing more.
  EXPECT_EQ(tesnav::msgbox::records().size(), 1u);
  EXPECT_EQ(store_->getCurrentSettings().at(u"wmk_text"), u"Changed");
  tesnav::msgbox::reset();
  tesnav::msgbox::scriptReplies({IDYES, IDOK});
  // The same values again: the dialog now equals the stored entry, which the store refuses as an
  // overlap.
  update->execute();
  boxes = tesnav::msgbox::records();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, wording(u"wmk_updatewarncommentoverlap"));
}

// One run through the list Secret, Mine, Other: choose Mine, add Third, delete it again. The
// positions set by the test must survive the first two steps and be replaced by the stored ones in
// the last.
TEST_F(Coordinators, ChoosingAddingAndUpdatingKeepThePositionsDeletingDoesNot) {
  auto names = WatermarkNamelistCoordinator::create(u"wmk_namelist", model_, nullptr, store_);
  auto chosen = std::make_shared<ChosenName>();
  names->setControlAdapter(chosen);
  names->update();
  names->onValueChanged();
  chosen->chosen = value(u"wmk_namelist");
  // onSelect() gives 2 when the choice is already current, 0 when it was applied and 1 when it was
  // refused, as the calls below show.
  EXPECT_EQ(names->onSelect(), 2);  // the name shown already: nothing applied
  // The millimetre values match the inch values times 2.54: 150 gives 381, and -20 gives -50.8,
  // rounded to -51.
  const std::pair<const char16_t*, const char16_t*> positions[] = {{u"wmk_positionx_inch", u"150"},
                                                                   {u"wmk_positiony_inch", u"-20"},
                                                                   {u"wmk_positionx_mm", u"381"},
                                                                   {u"wmk_positiony_mm", u"-51"}};
  for (const auto& p : positions) set(p.first, p.second);
  const auto expectPositions = [&] {
    for (const auto& p : positions) EXPECT_EQ(value(p.first), p.second) << tesnav::utf8FromUtf16(p.first);
  };

  chosen->chosen = u"Mine";
  EXPECT_EQ(names->onSelect(), 0);
  EXPECT_EQ(store_->getCurrentName(), u"Mine");
  EXPECT_EQ(value(u"wmk_text"), u"T Mine");
  expectPositions();

  set(u"wmk_namestring", u"Third");
  set(u"wmk_text", u"T3");
  WatermarkAddCoordinator::create(u"Add", model_, nullptr, &meta_, store_)->execute();
  EXPECT_EQ(store_->getCurrentName(), u"Third");
  // Add asks nothing when it succeeds, so the log is still empty since SetUp().
  EXPECT_TRUE(tesnav::msgbox::records().empty());
  expectPositions();

  tesnav::msgbox::scriptReplies({IDYES});
  WatermarkDeleteCoordinator::create(u"Delete", model_, nullptr, &meta_, store_)->execute();
  EXPECT_EQ(tesnav::msgbox::records().at(0).caption, wording(u"wmk_deleteconfirmtitle"));
  // Third was the last row, so the row before it becomes current.
  EXPECT_EQ(store_->getCurrentName(), u"Other");
  EXPECT_EQ(value(u"wmk_text"), u"T Other");
  // Deleting puts back the positions of Other as well: 10, and 25 for 25.4, in place of the 150
  // and 381 set above.
  EXPECT_EQ(value(u"wmk_positionx_inch"), u"10");
  EXPECT_EQ(value(u"wmk_positionx_mm"), u"25");

  // A name the data model refuses puts the control back.
  caps_.items.erase(u"wmk_namelist");
  chosen->chosen = u"Secret";
  EXPECT_EQ(names->onSelect(), 1);
  EXPECT_EQ(store_->getCurrentName(), u"Other");
}

// The current entry is the preset. The question comes first in either case, and the refusal is
// shown only after Yes.
TEST_F(Coordinators, DeleteOfAPresetWarnsAndNoKeepsEverything) {
  auto remove = WatermarkDeleteCoordinator::create(u"Delete", model_, nullptr, &meta_, store_);
  const WatermarkNameList names = store_->getNames();
  tesnav::msgbox::scriptReplies({IDNO});
  remove->execute();
  EXPECT_EQ(tesnav::msgbox::records().size(), 1u);
  tesnav::msgbox::reset();
  tesnav::msgbox::scriptReplies({IDYES, IDOK});
  remove->execute();
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, wording(u"wmk_deletewarncomment"));
  EXPECT_EQ(boxes[1].caption, wording(u"dialog_warning"));
  EXPECT_EQ(store_->getNames(), names);
}

TEST_F(Coordinators, CenteringZeroesInchAndMillimetrePositionsInOrder) {
  set(u"wmk_positionx_inch", u"12");
  set(u"wmk_positiony_mm", u"7");
  // Only the writes made by execute() are to be compared.
  caps_.calls.clear();
  WatermarkCenteringCoordinator::create(u"Centering", model_, nullptr, &meta_)->execute();
  // All four positions are written, whatever they held before, both inch values ahead of the
  // millimetre ones.
  EXPECT_EQ(caps_.calls, (std::vector<std::string>{"set wmk_positionx_inch=0", "set wmk_positiony_inch=0",
                                                   "set wmk_positionx_mm=0", "set wmk_positiony_mm=0"}));
}

}  // namespace
