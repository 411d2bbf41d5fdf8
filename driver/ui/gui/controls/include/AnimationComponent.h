// A clip on a screen: a plain host window with the player's MCI window in it.
// The player needs a file, so the clip of the storage ("gui/movie", or the
// folder of a "local:" name) is copied into the shared folder of the driver
// and played from there: once when shown, in a loop (restarted by a 10 ms
// multimedia timer whenever it has reached its end), or left to the user with
// the player's play bar.
#pragma once
#include <memory>
#include <string>

#include "GuiComponent.h"

class DllFile;
class LocalStorage;

class AnimationComponent : public GuiComponent {
 public:
  enum Mode : int32_t { PlayOnce = 0, Loop = 1, PlayBar = 2 };

  // Raises std::bad_alloc; any other failure gives an empty pointer.
  static std::shared_ptr<AnimationComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                    const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                    std::shared_ptr<LocalStorage> storage,
                                                    const std::u16string& movieName, int32_t mode);
  AnimationComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                     std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                     std::u16string movieName, int32_t mode);
  // Ends the loop timer, then closes the player.
  ~AnimationComponent() override;

  // Shows the clip and, except with the play bar, starts it (and the loop).
  void updateText() override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"AnimationComponent"; }

  // The shared copy of the clip, made (again) unless one with the storage's
  // time, size and bytes is there; empty when the clip is missing, its name
  // is not a plain name of the storage, or the copy cannot be written.
  virtual std::u16string moviePath();

  HWND playerWindow() const { return playerWindow_; }
  int32_t mode() const { return mode_; }

 private:
  static void CALLBACK onLoopTimer(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
  void startLoop();

  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<DllFile> playerModule_;
  std::u16string movieName_;
  int32_t mode_;
  UINT loopTimer_ = 0;
  HWND playerWindow_ = nullptr;
};
