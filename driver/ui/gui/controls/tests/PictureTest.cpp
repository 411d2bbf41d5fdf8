// Pictures from the storage: a fixed picture found by its name (with or
// without ".bmp"), never by a path or a name that could leave the picture
// folder, nothing for a broken file; the transparent colour of the top-left
// pixel; the feature picture that follows its value and disabled state, and
// the toggle icon whose click steps the feature's control.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "BmpImage.h"
#include "ControlFixture.h"
#include "GuiContainer.h"
#include "ImageBoxComponent.h"
#include "ImageCoordinator.h"
#include "LocalStorage.h"
#include "PickOneCoordinator.h"
#include "StorageFileAccess.h"
#include "ToggleIconComponent.h"
#include "TwoStateButtonComponent.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"

namespace {

// Writes small bitmaps into a storage and reads single pixels back from the controls to tell which
// picture was drawn, if any. Each picture is one solid colour with a separately chosen top-left
// pixel, so one inner pixel identifies the file and the corner shows orientation or transparency.
// The fixed pictures are looked up by name alone. The feature pictures hang on an
// ImageCoordinator: a test changes the capabilities item, calls notifyUpdate() on the model and
// reads the pixel again.
constexpr COLORREF kRed = RGB(200, 20, 20);
constexpr COLORREF kGreen = RGB(20, 180, 40);
constexpr COLORREF kBlue = RGB(30, 40, 220);
constexpr COLORREF kKey = RGB(255, 0, 255);

// A 24-bit picture of the colour, the top-left pixel in its own colour;
// stored bottom-up, or top-down (negative height).
std::vector<BYTE> picture(COLORREF colour, COLORREF corner, bool topDown = false) {
  const int size = 6;
  // Six pixels take 18 bytes and are padded to 20, because BMP rows end on a multiple of four. The
  // row offset below has to use this length, not 18.
  const size_t row = paddedRowLength(size, 24);
  std::vector<BYTE> rows(row * size, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const COLORREF c = (x == 0 && y == 0) ? corner : colour;
      // Bottom-up, the top line y = 0 goes to stored row 5; top-down it stays row 0.
      const int stored = topDown ? y : size - 1 - y;
      BYTE* p = rows.data() + stored * row + x * 3;
      // BMP keeps the bytes of a 24-bit pixel in the order blue, green, red.
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  std::vector<BYTE> bytes;
  encodeBmpImage(rows, size, size, 24, bytes);
  // The height is a little-endian 32-bit number at byte 22. For -6 the low byte is 0xFA and the
  // three above it are 0xFF.
  if (topDown) bytes[25] = bytes[24] = bytes[23] = 0xFF, bytes[22] = BYTE(-size);
  return bytes;
}

class Pictures : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    storage_ = LocalStorage::create(u"Tesnav Driver", u"pictures", &base_);
    root() = page_.get();
  }
  void store(const std::u16string& name, const std::vector<BYTE>& bytes) {
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(storage_->writeFile(bytes, u"gui/img", name));
  }
  template <class Box>
  std::shared_ptr<Box> show(std::shared_ptr<Box> box) {
    // The box joins the page before updateText() goes over the page, and a test reads its pixels
    // only after that.
    page_->addChild(box);
    page_->updateText();
    return box;
  }
  COLORREF at(const std::shared_ptr<ImageBoxComponent>& box, int x, int y) {
    return tesnav::ui::pixel(box->getHwnd(), x, y);
  }
  // Each box at a place of its own.
  std::shared_ptr<ImageBoxComponent> fixed(const std::u16string& name, bool transparent = false) {
    // Taken before the box is added, so the boxes start at 0, 22, 44 and so on: 20 wide with a gap
    // of 2, none covering another.
    const int32_t x = 22 * static_cast<int32_t>(page_->children().size());
    return show(ImageBoxComponent::createFixed(u"logo", {x, 0, 20, 20, 0}, screen_, pool_, &meta_, storage_, name,
                                               transparent));
  }

  // Declared before storage_, which is given its address: members are destroyed in reverse order,
  // so this one goes last.
  FolderStorageFileAccess base_;
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<GuiContainer> page_ = GuiContainer::create(u"page", nullptr);
};

TEST_F(Pictures, AFixedPictureComesFromThePictureFolderOnly) {
  store(u"logo.bmp", picture(kRed, kRed));
  store(u"upright.bmp", picture(kRed, kBlue, true));
  const std::vector<BYTE> whole = picture(kRed, kRed);
  // Forty bytes end inside the 54 bytes of headers that a plain 24-bit BMP starts with, so not one
  // pixel is left.
  store(u"broken.bmp", std::vector<BYTE>(whole.begin(), whole.begin() + 40));
  // This file is a whole, valid picture. If it is not drawn, the reason is its name and not its
  // content.
  const std::string outside = tesnav::testing::tempFolder("outside") + "/logo.bmp";
  {
    const std::vector<BYTE> bytes = picture(kRed, kRed);
    FILE* file = std::fopen(outside.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  struct Case {
    std::u16string name;
    bool drawn;
  };
  // The "../img/logo" and "local:" names would lead to the stored logo.bmp if they were resolved,
  // so these cases test the form of the name, not a missing file.
  const Case cases[] = {{u"logo", true},
                        {u"logo.bmp", true},
                        {u"broken", false},
                        {u"../img/logo", false},
                        {u"local:gui/img/logo.bmp", false},
                        {tesnav::windowsPath(outside), false},
                        {tesnav::utf16FromUtf8(outside), false}};
  for (const Case& c : cases) {
    auto box = fixed(c.name);
    EXPECT_EQ(c.drawn, at(box, 3, 3) == kRed) << tesnav::utf8FromUtf16(c.name);
  }
  auto upright = fixed(u"upright");
  // If the negative height were ignored, the blue pixel would land in the lowest line and red
  // would show here.
  EXPECT_EQ(kBlue, at(upright, 0, 0));
  EXPECT_EQ(kRed, at(upright, 5, 5));
}

TEST_F(Pictures, TheTopLeftColourIsTransparent) {
  store(u"logo.bmp", picture(kRed, kKey));
  EXPECT_EQ(kKey, at(fixed(u"logo", false), 0, 0));
  auto clear = fixed(u"logo", true);
  EXPECT_NE(kKey, at(clear, 0, 0));
  // Transparency takes out the pixels of the corner's colour only; the red ones are still drawn.
  EXPECT_EQ(kRed, at(clear, 3, 3));
}

TEST_F(Pictures, AFeaturePictureFollowsTheValueAndTheDisabledState) {
  caps_.items[u"orientation"] = {u"pickone", u"landscape", u"portrait"};
  caps_.items[u"orientation"].options = {u"portrait", u"landscape"};
  // File names are the feature's name, an underscore and the value, or "disabled" in place of the
  // value.
  store(u"orientation_landscape.bmp", picture(kRed, kRed));
  store(u"orientation_portrait.bmp", picture(kBlue, kBlue));
  store(u"orientation_disabled.bmp", picture(kGreen, kGreen));
  auto coordinator = ImageCoordinator::create(u"orientation", model_, screen_, u"", u"");
  auto box = show(ImageBoxComponent::create(u"orientation", {0, 0, 20, 20, 0}, screen_, coordinator, pool_, &meta_,
                                            storage_, false));
  coordinator->setPictureBox(box);
  struct Case {
    const char16_t* value;
    uint32_t disabled, locked;
    COLORREF shown;
  };
  const Case cases[] = {{u"landscape", 0, 0, kRed},
                        {u"portrait", 0, 0, kBlue},
                        {u"portrait", 1, 0, kGreen},  // no portrait_disabled: the feature's own
                        {u"landscape", 0, 1, kRed}};  // locked only: the normal picture
  for (const Case& c : cases) {
    caps_.items[u"orientation"].current = c.value;
    caps_.items[u"orientation"].disabled = c.disabled;
    caps_.items[u"orientation"].locked = c.locked;
    // The box itself is never touched in this loop: the change reaches it from the model through
    // the coordinator.
    model_->notifyUpdate();
    EXPECT_EQ(c.shown, at(box, 3, 3)) << c.disabled << c.locked;
  }
}

TEST_F(Pictures, AClickOnTheToggleIconStepsTheControlWhileTheFeatureIsEnabled) {
  caps_.items[u"collate"] = {u"pickone", u"on", u"on"};
  caps_.items[u"collate"].options = {u"on", u"off"};
  store(u"collate_on.bmp", picture(kRed, kKey));
  auto group = GuiContainer::create(u"collate", screen_);
  // Two coordinators serve the one feature: this one drives the check box, the ImageCoordinator
  // below picks the icon's picture. The icon also gets the check box's adapter, and through it a
  // click steps the control.
  auto coordinator = PickOneCoordinator::create(u"collate", model_, screen_);
  auto box = TwoStateButtonComponent::create(u"collate", {30, 0, 80, 14, 0}, screen_, coordinator, pool_, &meta_);
  auto adapter = std::make_shared<CheckBoxAdapter>(box);
  coordinator->setControlAdapter(adapter);
  auto pictureCoordinator = ImageCoordinator::create(u"collate", model_, screen_, u"", u"");
  auto icon = ToggleIconComponent::create(u"collate", {0, 0, 20, 20, 0}, screen_, pictureCoordinator, pool_, &meta_,
                                          storage_, adapter, true);
  pictureCoordinator->setPictureBox(icon);
  group->addChild(box);
  group->addChild(icon);
  coordinator->setWholeGui(group);
  show(group);
  model_->notifyUpdate();
  EXPECT_EQ(kRed, at(icon, 3, 3));
  ASSERT_TRUE(tesnav::ui::click(icon->getHwnd()));
  // The click has gone the whole way: the model holds the next option and the check box shows it.
  EXPECT_EQ(u"off", caps_.items[u"collate"].current);
  EXPECT_EQ(BST_UNCHECKED, SendMessageW(box->getHwnd(), BM_GETCHECK, 0, 0));

  // With only two options, a step taken in spite of this would bring the value back to "on", so
  // the last check would notice it.
  caps_.items[u"collate"].disabled = 1;
  model_->notifyUpdate();
  SendMessageW(screen_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));  // where the icon is; a user cannot click it
  EXPECT_EQ(u"off", caps_.items[u"collate"].current);
}

}  // namespace
