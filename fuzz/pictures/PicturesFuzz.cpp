// One input is one picture file: an even first byte makes the rest a BMP
// file, loaded from its file as the sheets load one and drawn into a
// device context; an odd one an AVI clip, opened in an MCI window and shown
// at its first, a middle and its last frame.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tesnav/Media.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

std::string putFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = tesnav::rootSubfolder("fuzz") + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

void drawBitmap(const std::string& path) {
  const std::u16string file = tesnav::windowsPath(path);
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 64, 64);
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  HGDIOBJ oldTarget = SelectObject(target, canvas);
  BitBlt(target, 0, 0, 64, 64, source, 0, 0, SRCCOPY);
  StretchBlt(target, 0, 0, 64, 64, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(source, oldSource);
  SelectObject(target, oldTarget);
  DeleteObject(canvas);
  DeleteDC(target);
  DeleteDC(source);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
}

HWND player() {
  static HWND window = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"FuzzPlayer";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"FuzzPlayer", u"Player", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                           nullptr, nullptr);
  }();
  return window;
}

void playClip(const std::string& path) {
  const std::u16string file = tesnav::windowsPath(path);
  HWND movie = MCIWndCreateW(player(), nullptr, 0x5000400A, file.c_str());
  if (!movie) return;
  const LONG end = LONG(SendMessageW(movie, MCIWNDM_GETEND, 0, 0));
  for (LONG at : {LONG(0), end / 2, end - 1, end + 1}) {
    tesnav::media::setMciPosition(movie, at);
    tesnav::ui::pixel(movie, 1, 1);
  }
  DestroyWindow(movie);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0)
    drawBitmap(putFile("picture.bmp", data + 1, size - 1));
  else
    playClip(putFile("clip.avi", data + 1, size - 1));
  return 0;
}
