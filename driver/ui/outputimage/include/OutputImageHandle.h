// What the exports work on: the handle block and the settings list turned
// into a setting map.
#pragma once
#include <memory>

#include "OutputImageApi.h"
#include "OutputImagePainter.h"

namespace outputimage {

// The block a handle points to: one owning reference to a painter.
struct PainterHandle {
  std::shared_ptr<OutputImagePainter> painter;
};

// The list as a map of pooled texts: nodes without key or value are skipped,
// the first node of a key wins.
SettingMap settingMapOf(const OutputImageSetting* list);

}  // namespace outputimage
