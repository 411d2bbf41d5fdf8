// The settings sketch over a fake database and the recording stand-in of the
// output-image library: which changes repaint, what the library receives,
// and what reaches the picture box.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ConfigSkecthCoordinator.h"
#include "CriticalSection.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "ImageBoxComponent.h"
#include "MakeShared.h"
#include "MetaDataAdapter.h"
#include "tesnav/Gdi.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// A box over a 40 x 30 window of its own that keeps what it was handed.
class RecordingBox : public ImageBoxComponent {
 public:
  // The base class gets no control id and no parent window. The popup is created without
  // WS_VISIBLE, so it stays off the screen and just supplies a window of known size.
  RecordingBox(std::weak_ptr<Coordinator> owner, MetaDataIF* meta)
      : ImageBoxComponent(u"sketch", ItemRect{0, 0, 40, 30, 0}, kNoControlId, nullptr, std::move(owner), nullptr, meta,
                          nullptr, u"", false),
        window_(CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr)) {}
  ~RecordingBox() override { DestroyWindow(window_); }
  HWND getHwnd() const override { return window_; }
  void invalidate(bool) override { ++invalidations; }
  void drawBitmap(HDC source, int width, int height, bool transparent) override {
    ++handed;
    size = SIZE{width, height};
    handedTransparent = transparent;
    // Read during the call, while the source context is still at hand; one corner pixel is enough
    // to tell the background.
    corner = GetPixel(source, 0, 0);
  }
  int invalidations = 0;
  int handed = 0;
  SIZE size{};
  bool handedTransparent = false;
  // No RGB value equals CLR_INVALID, so a box that was handed nothing cannot pass the colour
  // check.
  COLORREF corner = CLR_INVALID;

 private:
  HWND window_;
};

// A module whose ini names the recording stand-in as the output-image library.
class ConfigSkecthCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_.attach();
    folder_ = tesnav::testing::tempFolder("sketchview");
    const std::string& folder = folder_;
    const std::string libs = std::string(TESNAV_BINARY_DIR) + "/testlibs/";
    // The same library is copied under two names. The first is loaded as the driver module, and
    // the ini beside it names the second as the output-image library, so the two are separate
    // modules in the process.
    fs::copy_file(libs + "recordingtoi.dll", folder + "/tesnavxx.dll");
    fs::copy_file(libs + "recordingtoi.dll", folder + "/recording.dll");
    tesnav::testing::writeFile(folder + "/tesnavcl.ini", "[ui_scope]\r\nOutputImage_DllName=recording.dll\r\n");
    // The altered search path makes the loader look for dependencies in the folder of the library
    // itself; it requires a full path.
    module_ =
        LoadLibraryExW(tesnav::windowsPath(folder + "/tesnavxx.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_TRUE(module_);
    caps_.items[u"orientation"] = {u"pickone", u"portrait", u"portrait"};
    caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
    caps_.items[u"layout"] = {u"pickone", u"1up", u"1up"};
    caps_.items[u"documentsize"] = {u"pickone", u"a4", u"a4"};
    // Left empty so that a test can see an empty value being left out of what the library
    // receives.
    caps_.items[u"staple"] = {u"pickone", u"", u""};
    caps_.items[u"inputtray"] = {u"pickone", u"tray1", u"tray1"};
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    coordinator_ = ConfigSkecthCoordinator::create(u"sketch", &lock_, model_, nullptr, nullptr, module_);
    ASSERT_TRUE(coordinator_);
    box_ = std::make_shared<RecordingBox>(coordinator_, &meta_);
    coordinator_->setComponent(box_);
  }
  void TearDown() override {
    // The box and the coordinator go before the module that the coordinator was given, and the
    // lock is detached after all of its users.
    box_.reset();
    coordinator_.reset();
    FreeLibrary(module_);
    lock_.detach();
  }
  void set(const std::u16string& name, const std::u16string& value) {
    // Changes the fake database behind the model's back, so the refresh is what makes the model
    // notice.
    caps_.items[name].current = value;
    model_->refresh(false, false);
  }
  void paint() {
    HDC screen = tesnav::gdi::createScreenDC();
    box_->paintItem(screen);
    tesnav::gdi::releaseSurfaceDC(screen);
  }

  // What the library the binding loaded received.
  std::u16string recorded() {
    // For a library that is already loaded this returns the same module and adds a reference, so
    // the record left by the binding can be read. The text is copied before FreeLibrary gives that
    // reference back.
    HMODULE library = LoadLibraryExW(tesnav::windowsPath(folder_ + "/recording.dll").c_str(), nullptr, 0);
    auto settings = reinterpret_cast<const char16_t* (*)()>(GetProcAddress(library, "Recorded_Settings"));
    const std::u16string text = settings ? settings() : u"";
    FreeLibrary(library);
    return text;
  }

  CriticalSection lock_;
  std::string folder_;
  HMODULE module_ = nullptr;
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<ConfigSkecthCoordinator> coordinator_;
  std::shared_ptr<RecordingBox> box_;
};

TEST_F(ConfigSkecthCoordinatorTest, RepaintsOnlyForWatchedValues) {
  // Uses up the unconditional first repaint, so that the later counts show the effect of single
  // changes.
  model_->notifyUpdate();
  EXPECT_EQ(1, box_->invalidations) << "the first refresh always repaints";
  set(u"inputtray", u"tray2");
  EXPECT_EQ(1, box_->invalidations) << "a tray is not in the sketch";
  set(u"duplex", u"longedge");
  EXPECT_EQ(2, box_->invalidations);
  set(u"documentsize", u"letter");
  EXPECT_EQ(3, box_->invalidations) << "another paper value repaints even when no size is known";
  EXPECT_FALSE(coordinator_->currentValues().count(u"booklet")) << "a feature the model lacks is not sent";
}

TEST_F(ConfigSkecthCoordinatorTest, PaintsTheKnownValuesOnTheLibrarysBackground) {
  model_->notifyUpdate();
  // Stops here if the library was not bound. The canvas has the same corner colour without a
  // library, so the check further down could not tell the difference.
  ASSERT_TRUE(coordinator_->binding() && coordinator_->binding()->hasHandle());
  paint();
  ASSERT_EQ(1, box_->handed);
  EXPECT_EQ(40, box_->size.cx);
  EXPECT_EQ(30, box_->size.cy);
  EXPECT_TRUE(box_->handedTransparent);
  EXPECT_EQ(RGB(254, 254, 254), box_->corner) << "the stand-in paints nothing over the background";
  // The input tray is missing as well, since the sketch does not watch it.
  EXPECT_EQ(u"documentsize=a4;duplex=off;layout=1up;orientation=portrait;", recorded())
      << "in name order, the empty staple left out";
}

TEST(ConfigSkecthCoordinatorWithoutLibrary, HandsOverTheEmptyCanvas) {
  CriticalSection lock;
  lock.attach();
  FakeCapsDB caps;
  FakeMetaData meta(&caps);
  auto model = DataModel::create(&meta, nullptr, std::make_shared<FeatureAccess>(nullptr));
  // No module is passed, so there is no ini to name a library.
  auto coordinator = ConfigSkecthCoordinator::create(u"sketch", &lock, model, nullptr, nullptr);
  auto box = std::make_shared<RecordingBox>(coordinator, &meta);
  coordinator->setComponent(box);
  model->notifyUpdate();
  EXPECT_FALSE(coordinator->binding() && coordinator->binding()->hasHandle());
  HDC screen = tesnav::gdi::createScreenDC();
  box->paintItem(screen);
  tesnav::gdi::releaseSurfaceDC(screen);
  // The box is still handed a bitmap once, with the same background as when a library is present.
  EXPECT_EQ(1, box->handed);
  EXPECT_EQ(RGB(254, 254, 254), box->corner);
  lock.detach();
}

}  // namespace
