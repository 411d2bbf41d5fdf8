/*
 * Looks up wordings and shows the message boxes of the watermark dialog, all of them through
 * showWatermarkBox.
 */
#include "WatermarkMessages.h"

#include "LangDB.h"
#include "MetaDataIF.h"
#include "tesnav/ModuleImage.h"

// Missing metadata, database or wording gives an empty string, so a caller that needs visible text
// must supply its own.
std::u16string watermarkWording(MetaDataIF* metaData, const std::u16string& key) {
  LangDB* wordings = metaData ? metaData->getLangDB(0) : nullptr;
  const char16_t* text = wordings ? wordings->getWording(key.c_str(), 0) : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

int showWatermarkBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  return tesnav_import_MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

void showWatermarkWarning(HWND owner, MetaDataIF* metaData, const std::u16string& text) {
  showWatermarkBox(owner, text, watermarkWording(metaData, u"dialog_warning"), MB_OK | MB_ICONEXCLAMATION);
}

bool askWatermarkQuestion(HWND owner, const std::u16string& text, const std::u16string& caption) {
  // Only an explicit Yes counts; a box that could not be shown returns 0 and so reads as No.
  return showWatermarkBox(owner, text, caption, MB_YESNO) == IDYES;
}
