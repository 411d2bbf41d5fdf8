/*
 * Keeps parsed settings objects by their exact text, so that repeated requests share one read-only
 * result. Failed parses are not kept.
 */
#include "ParsedSettings.h"

#include <map>
#include <mutex>
#include <utility>

std::shared_ptr<const Json::Value> ParsedSettingsObject(
    const std::string& text, const std::function<bool(const std::string& text, Json::Value& out)>& parse) {
  constexpr size_t kMostTexts = 16;
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<const Json::Value>> kept;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = kept.find(text);
    if (it != kept.end()) return it->second;
  }
  auto parsed = std::make_shared<Json::Value>();
  if (!parse || !parse(text, *parsed) || !parsed->isObject()) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  // Emptying the map is harmless to callers, whose shared pointers keep their objects alive.
  if (kept.size() >= kMostTexts) kept.clear();
  kept[text] = parsed;
  return parsed;
}
