// Counts the message boxes a module shows through its own MessageBoxW import
// slot (tesnav/ModuleImage.h): for the spy's life the slot of the module the
// spy is compiled into points at a counter that passes each box on to the
// slot's former target, so the boxes still show.
#pragma once
#include "ImageHack.h"
#include "tesnav/ModuleImage.h"

class MessageBoxSlotSpy {
 public:
  MessageBoxSlotSpy() : previous_(slot()) {
    former() = previous_;
    count() = 0;
    point(reinterpret_cast<void*>(&passOn));
  }
  ~MessageBoxSlotSpy() { point(previous_); }
  MessageBoxSlotSpy(const MessageBoxSlotSpy&) = delete;
  MessageBoxSlotSpy& operator=(const MessageBoxSlotSpy&) = delete;

  // The boxes that went through the slot since the spy was made.
  int boxes() const { return count(); }

 private:
  using Box = int (*)(HWND, LPCWSTR, LPCWSTR, UINT);
  static void*& slot() { return tesnav_user32_slots()[tesnav::image::kMessageBoxW]; }
  static void point(void* target) { WriteProtectedMemory(&slot(), &target, sizeof target); }
  static void*& former() {
    static void* target = nullptr;
    return target;
  }
  static int& count() {
    static int boxes = 0;
    return boxes;
  }
  static int passOn(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    ++count();
    return reinterpret_cast<Box>(former())(owner, text, caption, type);
  }

  void* previous_;
};
