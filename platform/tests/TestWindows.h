// Small helpers of the window system's tests: a window class of a test
// procedure, and an image list of plain coloured squares.
#pragma once
#include <vector>

#include "commctrl.h"
#include "windows.h"

// Registers (once per name) a window class with the procedure.
inline void registerTestClass(LPCWSTR name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// 16 x 16 images, one per colour: a square of the colour inside a white
// border (white is the mask colour).
inline HIMAGELIST colourImages(const std::vector<COLORREF>& colours) {
  const int count = static_cast<int>(colours.size());
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, count, 2);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16 * count, 16);
  HGDIOBJ old = SelectObject(mem, bitmap);
  RECT all{0, 0, 16 * count, 16};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(mem, &all, white);
  DeleteObject(white);
  for (int i = 0; i < count; ++i) {
    HBRUSH b = CreateSolidBrush(colours[static_cast<size_t>(i)]);
    RECT r{i * 16 + 2, 2, i * 16 + 14, 14};
    FillRect(mem, &r, b);
    DeleteObject(b);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  ImageList_AddMasked(images, bitmap, RGB(255, 255, 255));
  DeleteObject(bitmap);
  return images;
}
