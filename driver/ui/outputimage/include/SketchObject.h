// The drawing elements of an output image, chained in drawing order.
#pragma once
#include <memory>

#include "OutputImagePainter.h"

namespace outputimage {

class SketchObject {
 public:
  SketchObject(std::shared_ptr<SettingVocabulary> vocabulary, std::weak_ptr<OutputImagePainter> painter,
               std::shared_ptr<SketchObject> next);
  virtual ~SketchObject();
  // Reads `booklet` and the element's own keys, then passes the map down the chain.
  virtual bool applySettings(const SettingMap& settings);
  virtual bool draw(HDC dc) = 0;
  virtual bool readSettings(const SettingMap& settings) = 0;
  virtual void getSetting(Word key, const SettingMap& settings, Word& value) const;

  const std::shared_ptr<SketchObject>& next() const { return next_; }
  std::shared_ptr<OutputImagePainter> painter() const { return painter_.lock(); }
  Word booklet() const { return booklet_; }

 protected:
  const SettingVocabulary& words() const { return *vocabulary_; }

 private:
  std::weak_ptr<OutputImagePainter> painter_;
  std::shared_ptr<SketchObject> next_;
  std::shared_ptr<SettingVocabulary> vocabulary_;
  Word booklet_;
};

// Draws an element and, when it succeeds, the rest of its chain; only the
// element's own result is answered.
bool drawSketchChain(SketchObject& element, HDC dc);

}  // namespace outputimage
