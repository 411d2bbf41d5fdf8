// Choices and texts kept in the user's storage rather than in the settings,
// on a headless screen: options from the definition or from a stored list,
// the stored value selected and written back as the user picks or types,
// and a changed local document marked for the disk.
#include <gtest/gtest.h>

#include "BmpImage.h"
#include "ComboBoxComponent.h"
#include "ControlFixture.h"
#include "EditBoxComponent.h"
#include "ListBoxComponent.h"
#include "commctrl.h"
#include "ListBoxListener.h"
#include "LocalStorage.h"
#include "PickOneConfigCoordinator.h"
#include "StorageFileAccess.h"
#include "StoragePathHelpers.h"
#include "StringConfigCoordinator.h"
#include "TextConfigListener.h"
#include "UriValues.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

using Options = std::vector<std::u16string>;

// Gives each test a storage with a paper list in a local document and a list of refused words
// among the temporary values. Tests build a coordinator over it, attach a control and let
// notifyUpdate() fill that control.
class StoredChoices : public ControlFixture {
 protected:
  void SetUp() override {
    InitCommonControls();
    ControlFixture::SetUp();
    storage_ = std::shared_ptr<LocalStorage>(LocalStorage::create(u"Tesnav Driver", u"storedchoice", &base_));
    Json::Value papers(Json::arrayValue);
    for (const char* paper : {"A4", "Letter", "Legal"}) papers.append(paper);
    (*storage_->getOrInsertDocument(u"gui/user", u"lists"))["papers"] = papers;
    storage_->tempDocument["words"].append("secret");
  }
  // Wires a box in the order the tests rely on: window first, then adapter, then the whole GUI. It
  // stays empty until the caller runs notifyUpdate(). root() gets a raw pointer only, so the
  // caller has to hold the result.
  std::shared_ptr<ComboBoxComponent> comboFor(const std::shared_ptr<PickOneConfigCoordinator>& coordinator) {
    auto box =
        ComboBoxComponent::create(coordinator->name(), {10, 10, 120, 22, 0}, screen_, coordinator, pool_, &meta_);
    root() = box.get();
    box->updateText();
    coordinator->setControlAdapter(std::make_shared<ComboBoxAdapter>(box));
    coordinator->setWholeGui(box);
    return box;
  }
  std::u16string stored(const std::u16string& uri) { return readTextByUri(storage_.get(), uri); }

  // Stays ahead of storage_, which works through its address and so has to be destroyed first.
  FolderStorageFileAccess base_;
  std::shared_ptr<LocalStorage> storage_;
};

TEST_F(StoredChoices, PlainTextsAreShownAndStoredAsTheyStand) {
  const std::u16string store = u"local:gui/user/choices?path=.paper";
  writeStorageByUri(storage_.get(), store, u"Letter");
  // The second option holds two lines and becomes two entries, so two options give three entries.
  auto coordinator = PickOneConfigCoordinator::create(u"paper", model_, screen_, storage_,
                                                      Options{u"A4", u"Letter\nLegal"}, store, false);
  auto box = comboFor(coordinator);
  model_->notifyUpdate();
  EXPECT_EQ((std::vector<std::u16string>{u"A4", u"Letter", u"Legal"}), tesnav::ui::items(box->getHwnd()));
  // In this mode an entry's key is its position: "Letter" is at 1.
  EXPECT_EQ(u"1", box->selectedItem());
  // Neither the direct write at the start nor this first round marks the document as changed; only
  // the user's pick below does.
  EXPECT_TRUE(storage_->changedDocuments().empty());  // the value written back is the one stored

  tesnav::ui::selectItem(box->getHwnd(), 2);
  EXPECT_EQ(u"Legal", stored(store));  // the line, not its position
  EXPECT_EQ(1u, storage_->changedDocuments().count({u"gui/user", u"choices"}));

  // A stored text that is no entry selects the first one and stays as it was.
  writeStorageByUri(storage_.get(), store, u"Tabloid");
  model_->notifyUpdate();
  EXPECT_EQ(u"0", box->selectedItem());
  // Falling back to the first entry is a matter of display and must not overwrite the user's text.
  EXPECT_EQ(u"Tabloid", stored(store));
}

TEST_F(StoredChoices, ListedOptionsAreReadOnceAndWordingsReferredTo) {
  const std::u16string store = u"temp:.paper_choice";
  // With the last argument true, the option itself is the entry's key, so selectedItem() gives
  // "Letter" further down and not "1".
  auto coordinator = PickOneConfigCoordinator::create(u"paper", model_, screen_, storage_,
                                                      u"local:gui/user/lists?path=.papers", store, true);
  auto box = comboFor(coordinator);
  model_->notifyUpdate();
  EXPECT_EQ(3u, tesnav::ui::items(box->getHwnd()).size());
  tesnav::ui::selectItem(box->getHwnd(), 1);
  EXPECT_EQ(u"Letter", stored(store));
  EXPECT_TRUE(storage_->changedDocuments().empty());  // temporary values never reach the disk

  (*storage_->getDocument(u"gui/user", u"lists"))["papers"].append("B5");
  model_->notifyUpdate();
  // The list in the storage now has four papers, but the coordinator keeps the three it read
  // first, and the selection survives the round.
  EXPECT_EQ(3u, tesnav::ui::items(box->getHwnd()).size());
  EXPECT_EQ(u"Letter", box->selectedItem());
}

TEST_F(StoredChoices, WithoutAStoreNothingIsSelectedOrKept) {
  auto coordinator =
      PickOneConfigCoordinator::create(u"paper", model_, screen_, storage_, Options{u"A4", u"B5"}, u"", false);
  auto box = comboFor(coordinator);
  model_->notifyUpdate();
  EXPECT_EQ(-1, tesnav::ui::selection(box->getHwnd()));
  tesnav::ui::selectItem(box->getHwnd(), 1);
  // The pick lives on in the coordinator alone; no document is touched by it.
  EXPECT_EQ(u"B5", coordinator->currentValue());
  EXPECT_TRUE(storage_->changedDocuments().empty());
}

TEST_F(StoredChoices, OptionListsComeFromEveryKindOfResourceUri) {
  storage_->tempDocument["sizes"].append("S");
  storage_->tempDocument["sizes"].append(7);  // not a text: skipped
  Json::Value page;
  // The page has a list of its own and one inside a module, both called "items". The URI with
  // "/comment" after the page name reaches the module's list, the one without it the page's. The
  // ".dij" of the document's name is left out of the URI.
  page["modules"][0]["name"] = "comment";
  page["modules"][0]["items"].append("one");
  page["items"].append("top");
  *storage_->getOrInsertDocument(u"gui/layout", u"page_lists.dij") = page;
  struct Case {
    const char16_t* uri;
    std::vector<std::u16string> options;
  };
  const Case cases[] = {
      {u"local:gui/user/lists?path=.papers", {u"A4", u"Letter", u"Legal"}},
      {u"temp:.sizes", {u"S"}},
      {u"layout:page_lists?path=.items", {u"top"}},
      {u"layout:page_lists/comment?path=.items", {u"one"}},
      {u"local:gui/user/lists", {}},  // a whole document is no list
      {u"local:gui/user/missing?path=.papers", {}},
      {u"A4", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.options, PickOneConfigCoordinator::readOptionList(storage_.get(), c.uri))
        << std::string(c.uri, c.uri + 8);
}

TEST_F(StoredChoices, AUriOutsideTheStorageIsRefused) {
  for (const char16_t* uri :
       {u"local:../../etc/notes?path=.a", u"local:gui/../../x?path=.a", u"local:gui/..?path=.a"}) {
    // Writing and reading use the same URI, so had the write gone through anywhere, the "x" would
    // come back here.
    writeStorageByUri(storage_.get(), uri, u"x");
    EXPECT_EQ(u"", stored(uri));
  }
}

TEST_F(StoredChoices, OptionsShowTheirPicturesWhereTheStorageHasOne) {
  std::vector<BYTE> picture;
  // Eight pixels of three bytes make rows of 24, already a multiple of four, so 8 * 8 * 3 bytes
  // need no padding.
  encodeBmpImage(std::vector<BYTE>(8 * 8 * 3, 0x80), 8, 8, 24, picture);
  ASSERT_TRUE(storage_->writeFile(picture, u"gui/img", u"paper_A4.bmp"));
  ASSERT_TRUE(storage_->writeFile({'B', 'M', 1, 2, 3}, u"gui/img", u"paper_Legal.bmp"));  // cut short: no picture
  auto coordinator = PickOneConfigCoordinator::create(u"paper", model_, screen_, storage_,
                                                      Options{u"A4", u"Letter", u"Legal"}, u"", true);
  // The storage is passed as an extra argument here, unlike in comboFor(), so that the box can
  // look for a picture named after the feature and the option.
  auto box = ComboBoxComponent::create(u"paper", {10, 10, 120, 22, 0}, screen_, coordinator, pool_, &meta_, storage_);
  root() = box.get();
  box->updateText();
  coordinator->setControlAdapter(std::make_shared<ComboBoxAdapter>(box));
  model_->notifyUpdate();
  // One picture made: the short file is none.
  auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(box->getHwnd(), CBEM_GETIMAGELIST, 0, 0));
  ASSERT_NE(nullptr, list);
  // "Letter" has no file and the one for "Legal" is unusable, which leaves the picture for A4. All
  // three entries are still listed.
  EXPECT_EQ(1, ImageList_GetImageCount(list));
  EXPECT_EQ(3u, tesnav::ui::items(box->getHwnd()).size());
}

TEST_F(StoredChoices, ListBoxLinesIndentAndWidenTheListOnly) {
  auto owner = PickOneConfigCoordinator::create(u"trays", model_, screen_, storage_, Options{u"tray1"}, u"", true);
  auto box = ListBoxComponent::create(u"trays", {10, 10, 120, 80, 0}, screen_, owner, pool_, &meta_);
  root() = box.get();
  box->updateText();
  box->insertItem(u"a", u"short");
  // Measured with the short line only, as the base for the comparison after the long one is added.
  const int32_t narrow = box->horizontalExtent();
  box->indent();
  box->indent();
  // Splitting at "|" gives three lines, the empty one in the middle included; the separator at the
  // end adds no fourth. Two levels of indent put four spaces before each, even the empty one,
  // while the line inserted earlier stays as it was.
  box->insertLines(u"x", u"a much longer line||b|", u"|");
  EXPECT_EQ((std::vector<std::u16string>{u"short", u"    a much longer line", u"    ", u"    b"}),
            tesnav::ui::items(box->getHwnd()));
  EXPECT_GT(box->horizontalExtent(), narrow);
  box->selectItem(u"x0");
  EXPECT_EQ(3, tesnav::ui::selection(box->getHwnd()));  // the last line of the option
  box->insertItem(u"b", u"s");
  // Inserting another entry must not move the selection.
  EXPECT_EQ(u"x0", box->selectedItem());
  box->setHorizontalExtent(40, true);
  box->resetItems();
  // Clearing the items brings back the width set by the call above, not one measured from the
  // lines that are gone.
  EXPECT_EQ(40, box->horizontalExtent());

  // Takes back both indents, so the tray names below carry no leading spaces.
  box->outdent();
  box->outdent();
  ListBoxListener listener(box);
  // The flag marks an unavailable option, which gets no line. That is why the step from tray3
  // wraps to tray2 and not to tray1.
  listener.addItem(u"tray1", true);
  listener.addKeyedItem(u"tray2", u"Tray 2", false);
  listener.addKeyedItem(u"tray3", u"Tray 3", false);
  EXPECT_EQ((std::vector<std::u16string>{u"Tray 2", u"Tray 3"}), tesnav::ui::items(box->getHwnd()));
  listener.setValue(u"tray3");
  listener.activate();
  EXPECT_EQ(u"tray2", listener.getValue());  // after the last comes the first
}

TEST_F(StoredChoices, TypedTextIsStoredAtOnceAndRefusedWordsComeFromTheirList) {
  const std::u16string uri = u"local:gui/user/comment?path=.text";
  writeStorageByUri(storage_.get(), uri, u"Draft");
  StringConfigCoordinator::Limits limits;
  // Leaves room for both texts of this test, so the refusal of "secret" cannot come from its
  // length.
  limits.maximum = 20;
  auto coordinator =
      StringConfigCoordinator::create(u"comment", model_, screen_, storage_, uri, limits, u"temp:.words");
  auto box = EditBoxComponent::create(u"comment", {10, 10, 120, 14, 0}, screen_, coordinator, pool_, nullptr, false);
  root() = box.get();
  box->updateText();
  coordinator->setControlAdapter(EditBoxComponent::makeAdapter(box));
  model_->notifyUpdate();
  EXPECT_EQ(u"Draft", box->getText());

  SetFocus(box->getHwnd());
  // Puts the caret behind "Draft", so the typed character is appended.
  tesnav::ui::key(VK_END);
  tesnav::ui::type(u"!");
  // No notifyUpdate() is needed in between: the keystroke itself carries the text into the
  // storage.
  EXPECT_EQ(u"Draft!", stored(uri));
  EXPECT_EQ(1u, storage_->changedDocuments().count({u"gui/user", u"comment"}));
  EXPECT_EQ(0, box->validate());
  box->setText(u"secret");
  // "secret" is on the temporary list filled in SetUp(), which the coordinator was given as its
  // last argument.
  EXPECT_EQ(1, box->validate());

  // Changed elsewhere: the box follows at the next round of changes.
  writeStorageByUri(storage_.get(), uri, u"Final");
  model_->refresh(false, false);
  EXPECT_EQ(u"Final", box->getText());
}

TEST_F(StoredChoices, AReadOnlyTextShowsAStoredListAsLines) {
  auto text = EditBoxComponent::create(u"notes", {10, 10, 120, 40, 0}, screen_, {}, pool_, nullptr, false);
  text->updateText();
  auto coordinator = StringConfigCoordinator::create(u"notes", model_, screen_, storage_,
                                                     u"local:gui/user/lists?path=.papers", {}, u"");
  // Only the listener is attached to the coordinator; the edit box was created without an owner.
  auto listener = std::make_shared<TextConfigListener>(text);
  coordinator->setControlAdapter(listener);
  model_->notifyUpdate();
  // Each element of the array becomes a line with its own line end, the last one included.
  EXPECT_EQ(u"A4\r\nLetter\r\nLegal\r\n", text->readWindowText());
  // The listener passes text one way: it reports nothing back although the window is full.
  EXPECT_EQ(u"", listener->getText());
}

}  // namespace
