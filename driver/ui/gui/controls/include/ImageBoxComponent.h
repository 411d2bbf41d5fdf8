// A picture on a screen: an owner-drawn static control that shows either a
// fixed picture of the storage ("gui/img") or whatever its owner
// coordinator draws into it when the window system asks it to paint.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "GuiComponent.h"

class LocalStorage;

class ImageBoxComponent : public GuiComponent {
 public:
  // The owner draws the picture; empty when the text source is null.
  static std::shared_ptr<ImageBoxComponent> create(const std::u16string& name, const ItemRect& rect, HWND parent,
                                                   std::weak_ptr<Coordinator> owner,
                                                   const std::shared_ptr<ControlIdPool>& pool, MetaDataIF* textSource,
                                                   std::shared_ptr<LocalStorage> storage, bool transparent);
  // A fixed picture of the storage (a box with a picture name draws it
  // itself); empty when the text source is null.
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

  // Draws width x height of the source at the box's corner, keyed on the
  // source's top-left pixel when transparent (kept for later draws).
  virtual void drawBitmap(HDC source, int width, int height, bool transparent);
  // Draws the stored picture name (+ "_" + suffix); false when there is no
  // paint in progress, the box is hidden or the picture is missing.
  virtual bool drawPicture(const std::u16string& name, const std::u16string& suffix);
  // The device context of the paint in progress (null before the first).
  virtual HDC getPaintDC() const { return paintDC_; }
  virtual void paintItem(HDC dc);
  virtual void blit(HDC source, int width, int height);

  void setMargin(int32_t margin) { margin_ = margin; }

 private:
  HBITMAP loadBitmap(const std::u16string& pictureName);

  HDC paintDC_ = nullptr;
  bool selfDrawn_;
  std::u16string pictureName_;
  bool transparent_;
  std::shared_ptr<LocalStorage> storage_;
  std::map<std::u16string, HBITMAP> bitmaps_;
  int32_t margin_ = 0;
};
