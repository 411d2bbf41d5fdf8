// The machine-picture coordinator over a fake database and the sample
// model's machine-image file: when the drawing is built, when the box is
// asked to repaint, and what reaches the box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CriticalSection.h"
#include "DataModel.h"
#include "DriverInfo.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "ImageBoxComponent.h"
#include "MachineImageCoordinator.h"
#include "MakeShared.h"
#include "MetaDataAdapter.h"
#include "tesnav/Gdi.h"
#include "tesnav/Paths.h"

namespace {

// A database whose option names are given by the test.
class OptionCapsDB : public FakeCapsDB {
 public:
  // The order here is the order of the list handed out.
  std::vector<std::u16string> optionNames;
  ~OptionCapsDB() override { freeOptions(); }
  // Each call frees the list of the call before, so a caller must not keep an earlier pointer.
  // Nodes are put in front of the list, hence the walk from the last name to the first, which
  // leaves them in the order of optionNames.
  CdbNameRecord* getOptionNameList() override {
    freeOptions();
    for (auto it = optionNames.rbegin(); it != optionNames.rend(); ++it) {
      // One more character than the name, for the terminating zero the reader of the list stops
      // at.
      auto* text = new char16_t[it->size() + 1];
      std::copy(it->begin(), it->end(), text);
      text[it->size()] = 0;
      options_ = new CdbNameRecord{kTagName, options_, text};
    }
    return options_;
  }

 private:
  void freeOptions() {
    while (options_) {
      // The next pointer is read before the node that holds it is deleted.
      auto* next = options_->next;
      delete[] options_->text;
      delete options_;
      options_ = next;
    }
  }
  CdbNameRecord* options_ = nullptr;
};

// A box that counts its repaint requests and keeps what it was handed.
class RecordingBox : public ImageBoxComponent {
 public:
  RecordingBox(std::weak_ptr<Coordinator> owner, MetaDataIF* meta)
      : ImageBoxComponent(u"machine", ItemRect{0, 0, 300, 200, 0}, kNoControlId, nullptr, std::move(owner), nullptr,
                          meta, nullptr, u"", false) {}
  // Only counts and doesn't call the base, so a repaint request can be told apart from painting,
  // which a test starts itself with paint().
  void invalidate(bool) override { ++invalidations; }
  void drawBitmap(HDC source, int width, int height, bool transparent) override {
    handed.push_back({width, height});
    handedTransparent = transparent;
    corner = GetPixel(source, 0, 0);
  }
  int invalidations = 0;
  std::vector<SIZE> handed;
  bool handedTransparent = false;
  COLORREF corner = CLR_INVALID;
};

// Counts the drawings it builds.
class CountingCoordinator : public MachineImageCoordinator {
 public:
  using MachineImageCoordinator::MachineImageCoordinator;
  // Counts, then lets the base build the real drawing, so the tests still see its validity and
  // size.
  std::shared_ptr<MachineImageDrawing> createDrawing(const std::u16string& modelName,
                                                     const std::shared_ptr<DriverInfo>& driverInfo) override {
    ++builds;
    return MachineImageCoordinator::createDrawing(modelName, driverInfo);
  }
  int builds = 0;
};

class MachineImageCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavug.dll").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module_);
    lock_.attach();
    driverInfo_ = std::shared_ptr<DriverInfo>(DriverInfo::create(&lock_, module_, nullptr));
    ASSERT_TRUE(driverInfo_);
    caps_.optionNames = {u"finisherunit", u"largecapacityunit", u"paperfeedunit", u"punchkit", u"relayunit"};
    // Every option named in the list also gets an item, switched off, so a later change of one is
    // a change from a known state.
    for (const std::u16string& option : caps_.optionNames) caps_.items[option] = {u"pickone", u"off", u"off"};
    caps_.items[u"slipsheet"] = {u"pickone", u"off", u"off"};
    caps_.items[u"slipsheet_inputtray"] = {u"pickone", u"tray2", u"tray1"};
    caps_.items[u"transparency_inputtray"] = {u"pickone", u"tray1", u"tray1"};
    caps_.items[u"standardpages_inputtray"] = {u"pickone", u"tray1", u"tray1"};
    caps_.items[u"copies"] = {u"range", u"1", u"1"};
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    // The coordinator is attached and given its box here, but nothing is refreshed yet: the first
    // refresh a test makes is the first one the coordinator sees.
    coordinator_ = makeShared(new CountingCoordinator(u"machine", model_, nullptr, driverInfo_, true));
    coordinator_->attach();
    box_ = std::make_shared<RecordingBox>(coordinator_, &meta_);
    coordinator_->setPictureBox(box_);
  }
  void TearDown() override {
    lock_.detach();
    FreeLibrary(module_);
  }
  // Writes straight into the fake database, which tells nobody; the refresh makes the model and
  // its listeners look at the new value.
  void set(const std::u16string& name, const std::u16string& value) {
    caps_.items[name].current = value;
    model_->refresh(false, false);
  }
  // Paints at once on a screen DC instead of waiting for a paint message; what the box would draw
  // ends up in handed.
  void paint() {
    HDC screen = tesnav::gdi::createScreenDC();
    box_->paintItem(screen);
    tesnav::gdi::releaseSurfaceDC(screen);
  }

  HMODULE module_ = nullptr;
  CriticalSection lock_;
  std::shared_ptr<DriverInfo> driverInfo_;
  OptionCapsDB caps_;
  // Holds the address of caps_ and so has to be declared after it.
  FakeMetaData meta_{&caps_};
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<CountingCoordinator> coordinator_;
  std::shared_ptr<RecordingBox> box_;
};

// Without driver information create() gives no coordinator at all, not one that stays blank.
TEST(MachineImageCoordinatorCreation, NeedsDriverInformation) {
  EXPECT_FALSE(MachineImageCoordinator::create(u"machine", nullptr, nullptr, nullptr, true));
}

TEST_F(MachineImageCoordinatorTest, BuildsOncePerModelAndRepaintsOnlyForOptionsTraysAndModel) {
  model_->notifyUpdate();
  EXPECT_EQ(1, coordinator_->builds);
  ASSERT_TRUE(coordinator_->drawing() && coordinator_->drawing()->isValid());
  EXPECT_EQ(1, box_->invalidations) << "the first refresh always repaints";

  set(u"copies", u"3");
  set(u"slipsheet_inputtray", u"tray3");  // not read while slip sheets are off
  // Two refreshes went by without a repaint: copies is neither an option nor a tray, and the slip
  // sheet tray doesn't count yet.
  EXPECT_EQ(1, box_->invalidations);
  set(u"finisherunit", u"on");
  EXPECT_EQ(2, box_->invalidations);
  set(u"slipsheet", u"on");
  // Switching slip sheets on brings in the tray that was set to tray3 earlier, so this one change
  // repaints.
  EXPECT_EQ(3, box_->invalidations);
  // Standard pages and transparencies both name tray1, yet only the standard mode is listed for
  // it; tray3 carries the slip sheets.
  EXPECT_EQ((TrayModeList{u"standard_inputtray"}), coordinator_->settings().trayModes().at(u"tray1"));
  EXPECT_EQ((TrayModeList{u"slipsheet_inputtray"}), coordinator_->settings().trayModes().at(u"tray3"));
  EXPECT_EQ(1, coordinator_->builds) << "the same model keeps its drawing";

  // A new model name causes a second build and a fourth repaint even though the model has no
  // description; the repaint is what clears the old picture from the box.
  caps_.modelName = u"Unknown Model";
  model_->refresh(false, false);
  EXPECT_EQ(2, coordinator_->builds);
  EXPECT_EQ(4, box_->invalidations);
  paint();
  EXPECT_TRUE(box_->handed.empty()) << "no description for the model: nothing is painted";
}

TEST_F(MachineImageCoordinatorTest, PaintsTheWholeDrawingIntoTheBox) {
  paint();
  // Painting does not build the drawing; only a refresh does, so this early paint hands nothing
  // over.
  EXPECT_TRUE(box_->handed.empty()) << "no drawing before the first refresh";
  model_->notifyUpdate();
  paint();
  ASSERT_EQ(1u, box_->handed.size());
  // The box was created 300 by 200, but it is handed the drawing's own size, 420 by 250.
  EXPECT_EQ(420, box_->handed[0].cx);
  EXPECT_EQ(250, box_->handed[0].cy);
  EXPECT_TRUE(box_->handedTransparent);
}

}  // namespace
