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
      return ja ? u"\u9069\u7528(&A)" : u"Apply";
    case SystemText::Help:
      return ja ? u"\u30D8\u30EB\u30D7" : u"Help";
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
