/*
 * Looks up display text in the language database, returning the fallback when database, entry or
 * text is missing.
 */
#include "Wordings.h"

#include "LangDB.h"
#include "MetaDataIF.h"

std::u16string wordingOf(MetaDataIF* metaData, const std::u16string& key, const std::u16string& fallback) {
  LangDB* lang = metaData ? metaData->getLangDB(0) : nullptr;
  const char16_t* text = lang ? lang->getWording(key.c_str(), 0) : nullptr;
  return text && *text ? std::u16string(text) : fallback;
}
