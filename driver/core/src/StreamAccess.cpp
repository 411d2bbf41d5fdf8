/*
 * Opens a compressed JSON object held in a caller's byte vector, lets its members be read and
 * changed by key, and packs it back when the object is destroyed. open has to succeed before the
 * other methods do anything useful, which CreateStreamAccess ensures. Reads go to the parsed
 * document, and the first change makes a private copy of it. The vector is only pointed to, so it
 * must outlive the object.
 */
#include "StreamAccess.h"

#include "JsonHelper.h"
#include "PackedBlob.h"
#include "ParsedSettings.h"
#include "StringUtil.h"

StreamAccess::StreamAccess(std::vector<uint8_t>* area) : area_(area) {}

StreamAccess::~StreamAccess() { save(); }

bool StreamAccess::open() {
  try {
    if (!area_ || area_->empty()) return false;
    std::vector<uint8_t> text;
    if (!DecompressVectorWithLengthPrefix(*area_, &text) || text.empty()) return false;
    std::shared_ptr<const Json::Value> parsed =
        ParsedSettingsObject(JsonTextFromBytes(text), [](const std::string& t, Json::Value& out) {
          JsonHelper document;
          if (!document.parse(t, std::u16string())) return false;
          out.swap(document.root());
          return true;
        });
    if (!parsed) return false;
    parsed_ = std::move(parsed);
    own_.reset();
    return true;
  } catch (...) {
    return false;
  }
}

Json::Value& StreamAccess::ownDocument() {
  // The parsed value is shared and const, so it is copied before the first change; a stream that
  // is only read costs no copy.
  if (!own_) own_ = std::make_unique<Json::Value>(*parsed_);
  return *own_;
}

std::u16string StreamAccess::getValue(const std::u16string& key) const {
  try {
    if (key.empty() || !isOpen()) return std::u16string();
    return JsonGetMemberString(document(), key);
  } catch (...) {
    return std::u16string();
  }
}

bool StreamAccess::setValue(const std::u16string& key, const std::u16string& value) {
  try {
    if (key.empty() || value.empty() || !isOpen()) return false;
    const std::u16string path = u"." + key;
    writeStorageValue(ownDocument(), path, value);
    const bool same = JsonGetStringAt(document(), path) == value;
    modified_ = true;
    return same;
  } catch (...) {
    return false;
  }
}

bool StreamAccess::removeValue(const std::u16string& key) {
  try {
    // Membership is tested first so that a missing key neither makes the copy nor marks the stream
    // as modified.
    if (key.empty() || !isOpen() || !document().isMember(WideToUtf8(key))) return false;
    ownDocument().removeMember(WideToUtf8(key));
    modified_ = true;
    return true;
  } catch (...) {
    return false;
  }
}

bool StreamAccess::getNames(std::vector<std::u16string>& out) const {
  try {
    out.clear();
    if (!isOpen()) return false;
    out = JsonGetMemberNamesAt(document(), u".");
    return !out.empty();
  } catch (...) {
    return false;
  }
}

void StreamAccess::save() {
  try {
    if (!isOpen() || !modified_ || !area_) return;
    const std::string text = Json::FastWriter().write(document());
    std::vector<uint8_t> packed;
    // The swap comes only after packing worked, so a failure leaves the old stream in the area.
    if (CompressWithLengthPrefix(text.data(), text.size(), &packed)) area_->swap(packed);
  } catch (...) {
  }
}

std::unique_ptr<StreamAccess> CreateStreamAccess(std::vector<uint8_t>* area) {
  try {
    if (!area || area->empty()) return nullptr;
    std::unique_ptr<StreamAccess> access(new StreamAccess(area));
    if (!access->open()) return nullptr;
    return access;
  } catch (...) {
    return nullptr;
  }
}

int32_t JsonGetIntMember(const Json::Value& object, const std::u16string& key) {
  try {
    const Json::Value* member = JsonFindMember(object, key);
    if (!member || member->type() != Json::intValue) return 0;
    const Json::Int64 v = member->asInt64();
    // A value outside 32 bits gives 0 rather than a cut one: 2147483648 would otherwise turn into
    // -2147483648. A caller cannot tell this from a stored 0.
    if (v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int32_t>(v);
  } catch (...) {
    return 0;
  }
}
