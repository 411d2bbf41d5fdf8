// A named dialog run as a user would: modal, centred on its owner, Escape
// and the close box undo what changed while it was open, OK keeps it.
#include <gtest/gtest.h>

#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "LayoutRepository.h"
#include "LocalStorage.h"
#include "MetaDataAdapter.h"
#include "ScreenWindow.h"
#include "StorageFileAccess.h"
#include "SubDialog.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// A test queues what happens inside the dialog with changeThen() or onModal(), then starts the
// dialog and checks the value, the document and the snapshot count afterwards.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::ui::reset();
    caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
    local_ = std::shared_ptr<LocalStorage>(LocalStorage::create(u"Tesnav Driver", u"printer1", &storage_));
    repository_ = std::make_shared<LayoutRepository>(local_, u"gui/layout");
    // The dialog finds its layout under this name, and the queued scripts match the open window by
    // it too. If it fails here, the test body is not run.
    ASSERT_TRUE(repository_->getDefinition(u"dialog_test", R"({"type": "Screen::Dialog", "name": "dialog_test"})"));
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    context_.metaData = &meta_;
    context_.layoutRepository = repository_;
    context_.featureAccess = access_;
    context_.localStorage = local_;
    owner_ = CreateWindowExW(0, u"Static", u"owner", WS_OVERLAPPED | WS_VISIBLE, 100, 80, 640, 480, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    // A script whose dialog did not open would otherwise still be waiting in the next test.
    tesnav::ui::clearModalScripts();
  }
  // While the dialog is open: a value and a document change, then the user's action.
  void changeThen(const std::function<void(HWND)>& action) {
    // doModal() returns only after the dialog has closed, so the work is queued beforehand. The
    // action is captured by value because the caller's temporary is gone by the time the script
    // runs.
    tesnav::ui::onModal(u"dialog_test", [this, action](HWND dialog) {
      ScreenWindow* screen = ScreenWindow::fromWindow(dialog);
      ASSERT_TRUE(screen && screen->dataModel());
      screen->dataModel()->watchFeature(u"duplex");
      // The value goes through the dialog's own model and the note straight into the storage, so
      // an undo has to cover both.
      screen->dataModel()->setValue(u"duplex", u"on", true);
      (*local_->getOrInsertDocument(u"gui/main", u"documentproperties_defaults"))["note"] = "changed";
      const RECT d = tesnav::ui::windowRect(dialog), o = tesnav::ui::windowRect(owner_);
      // The horizontal and vertical distances between the two centres, added up. The owner, at
      // 100, 80 and 640 by 480, has its centre at 420, 320; halving whole numbers may be off by a
      // little, hence the tolerance of 2.
      centreOffset_ = (d.left + d.right) / 2 - (o.left + o.right) / 2 + (d.top + d.bottom) / 2 - (o.top + o.bottom) / 2;
      // Comes last because it closes the dialog, whose window can then no longer be measured.
      action(dialog);
    });
  }
  // Asks with getDocument(), which may give null, so that the check does not itself create the
  // document.
  bool noteKept() {
    const Json::Value* document = local_->getDocument(u"gui/main", u"documentproperties_defaults");
    return document && document->isMember("note");
  }

  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  FolderStorageFileAccess storage_;
  std::shared_ptr<LocalStorage> local_;
  std::shared_ptr<LayoutRepository> repository_;
  std::shared_ptr<FeatureAccess> access_;
  GuiContext context_;
  HWND owner_ = nullptr;
  // Starts far outside the tolerance, so a script that did not run fails the centring check.
  int centreOffset_ = 1000;
};

TEST_F(Dialogs, EscapeAndTheCloseBoxUndoEveryRun) {
  auto dialog = std::make_shared<SubDialog>(u"dialog_test", context_, owner_);
  changeThen([](HWND window) {
    SetFocus(window);  // the dialog has no controls of its own to hold the focus
    tesnav::ui::key(VK_ESCAPE);
  });
  dialog->doModal();
  EXPECT_FALSE(dialog->getResult());
  EXPECT_LE(std::abs(centreOffset_), 2);
  EXPECT_EQ(u"off", caps_.items[u"duplex"].current);
  EXPECT_FALSE(noteKept());
  // The snapshot taken for the run is gone once the dialog has closed; a leftover would upset the
  // next run.
  EXPECT_EQ(0u, local_->snapshotCount());
  EXPECT_FALSE(dialog->getWindow());

  // The same dialog, run again, can be cancelled again.
  changeThen([](HWND window) { tesnav::ui::closeBox(window); });
  dialog->doModal();
  EXPECT_FALSE(dialog->getResult());
  EXPECT_EQ(u"off", caps_.items[u"duplex"].current);
  EXPECT_FALSE(noteKept());
  EXPECT_TRUE(tesnav::ui::failures().empty());
}

TEST_F(Dialogs, ADialogWiderThanItsOwnerAtTheScreensEdgeStaysOnTheScreen) {
  // Plain centring on an owner this small would give negative positions: taken as pixels, a width
  // of 500 around a centre at 60 starts at -190. The dialog is moved to 0, 0 instead.
  SetWindowPos(owner_, nullptr, 0, 0, 120, 80, SWP_NOZORDER);
  auto dialog = std::make_shared<SubDialog>(u"dialog_test", context_, owner_);
  dialog->setSize(500, 300);
  RECT shown{};
  tesnav::ui::onModal(u"dialog_test", [&](HWND window) {
    // Measured while the dialog is open, since its window no longer exists after doModal().
    shown = tesnav::ui::windowRect(window);
    tesnav::ui::closeBox(window);
  });
  dialog->doModal();
  EXPECT_EQ(0, shown.left);
  EXPECT_EQ(0, shown.top);
  EXPECT_GT(shown.right, 120) << "wider than its owner";
}

TEST_F(Dialogs, OkKeepsTheChanges) {
  auto dialog = std::make_shared<SubDialog>(u"dialog_test", context_, owner_);
  changeThen([](HWND window) { ScreenWindow::fromWindow(window)->pressOk(); });
  dialog->doModal();
  EXPECT_TRUE(dialog->getResult());
  EXPECT_EQ(u"on", caps_.items[u"duplex"].current);
  EXPECT_TRUE(noteKept());
  // OK drops the snapshot as well, but without restoring from it.
  EXPECT_EQ(0u, local_->snapshotCount());
}

TEST_F(Dialogs, ModelessRunDropsItsSnapshotAndStripsTheTemplate) {
  auto dialog = std::make_shared<SubDialog>(u"dialog_test", context_, owner_);
  ASSERT_TRUE(dialog->showModeless());
  // A modeless run returns at once and holds its snapshot until closeModeless().
  EXPECT_EQ(1u, local_->snapshotCount());
  dialog->closeModeless();
  EXPECT_EQ(0u, local_->snapshotCount());
  EXPECT_FALSE(dialog->getWindow());
  // A dialog template begins with its 32-bit style, so the first four bytes are enough to see that
  // the strip bits were removed.
  const auto* style = reinterpret_cast<const uint32_t*>(dialog->getTemplate());
  EXPECT_EQ(SubDialog::kStyle & ~SubDialog::kModelessStrip, *style);
}

TEST_F(Dialogs, TemplateHeaderAsLaidOut) {
  SubDialog dialog(u"dialog_test", context_, nullptr);
  const auto* bytes = reinterpret_cast<const uint8_t*>(dialog.getTemplate());
  ASSERT_TRUE(bytes);
  // Joins two bytes with the low one first, as the template stores its 16-bit fields.
  auto word = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  // The low half of the style comes first: 0x20C4 and 0x94C8 together are 0x94C820C4. The extended
  // style follows in the same way at 4 and 6.
  EXPECT_EQ(0x20C4, word(0));
  EXPECT_EQ(0x94C8, word(2));
  EXPECT_EQ(0x0501, word(4));
  EXPECT_EQ(1, word(6));
  EXPECT_EQ(100, word(14));
  EXPECT_EQ(100, word(16));
  // The font size sits at 24 only because menu, class and title are empty and take one zero word
  // each, at 18, 20 and 22. A title would push the size and the font name back.
  EXPECT_EQ(8, word(24));
  EXPECT_EQ(std::u16string(u"Tahoma"), std::u16string(reinterpret_cast<const char16_t*>(bytes + 26)));
}

}  // namespace
