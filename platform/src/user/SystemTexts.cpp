#include "tesnav/SystemTexts.h"

#include "windows.h"

namespace tesnav::ui {

namespace {

bool japanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

}  // namespace

std::u16string systemText(SystemText text) {
  const bool ja = japanese();
  switch (text) {
    case SystemText::Ok:
      return u"OK";
    case SystemText::Cancel:
      return ja ? u"\u30AD\u30E3\u30F3\u30BB\u30EB" : u"Cancel";
    case SystemText::Apply:
      return ja ? u"\u9069\u7528(&A)" : u"&Apply";
    case SystemText::Help:
      return ja ? u"\u30D8\u30EB\u30D7" : u"Help";
    case SystemText::DeviceSettingsPage:
      return ja ? u"\u30C7\u30D0\u30A4\u30B9\u306E\u8A2D\u5B9A" : u"Device Settings";
    case SystemText::LayoutPage:
      return ja ? u"\u30EC\u30A4\u30A2\u30A6\u30C8" : u"Layout";
    case SystemText::AdvancedPage:
      return ja ? u"\u8A73\u7D30\u8A2D\u5B9A" : u"Advanced";
    case SystemText::WarningMark:
      return ja ? u"[warning] \u73FE\u5728\u306E\u307B\u304B\u306E\u8A2D\u5B9A\u3067\u306F\u9078\u3079\u307E\u305B\u3093\u3002"
                : u"[warning] Cannot be chosen with the other settings chosen now.";
    case SystemText::StopMark:
      return ja ? u"[stop] \u56FA\u5B9A\u3055\u308C\u3066\u3044\u3066\u5909\u66F4\u3067\u304D\u307E\u305B\u3093\u3002"
                : u"[stop] Fixed: it cannot be changed.";
  }
  return {};
}

std::u16string preferencesTitle(const std::u16string& printer) {
  const std::u16string what = japanese() ? u"\u5370\u5237\u8A2D\u5B9A" : u"Printing Preferences";
  return printer.empty() ? what : printer + u" " + what;
}

std::u16string propertiesTitle(const std::u16string& name) {
  return japanese() ? name + u"\u306E\u30D7\u30ED\u30D1\u30C6\u30A3" : name + u" Properties";
}

}  // namespace tesnav::ui
