/*
 * Answers print-mode queries from a map of UTF-16 setting texts. Single settings and the JSON dump
 * come straight from the map, while resolution, group records and chapter data are worked out on
 * each call from the private lookup. Nothing is cached, so a changed setting shows in the next
 * query.
 */
#include "XLSettingsPrintMode.h"

#include <json/json.h>

#include "StringUtil.h"
#include "XLJob.h"

namespace {

struct ProfileRow {
  const char16_t* value;
  int32_t code;
  int32_t universalCode;  // with colour universal design
};

const ProfileRow kProfiles[] = {
    {u"off", 0, 0},      {u"presentation", 372, 379},   {u"photographic", 373, 380},
    {u"text", 374, 381}, {u"clpsimulation1", 376, 376}, {u"clpsimulation2", 377, 377},
};

}  // namespace

// A missing setting reads as empty text, so the callers below fall through to their defaults;
// getSetting is the one that tells missing from empty.
std::u16string XLSettingsPrintMode::get(const char16_t* name) const {
  auto it = settings_.find(name);
  return it == settings_.end() ? std::u16string() : it->second;
}

bool XLSettingsPrintMode::getSetting(const std::u16string& name, std::u16string& value) const {
  auto it = settings_.find(name);
  if (it == settings_.end()) {
    value.clear();
    return false;
  }
  value = it->second;
  return true;
}

bool XLSettingsPrintMode::getAll(std::string& json) const {
  if (failAll_) {
    return false;
  }
  Json::Value root(Json::objectValue);
  for (const auto& entry : settings_) {
    root[WideToUtf8(entry.first)] = WideToUtf8(entry.second);
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  json = Json::writeString(builder, root);
  return true;
}

// "600x1200" gives 600 and 1200, and "600" alone gives 600 for both. The outputs may already be
// overwritten when this returns false.
bool XLSettingsPrintMode::getResolution(uint32_t& x, uint32_t& y) const {
  std::u16string text = get(u"resolution");
  if (text.empty()) {
    return false;
  }
  size_t end = 0;
  x = ParseULong(text, &end);
  if (end == 0 || x == 0) {
    return false;
  }
  y = x;
  if (end < text.size() && text[end] == u'x') {
    y = ParseULong(text.substr(end + 1));
  }
  return y != 0;
}

bool XLSettingsPrintMode::getGroup(const std::string& group, std::vector<int32_t>& e) const {
  const std::u16string option = get(u"coloroption");
  const bool manual = option == u"manual";
  const bool icm = option == u"useicm";
  if (group == "Device") {
    e = {get(u"colorbw") == u"color" ? 241 : 240};
  } else if (group == "TextQuality") {
    e = {get(u"printalltextasblack") == u"on" ? 1 : 0};
  } else if (group == "ColorMatching") {
    // Without useicm or manual these defaults stand. With useicm the last four entries become 0,
    // giving 353, 368, 0, 0, 0, 0.
    e = {icm ? 353 : 352, icm ? 368 : 370, 373, 372, 372, 374};
    if (icm) {
      e[2] = e[3] = e[4] = e[5] = 0;
    } else if (manual) {
      bool universal = get(u"coloruniversaldesign") == u"on";
      auto code = [&](const char16_t* name) {
        std::u16string v = get(name);
        for (const ProfileRow& row : kProfiles) {
          if (v == row.value) {
            return universal ? row.universalCode : row.code;
          }
        }
        // An unset or unlisted profile name gives 0, not the default code set above.
        return int32_t(0);
      };
      e[2] = code(u"photo_colorprofile");
      // One graphics setting fills two entries: "photographic" gives 373 in both, or 380 with
      // universal design on.
      e[3] = e[4] = code(u"graphics_colorprofile");
      e[5] = code(u"text_colorprofile");
    }
  } else if (group == "GrayMode") {
    e = {0, 0, 0, 0};
    std::u16string gray = get(u"grayreproduction");
    if (manual && gray == u"kblack") {
      e = {338, 336, 336, 336};
    } else if (manual && (gray == u"cmyk" || gray == u"cmy")) {
      e = {338, 338, 338, 338};
    } else if (manual && gray == u"blackoverprint" && get(u"boptype") == u"0") {
      e = {338, 336, 336, 336};
    }
  } else if (group == "BlackOverPrint") {
    bool type1 = get(u"boptype") == u"1";
    e = {type1 ? 2 : 1, 0, 0, 0, 0, 0};
    // A boptype other than "1", even a missing one, passes here, whereas GrayMode asks for exactly
    // "0".
    if (!type1 && manual && get(u"grayreproduction") == u"blackoverprint") {
      e[3] = e[4] = e[5] = 336;
    }
    if (type1 && manual && get(u"blackoverprint") == u"on") {
      e[1] = 336;
    }
  } else if (group == "Dither") {
    e = {320, 320, 320, 321};
    if (manual) {
      // In manual mode an unset dithering gives 321, though the first three defaults are 320.
      auto code = [&](const char16_t* name) { return get(name) == u"photographic" ? 320 : 321; };
      e = {code(u"photo_dithering"), code(u"graphics_dithering"), code(u"graphics_dithering"), code(u"text_dithering")};
    }
  } else if (group == "ImageQuality") {
    std::u16string quality = get(u"imageprocessing");
    e = {0, 0, 0, quality == u"best" ? 290 : quality == u"highquality" ? 289 : 288, 200, 0};
  } else {
    return false;
  }
  return true;
}

bool XLSettingsPrintMode::getChapter(std::u16string& mode, uint8_t& tray) const {
  mode = get(u"chapterpages_printmode_bypage");
  // A leadchapterpage mode yields tray 0 without reading the input tray setting.
  tray = mode == u"leadchapterpage" ? 0 : XL_MediaSource(get(u"chapterpages_inputtray"));
  return true;
}
