// Pictures and clips of a page built from a definition: the fixed picture
// and the picture that follows a feature, named by prefix, feature and value;
// the clip's play modes, its loop on the multimedia timer, and its shared
// copy, which keeps the clip's folder in its name, refuses names that leave
// the folder and is made again unless time, size and bytes match the storage.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AnimationComponent.h"
#include "BmpImage.h"
#include "ControlIdPool.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "GuiContainer.h"
#include "LayoutRepository.h"
#include "LocalStorage.h"
#include "MetaDataAdapter.h"
#include "RegisterGuiTypes.h"
#include "ScreenContext.h"
#include "SharedFile.h"
#include "StorageFileAccess.h"
#include "commctrl.h"
#include "mmsystem.h"
#include "tesnav/Media.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"
#include "vfw.h"
#include "windows.h"

namespace {

constexpr COLORREF kRed = RGB(200, 20, 20);
constexpr COLORREF kBlue = RGB(30, 40, 220);

// The driver's own files: none, and an archive time tests change.
class TimedBase : public StorageFileAccess {
 public:
  // Changed by a test to make the stored files look newer; fileTime returns it for whatever name
  // is asked.
  FileDateTime time{2026, 4, 1, 9, 30, 0};
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  bool read(const std::u16string&, std::vector<uint8_t>&) const override { return false; }
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return time; }
};

// A 6 x 6 picture of one colour.
std::vector<BYTE> picture(COLORREF colour) {
  const int size = 6;
  // Bitmap rows are padded to a multiple of 4 bytes: 6 pixels of 3 bytes take 18, so a row is 20
  // long. The step from row to row must use this length and not 18.
  const size_t row = paddedRowLength(size, 24);
  std::vector<BYTE> rows(row * size, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      BYTE* p = rows.data() + y * row + x * 3;
      // 24-bit bitmaps store blue first, then green, then red.
      p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
    }
  std::vector<BYTE> bytes;
  encodeBmpImage(rows, size, size, 24, bytes);
  return bytes;
}

std::vector<uint8_t> clipBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The window procedure is a plain function, so it finds the page through this pointer. It does not
// own the page: build sets it, and close clears it before the page is released.
ScreenComponent* g_page = nullptr;
LRESULT CALLBACK pageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The page sees each message first. When it returns true the message is dealt with and its
  // result is passed on; otherwise the default procedure takes over.
  if (g_page && g_page->onCommand(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

class PicturesAndClips : public ::testing::Test {
 protected:
  // Wires a page's surroundings from the bottom up: storage over base_, then feature access and
  // data model over the metadata, then the repository. The context collects them last, when each
  // of them exists.
  void SetUp() override {
    tesnav::ui::reset();
    tesnav::msgbox::reset();
    tesnav::media::reset();
    InitCommonControls();
    storage_ = std::shared_ptr<LocalStorage>(LocalStorage::create(u"Tesnav Driver", u"clips", &base_));
    WNDCLASSW pageClass{};
    pageClass.lpfnWndProc = pageProc;
    pageClass.lpszClassName = u"PicturesAndClipsPage";
    // The result is not checked: if an earlier test has registered the class already, that one has
    // the same procedure and serves as well.
    RegisterClassW(&pageClass);
    window_ = CreateWindowExW(0, u"PicturesAndClipsPage", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    repository_ = std::make_shared<LayoutRepository>(storage_, u"gui/layout");
    registerGuiTypes(*repository_);
    context_->window = window_;
    context_->metaData = &meta_;
    context_->controlIdPool = pool_;
    context_->dataModel = model_;
    context_->localStorage = storage_;
    context_->layoutRepository = repository_;
  }
  void TearDown() override {
    // The page is closed before its window goes, and the timers are counted before the media
    // reset, so that a timer left running is seen here.
    close();
    DestroyWindow(window_);
    EXPECT_EQ(tesnav::media::liveTimers(), 0) << "every loop timer ends with its clip";
    tesnav::media::reset();
    tesnav::msgbox::reset();
  }
  // The page's modules built and shown.
  void build(const std::string& modules) {
    // Ends the page of an earlier call, so a test can build as many pages as it likes, one after
    // the other.
    close();
    // The definitions all go by the same name, so the earlier one is dropped before the new text
    // is handed over.
    repository_->forget(u"page_clips");
    definition_ =
        repository_->getDefinition(u"page_clips", R"({"type": "Screen::PropertyPage", "modules": [)" + modules + "]}");
    ASSERT_TRUE(definition_);
    definition_->builder()->setParameter(makeParameter(u"context", u"ScreenContext", context_));
    definition_->builder()->build();
    root_ = std::static_pointer_cast<GuiContainer>(
        std::static_pointer_cast<ScreenComponent>(getBuiltObject(definition_, u"page_clips")));
    ASSERT_TRUE(root_);
    g_page = root_.get();
    // Building alone is not enough: updateText shows the controls, and notifyUpdate then lets
    // those that follow a feature take its current value.
    root_->updateText();
    model_->notifyUpdate();
  }
  // Harmless when nothing is built. g_page is cleared before root_ is released, so that a message
  // arriving during the release does not reach a page that is half gone.
  void close() {
    if (definition_) definition_->builder()->finish();
    definition_.reset();
    g_page = nullptr;
    root_.reset();
  }
  std::shared_ptr<GuiComponent> component(const std::u16string& name) {
    return asGuiComponent(getBuiltObject(definition_, name));
  }
  // Null when the name is unknown or belongs to a component that is not a clip.
  std::shared_ptr<AnimationComponent> clip(const std::u16string& name) {
    return std::dynamic_pointer_cast<AnimationComponent>(component(name));
  }
  // Reads one point inside the 6 x 6 picture. A component that is missing or has no window gives
  // CLR_INVALID, which equals neither test colour.
  COLORREF at(const std::u16string& name) {
    auto box = component(name);
    return box && box->getHwnd() ? tesnav::ui::pixel(box->getHwnd(), 3, 3) : CLR_INVALID;
  }
  void store(const std::u16string& section, const std::u16string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(storage_->writeFile(bytes, section, name));
  }
  // The caller gives the name with "/" already written as "%2F". The copy therefore lies directly
  // in the common folder while its name still tells which folder it came from.
  std::u16string copyPath(const std::u16string& escapedName) { return storage_->commonFolder() + escapedName; }
  // The extra text goes inside "params" after the height, so it has to be empty or begin with a
  // comma.
  static std::string clipModule(const std::string& name, const std::string& extra) {
    return R"({"type": "Gui::Animation", "name": ")" + name +
           R"(", "params": {"x": 0, "y": 0, "width": 80, "height": 60)" + extra + "}}";
  }

  // The order of the members matters. They are destroyed from the last to the first, so base_,
  // caps_ and meta_, which others hold by plain pointer, outlive the storage, the model and the
  // page.
  TimedBase base_;
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  HWND window_ = nullptr;
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<LayoutRepository> repository_;
  std::shared_ptr<ScreenContext> context_ = std::make_shared<ScreenContext>();
  std::shared_ptr<DefinitionLoader> definition_;
  std::shared_ptr<GuiContainer> root_;
};

TEST_F(PicturesAndClips, AFixedPictureIsTheOneNamedByImageNameOrByTheItem) {
  store(u"gui/img", u"logo.bmp", picture(kRed));
  store(u"gui/img", u"banner.bmp", picture(kBlue));
  build(R"({"type": "Gui::Image", "name": "logo",
            "params": {"x": 0, "y": 0, "width": 20, "height": 20, "transparent": false}},
           {"type": "Gui::Image", "name": "other",
            "params": {"image_name": "banner", "x": 30, "y": 0, "width": 20, "height": 20, "transparent": false}},
           {"type": "Gui::Image", "name": "missing", "params": {"x": 60, "y": 0, "width": 20, "height": 20}})");
  EXPECT_EQ(at(u"logo"), kRed);
  EXPECT_EQ(at(u"other"), kBlue);
  // Without a stored picture the box may show anything except another item's picture.
  EXPECT_NE(at(u"missing"), kRed);
  EXPECT_NE(at(u"missing"), kBlue);
  // The picture box itself is the item: no group around it.
  EXPECT_EQ(component(u"logo")->getClassName(), u"ImageBoxComponent");
}

TEST_F(PicturesAndClips, ADynamicPictureIsNamedByPrefixFeatureAndValue) {
  caps_.items[u"staple"] = {u"pickone", u"on", u"off"};
  caps_.items[u"staple"].options = {u"off", u"on"};
  // The colours are swapped between the names with and without the prefix. A lookup that ignored
  // the prefix, or put one where none was given, would show the wrong colour in every case.
  store(u"gui/img", u"img_staple_on.bmp", picture(kRed));
  store(u"gui/img", u"img_staple.bmp", picture(kBlue));
  store(u"gui/img", u"staple_on.bmp", picture(kBlue));
  store(u"gui/img", u"staple.bmp", picture(kRed));
  build(R"({"type": "Gui::Image::Dynamic", "name": "picture", "params": {"item_name": "staple", "prefix": "img",
            "x": 0, "y": 0, "width": 20, "height": 20, "transparent": false}},
           {"type": "Gui::Image::Dynamic", "name": "staple",
            "params": {"x": 30, "y": 0, "width": 20, "height": 20, "transparent": false}})");
  struct Case {
    const char16_t* value;
    COLORREF prefixed, plain;
  };
  // "off" has no picture of its own: the feature's picture stands in.
  const Case cases[] = {{u"on", kRed, kBlue}, {u"off", kBlue, kRed}, {u"on", kRed, kBlue}};
  for (const Case& c : cases) {
    caps_.items[u"staple"].current = c.value;
    // Setting the current value only changes the data; the pictures are expected to follow once
    // the model gives notice.
    model_->notifyUpdate();
    EXPECT_EQ(at(u"picture"), c.prefixed) << tesnav::utf8FromUtf16(c.value);
    EXPECT_EQ(at(u"staple"), c.plain) << tesnav::utf8FromUtf16(c.value);
  }
}

// Only the exact lower-case words have an effect: "repert" adds a timer, and "playbar" shows the
// bar and does not start the clip. Other spellings and unknown words behave like no mode at all,
// which plays once.
TEST_F(PicturesAndClips, TheModeChoosesPlayBarStartAndLoop) {
  store(u"gui/movie", u"paper.avi", clipBytes("RIFF clip"));
  struct Case {
    std::string mode;  // the layout's "mode" member, empty: none
    bool playBar;
    std::vector<UINT> commands;
    int timers;
  };
  const std::vector<UINT> play{MCI_PLAY};
  const Case cases[] = {{"", false, play, 0},        {"normal", false, play, 0}, {"repert", false, play, 1},
                        {"Repert", false, play, 0},  {"playbar", true, {}, 0},   {"PLAYBAR", false, play, 0},
                        {"anything", false, play, 0}};
  for (const Case& c : cases) {
    build(clipModule("paper", c.mode.empty() ? "" : R"(, "mode": ")" + c.mode + "\""));
    AnimationComponent* shown = clip(u"paper").get();
    ASSERT_TRUE(shown && shown->getHwnd() && shown->playerWindow()) << c.mode;
    EXPECT_EQ(tesnav::ui::className(shown->getHwnd()), u"Static");
    EXPECT_EQ(GetParent(shown->playerWindow()), shown->getHwnd());
    const LONG style = GetWindowLongW(shown->playerWindow(), GWL_STYLE);
    // The style bit says that there is no bar, so the bar is shown when the bit is clear.
    EXPECT_EQ((style & MCIWNDF_NOPLAYBAR) == 0, c.playBar) << c.mode;
    EXPECT_EQ(DWORD(style) & (MCIWNDF_NOERRORDLG | MCIWNDF_NOMENU), DWORD(MCIWNDF_NOERRORDLG | MCIWNDF_NOMENU));
    EXPECT_EQ(tesnav::media::mciCommands(shown->playerWindow()), c.commands) << c.mode;
    EXPECT_EQ(tesnav::media::liveTimers(), c.timers) << c.mode;
    // Closing must end the loop timer at once, not only at the end of the test; otherwise the next
    // case would count it too.
    close();
    EXPECT_EQ(tesnav::media::liveTimers(), 0) << c.mode;
  }
}

TEST_F(PicturesAndClips, ALoopingClipStartsAgainAtItsEndUntilItIsClosed) {
  store(u"gui/movie", u"paper.avi", clipBytes("RIFF clip"));
  build(clipModule("paper", R"(, "mode": "repert")"));
  auto shown = clip(u"paper");
  ASSERT_TRUE(shown && shown->playerWindow());
  HWND player = shown->playerWindow();
  // build has already shown the clip once, so this second call starts it again. That accounts for
  // the two play commands seen before any timer has fired.
  shown->updateText();  // shown again: still one timer
  EXPECT_EQ(tesnav::media::liveTimers(), 1);
  tesnav::media::setMciEnd(player, 100);
  tesnav::media::setMciPosition(player, 40);
  // At position 40 of 100 the timer finds the clip still running and sends nothing.
  tesnav::media::fireTimers();
  const std::vector<UINT> playedTwice{MCI_PLAY, MCI_PLAY};
  EXPECT_EQ(tesnav::media::mciCommands(player), playedTwice) << "not at the end yet";
  tesnav::media::setMciPosition(player, 100);
  // The position stays at 100, so each of the two firings finds the clip at its end and plays it
  // again: 2 + 2 = 4 commands.
  tesnav::media::fireTimers();
  tesnav::media::fireTimers();
  EXPECT_EQ(tesnav::media::mciCommands(player), (std::vector<UINT>{MCI_PLAY, MCI_PLAY, MCI_PLAY, MCI_PLAY}));
  // The test's own pointer would keep the clip alive past close, and the player window has to be
  // gone afterwards.
  shown.reset();
  close();
  EXPECT_EQ(tesnav::media::liveTimers(), 0);
  EXPECT_FALSE(IsWindow(player));
}

TEST_F(PicturesAndClips, TheSharedCopyKeepsItsFolderAndIsMadeAgainUnlessTimeAndBytesMatch) {
  store(u"gui/movie", u"paper.avi", clipBytes("RIFF paper"));
  // Stored without an extension, unlike the clip above, and under the same base name. Only the
  // folder in the name of the copy keeps the two apart.
  store(u"other", u"paper", clipBytes("RIFF other paper"));
  build(clipModule("paper", "") + "," + clipModule("second", R"(, "movie_name": "local:other/paper")"));
  // Stored only with ".avi": read from there, copied under the name as given.
  const std::u16string movie = copyPath(u"gui%2Fmovie%2Fpaper");
  const std::u16string other = copyPath(u"other%2Fpaper");
  EXPECT_EQ(clip(u"paper")->moviePath(), movie);
  EXPECT_EQ(clip(u"second")->moviePath(), other);
  ByteVector bytes;
  ASSERT_TRUE(SharedFile::read(movie, bytes));
  EXPECT_EQ(bytes, clipBytes("RIFF paper"));
  ASSERT_TRUE(SharedFile::read(other, bytes));
  EXPECT_EQ(bytes, clipBytes("RIFF other paper"));
  // The copy carries the time of the stored file, not the moment of copying; later calls compare
  // the two.
  EXPECT_TRUE(FileTimeEquals(SharedFile::getTime(movie), base_.time));

  // A copy of the same size and time but other bytes is not played.
  ASSERT_TRUE(SharedFile::write(movie, clipBytes("RIFF pwned")));
  // Both texts are 10 bytes long and the time is set back, so the content is the only difference
  // left to find.
  ASSERT_TRUE(SharedFile::setTime(movie, base_.time));
  // Asking for the path is what triggers the comparison: the path stays the same, but the file
  // behind it is written again.
  EXPECT_EQ(clip(u"paper")->moviePath(), movie);
  ASSERT_TRUE(SharedFile::read(movie, bytes));
  EXPECT_EQ(bytes, clipBytes("RIFF paper"));

  // A new storage: copied again with the new time.
  base_.time.year = 2027;
  // Now the time differs, and so does the size: 12 bytes instead of 10.
  store(u"gui/movie", u"paper.avi", clipBytes("RIFF paper 2"));
  EXPECT_EQ(clip(u"paper")->moviePath(), movie);
  ASSERT_TRUE(SharedFile::read(movie, bytes));
  EXPECT_EQ(bytes, clipBytes("RIFF paper 2"));
  EXPECT_TRUE(FileTimeEquals(SharedFile::getTime(movie), base_.time));
}

TEST_F(PicturesAndClips, AClipThatIsMissingOrLeavesItsFolderShowsNothing) {
  store(u"gui/movie", u"paper.avi", clipBytes("RIFF paper"));
  // Several of these, such as "../movie/paper.avi", would lead back to the stored clip if the path
  // were resolved. They are refused for their form, not because the file is absent. The doubled
  // backslashes pass through C++ and JSON and leave a single one in the name.
  const char* const names[] = {"missing",
                               "../movie/paper.avi",
                               "sub\\\\paper.avi",
                               "..",
                               "local:gui/../gui/movie/paper.avi",
                               "local:gui/movie/..",
                               "local:/gui/movie/paper.avi",
                               "temp:paper"};
  for (const char* name : names) {
    build(clipModule("clip", std::string(R"(, "movie_name": ")") + name + "\""));
    auto shown = clip(u"clip");
    // The component itself is still built; it just has no path and no window.
    ASSERT_TRUE(shown) << name;
    EXPECT_EQ(shown->moviePath(), u"") << name;
    EXPECT_EQ(shown->getHwnd(), nullptr) << name;
  }
  // Without the player library the item stays empty too.
  tesnav::media::setMciAvailable(false);
  // The name is good this time, so the empty item can only come from the player being unavailable.
  build(clipModule("paper", ""));
  EXPECT_EQ(clip(u"paper")->getHwnd(), nullptr);
  // None of the failures above may bother the user with a message box.
  EXPECT_TRUE(tesnav::msgbox::records().empty());
}

}  // namespace
