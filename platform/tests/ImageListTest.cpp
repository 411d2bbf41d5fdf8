/*
 * Draws a two-image strip through a masked image list onto a white bitmap and checks which pixels
 * arrive, then tries an index past the end, a second destroy and a zero width.
 */
#include <gtest/gtest.h>

#include "commctrl.h"
#include "windows.h"

namespace {

TEST(ImageList, AddMaskedTakesTheTopLeftPixelAsMaskAndDrawsOnlyTheRest) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP strip = CreateCompatibleBitmap(screen, 32, 16);  // two 16 x 16 images
  HGDIOBJ old = SelectObject(mem, strip);
  RECT all{0, 0, 32, 16};
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(mem, &all, magenta);
  // One blue pixel in the first image stands out from the mask colour.
  SetPixel(mem, 5, 5, RGB(0, 0, 255));
  // The strip must leave the DC before the image list reads it.
  SelectObject(mem, old);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
  ASSERT_TRUE(list);
  // The result is the index of the first image added; 32 pixels of width make two images.
  EXPECT_EQ(0, ImageList_AddMasked(list, strip, CLR_DEFAULT));
  EXPECT_EQ(2, ImageList_GetImageCount(list));
  HBITMAP target = CreateCompatibleBitmap(screen, 16, 16);
  old = SelectObject(mem, target);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT r{0, 0, 16, 16};
  FillRect(mem, &r, white);
  EXPECT_TRUE(ImageList_Draw(list, 0, mem, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(RGB(0, 0, 255), GetPixel(mem, 5, 5));
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(mem, 0, 0));  // the mask colour stays out
  // Valid indexes are 0 and 1.
  EXPECT_FALSE(ImageList_Draw(list, 2, mem, 0, 0, ILD_NORMAL));
  SelectObject(mem, old);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(nullptr, ImageList_Create(0, 16, ILC_COLOR24, 2, 2));
  DeleteObject(target);
  DeleteObject(strip);
  DeleteObject(magenta);
  DeleteObject(white);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

}  // namespace
