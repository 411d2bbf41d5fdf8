// Punch holes and staples: the last sketch element.
#pragma once
#include "SketchObject.h"

namespace outputimage {

class FinishingSketch : public SketchObject {
 public:
  FinishingSketch(std::shared_ptr<SettingVocabulary> vocabulary, std::weak_ptr<OutputImagePainter> painter,
                  std::shared_ptr<SketchObject> next);
  bool draw(HDC dc) override;
  bool readSettings(const SettingMap& settings) override;

 private:
  // Right-hand marks go onto the turning page.
  bool onTurningPage() const;
  bool drawPunchHoles(HDC dc, const RECT& b, const RECT& e);
  bool drawStaples(HDC dc, const RECT& b, const RECT& e);

  Word punch_, staple_, duplex_, orientation_;
};

}  // namespace outputimage
