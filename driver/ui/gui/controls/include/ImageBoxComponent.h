// A picture on a screen: an owner-drawn static control that paints on
// WM_DRAWITEM either a fixed picture of its own or whatever its owner
// coordinator draws into it. Pictures are ".bmp" files of the storage
// folder "gui/img", read once per name (failures too).
#pragma once
#include <map>
#include <memory>
#include <string>

#include "GuiComponent.h"

class LocalStorage;

class ImageBoxComponent : public GuiComponent {
 public:
  // The owner-drawn form: the owner draws when the box paints.
  static std::shared_ptr<ImageBoxComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                   std::weak_ptr<Coordinator> owner,
                                                   const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                   std::shared_ptr<LocalStorage> storage, bool transparent);
  // The fixed-picture form.
  static std::shared_ptr<ImageBoxComponent> createFixed(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                        const std::shared_ptr<ControlIdPool>& pool,
                                                        MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                                                        const std::u16string& pictureName, bool transparent);
  ImageBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                    std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource,
                    std::shared_ptr<LocalStorage> storage, std::u16string pictureName, bool transparent);
  ~ImageBoxComponent() override;

  bool onCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  HWND createWindow() override;
  std::u16string getClassName() const override { return u"ImageBoxComponent"; }

  virtual void drawBitmap(HDC source, int32_t width, int32_t height, bool transparent);
  // Draws the picture name (+ "_" + suffix when not empty); false when it
  // cannot be drawn now (no paint in progress, hidden, no window, no picture).
  virtual bool drawPicture(const std::u16string& name, const std::u16string& suffix);
  virtual HDC getPaintDC() { return paintDc_; }
  virtual void paintItem(HDC dc);
  virtual void blit(HDC source, int32_t width, int32_t height);

  void setMargin(int32_t margin) { margin_ = margin; }

 protected:
  // Handles WM_DRAWITEM of the box's own id.
  bool isOwnDrawItem(UINT message, LPARAM lParam) const;

 private:
  HBITMAP loadBitmap(const std::u16string& pictureName);

  HDC paintDc_ = nullptr;
  bool selfDrawn_;
  std::u16string pictureName_;
  bool transparent_;
  std::shared_ptr<LocalStorage> storage_;
  std::map<std::u16string, HBITMAP> bitmaps_;
  int32_t margin_ = 0;
};

// Whether a picture name may name a file of the picture folder: letters,
// digits, "_", "-" and "." only, and never "..".
bool isPictureName(const std::u16string& name);
