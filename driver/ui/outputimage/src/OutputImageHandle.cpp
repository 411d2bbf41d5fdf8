/*
 * Turns the caller's linked list into a map whose pooled keys and values can be compared by
 * address.
 */
#include "OutputImageHandle.h"

namespace outputimage {

SettingMap settingMapOf(const OutputImageSetting* list) {
  SettingMap map;
  for (const OutputImageSetting* node = list; node; node = node->next) {
    if (!node->key || !node->value) continue;
    map.emplace(pool(node->key), pool(node->value));
  }
  return map;
}

}  // namespace outputimage
