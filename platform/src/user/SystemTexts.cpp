/*
 * Supplies the fixed wording of dialog buttons, page names, marks and window titles in Japanese or
 * English. Each lookup asks for the user's UI language anew, and any language other than Japanese
 * gets English.
 */
#include "tesnav/SystemTexts.h"

#include "windows.h"

namespace tesnav::ui {

namespace {

// Only the primary language is compared, so the sublanguage makes no difference.
bool japanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

}  // namespace

std::u16string systemText(SystemText text) {
  struct Wording {
    SystemText text;
    const char16_t* english;
    const char16_t* japanese;
  };
  // The letter after "&" is the same in both languages of a row; Japanese wording adds it in
  // brackets, as in "(&A)", since the words contain no Latin letter to mark.
  static const Wording kWordings[] = {
      {SystemText::Ok, u"OK", u"OK"},
      {SystemText::Cancel, u"Cancel", u"\u30AD\u30E3\u30F3\u30BB\u30EB"},
      {SystemText::Apply, u"&Apply", u"\u9069\u7528(&A)"},
      {SystemText::Help, u"Help", u"\u30D8\u30EB\u30D7"},
      {SystemText::Abort, u"&Abort", u"\u4E2D\u6B62(&A)"},
      {SystemText::Retry, u"&Retry", u"\u518D\u8A66\u884C(&R)"},
      {SystemText::Ignore, u"&Ignore", u"\u7121\u8996(&I)"},
      {SystemText::Yes, u"&Yes", u"\u306F\u3044(&Y)"},
      {SystemText::No, u"&No", u"\u3044\u3044\u3048(&N)"},
      {SystemText::TryAgain, u"&Try Again", u"\u518D\u8A66\u884C(&T)"},
      {SystemText::Continue, u"&Continue", u"\u7D9A\u884C(&C)"},
      {SystemText::DeviceSettingsPage, u"Device Settings", u"\u30C7\u30D0\u30A4\u30B9\u306E\u8A2D\u5B9A"},
      {SystemText::LayoutPage, u"Layout", u"\u30EC\u30A4\u30A2\u30A6\u30C8"},
      {SystemText::AdvancedPage, u"Advanced", u"\u8A73\u7D30\u8A2D\u5B9A"},
      {SystemText::WarningMark, u"[warning] Cannot be chosen with the other settings chosen now.",
       u"[warning] \u73FE\u5728\u306E\u307B\u304B\u306E\u8A2D\u5B9A\u3067\u306F\u9078\u3079\u307E\u305B\u3093\u3002"},
      {SystemText::StopMark, u"[stop] Fixed: it cannot be changed.",
       u"[stop] \u56FA\u5B9A\u3055\u308C\u3066\u3044\u3066\u5909\u66F4\u3067\u304D\u307E\u305B\u3093\u3002"},
  };
  for (const Wording& w : kWordings)
    if (w.text == text) return japanese() ? w.japanese : w.english;
  // A value without a row in the table gives an empty string, so a new SystemText needs a row
  // here.
  return {};
}

std::u16string preferencesTitle(const std::u16string& printer) {
  const std::u16string what = japanese() ? u"\u5370\u5237\u8A2D\u5B9A" : u"Printing Preferences";
  // Without a printer name the title is the bare phrase, with no leading space.
  return printer.empty() ? what : printer + u" " + what;
}

std::u16string propertiesTitle(const std::u16string& name) {
  // The Japanese suffix joins the name directly, while the English one needs a space.
  return japanese() ? name + u"\u306E\u30D7\u30ED\u30D1\u30C6\u30A3" : name + u" Properties";
}

}  // namespace tesnav::ui
