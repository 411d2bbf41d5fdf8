/*
 * Unpacks a compressed settings stream, checks that it holds a settings object and sets its values
 * in the capabilities database. The factory refuses a null module, printer or database; loadStream
 * then does the whole job in one call and reports exceptions as false.
 */
#include "Deserialize.h"

#include "CapsDBIF.h"
#include "JsonHelper.h"
#include "PackedBlob.h"
#include "ParsedSettings.h"
#include "StringUtil.h"

Deserialize::Deserialize(HMODULE module, void* moduleLock, PrinterHandle* printer, CapsDBIF* caps)
    : module_(module), moduleLock_(moduleLock), printer_(printer), caps_(caps) {}

bool Deserialize::loadStream(const std::vector<uint8_t>& packed) {
  try {
    if (packed.empty() || !caps_) return false;
    std::vector<uint8_t> text;
    if (!DecompressVectorWithLengthPrefix(packed, &text)) return false;
    // Text after a zero byte is not part of the settings.
    size_t n = 0;
    while (n < text.size() && text[n] != 0) ++n;
    // Data that unpacks to nothing, or begins with a zero byte, is a success with nothing to set,
    // unlike an empty packed input, which was refused above.
    if (n == 0) return true;
    const std::string utf8(reinterpret_cast<const char*>(text.data()), n);
    // A text that is no settings object is not handed to the database.
    const std::shared_ptr<const Json::Value> root =
        ParsedSettingsObject(utf8, [](const std::string& text, Json::Value& out) {
          std::string errors;
          return JsonParseText(text, out, errors);
        });
    if (!root) return false;
    const std::u16string wide = Utf8ToWide(utf8);
    if (caps_->setMultiItemCurrentValue(wide.c_str())) return true;
    // Without the database's multi-value call, member by member.
    for (const std::string& name : root->getMemberNames()) {
      const Json::Value& value = (*root)[name];
      // Members that are not strings are passed over, and the result of each single set is not
      // looked at, so one refused item does not stop the rest.
      if (!value.isString()) continue;
      caps_->setItemCurrentValue(Utf8ToWide(name).c_str(), Utf8ToWide(value.asString()).c_str(), 1);
    }
    return true;
  } catch (...) {
    return false;
  }
}

std::unique_ptr<Deserialize> CreateDeserialize(HMODULE module, void* moduleLock, PrinterHandle* printer,
                                               CapsDBIF* caps) {
  try {
    if (!module || !printer || !caps) return nullptr;
    return std::unique_ptr<Deserialize>(new Deserialize(module, moduleLock, printer, caps));
  } catch (...) {
    return nullptr;
  }
}
