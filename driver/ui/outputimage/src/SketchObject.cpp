/*
 * Links sketches into a chain that takes settings and draws in the same order. An element that
 * fails ends the walk, and callers see only the first element's result.
 */
#include "SketchObject.h"

namespace outputimage {

// booklet_ reads the member because the parameter is already moved from, so vocabulary_ must be
// declared before it.
SketchObject::SketchObject(std::shared_ptr<SettingVocabulary> vocabulary, std::weak_ptr<OutputImagePainter> painter,
                           std::shared_ptr<SketchObject> next)
    : painter_(std::move(painter)),
      next_(std::move(next)),
      vocabulary_(std::move(vocabulary)),
      booklet_(vocabulary_->off) {}

SketchObject::~SketchObject() = default;

// A missing key leaves the earlier value in place.
void SketchObject::getSetting(Word key, const SettingMap& settings, Word& value) const {
  auto it = settings.find(key);
  if (it != settings.end()) value = it->second;
}

bool SketchObject::applySettings(const SettingMap& settings) {
  try {
    if (!painter_.lock() || settings.empty()) return false;
    getSetting(vocabulary_->booklet, settings, booklet_);
    bool ok = readSettings(settings);
    if (ok && next_) next_->applySettings(settings);
    return ok;
  } catch (...) {
    return false;
  }
}

bool drawSketchChain(SketchObject& element, HDC dc) {
  if (!dc || !element.painter()) return false;
  bool r = element.draw(dc);
  if (r && element.next()) drawSketchChain(*element.next(), dc);
  return r;
}

}  // namespace outputimage
