// The page being turned over a duplex or booklet sheet: a white shape shaded
// toward its outer edge, outlined, with slanted text lines for one page per sheet.
#pragma once
#include "SketchObject.h"

namespace outputimage {

class PageTurnSketch : public SketchObject {
 public:
  PageTurnSketch(std::shared_ptr<SettingVocabulary> vocabulary, std::weak_ptr<OutputImagePainter> painter,
                 std::shared_ptr<SketchObject> next);
  bool draw(HDC dc) override;
  bool readSettings(const SettingMap& settings) override;
  virtual bool drawLeftTurn(HDC dc);
  virtual bool drawTopTurn(HDC dc);
  virtual bool showsTurnedContent() const;

 private:
  Word duplex_, orientation_, colorbw_, reduceenlarge_, layout_, zoomvalue_;
};

}  // namespace outputimage
