// OK with edits not saved into the watermark list: what counts as unsaved,
// and the three answers of the question.
#include "WatermarkCloseQuestion.h"
#include "WatermarkDialogFixture.h"

namespace {

class CloseQuestion : public WatermarkDialogTest {
 protected:
  WatermarkCloseQuestion question() { return WatermarkCloseQuestion(model_, nullptr, &meta_, store_); }
  void showStored() {
    for (const auto& setting : store_->getCurrentSettings()) set(setting.first, setting.second);
  }
  tesnav::msgbox::Record ask(std::vector<int> replies, int expected) {
    tesnav::msgbox::reset();
    tesnav::msgbox::scriptReplies(replies);
    EXPECT_EQ(question().confirmClose(), expected);
    const auto boxes = tesnav::msgbox::records();
    return boxes.empty() ? tesnav::msgbox::Record{} : boxes.front();
  }
};

TEST_F(CloseQuestion, OnlyContentCountsAsUnsaved) {
  EXPECT_FALSE(question().hasUnsavedChanges());
  set(u"wmk_nameid", u"other_id");
  set(u"wmk_textid", u"other_text");
  set(u"wmk_type", u"wmk_type_users");
  EXPECT_FALSE(question().hasUnsavedChanges());
  set(u"wmk_angle", u"12");
  EXPECT_TRUE(question().hasUnsavedChanges());
  EXPECT_EQ(question().getCurrentValue(u"wmk_angle"), u"12");
  EXPECT_EQ(question().getCurrentValue(u"no_such_setting"), u"");
}

TEST_F(CloseQuestion, APresetAsksToAddYesNoAndCancel) {
  set(u"wmk_text", u"Edited");
  set(u"wmk_positionx_inch", u"40");
  // Yes with a blank name: Add warns, the dialog stays open.
  set(u"wmk_namestring", u"");
  const tesnav::msgbox::Record box = ask({IDYES, IDOK}, IDCANCEL);
  EXPECT_EQ(box.text, wording(u"wmk_closewarncommentadd"));
  EXPECT_EQ(box.caption, wording(u"wmk_closewarntitle"));
  EXPECT_EQ(box.flags, UINT(MB_YESNOCANCEL));
  EXPECT_EQ(tesnav::msgbox::records().size(), 2u);
  EXPECT_EQ(tesnav::msgbox::records()[1].text, wording(u"wmk_addwarncommentnameblank"));
  // Cancel: nothing changes.
  ask({IDCANCEL}, IDCANCEL);
  EXPECT_EQ(value(u"wmk_text"), u"Edited");
  // No: the stored values come back, positions excepted.
  ask({IDNO}, IDNO);
  EXPECT_EQ(value(u"wmk_text"), u"SECRET");
  EXPECT_EQ(value(u"wmk_positionx_inch"), u"40");
  EXPECT_EQ(store_->getNames().size(), 3u);
  // Yes with a name: a new user watermark.
  set(u"wmk_text", u"Edited");
  set(u"wmk_namestring", u"Kept");
  ask({IDYES}, IDYES);
  EXPECT_EQ(store_->getCurrentName(), u"Kept");
  EXPECT_EQ(value(u"wmk_text"), u"Edited");
}

TEST_F(CloseQuestion, AUserEntryAsksToUpdate) {
  store_->select(u"Mine");
  showStored();
  set(u"wmk_text", u"Edited");
  EXPECT_EQ(ask({IDYES}, IDYES).text, wording(u"wmk_closewarncommentupdate"));
  EXPECT_EQ(store_->getCurrentSettings().at(u"wmk_text"), u"Edited");
  // Without wordings the keys stand in.
  meta_.lang = nullptr;
  const tesnav::msgbox::Record box = ask({IDCANCEL}, IDCANCEL);
  EXPECT_EQ(box.caption, u"wmk_closewarntitle");
  EXPECT_EQ(box.text, u"wmk_closewarncommentupdate");
}

}  // namespace
