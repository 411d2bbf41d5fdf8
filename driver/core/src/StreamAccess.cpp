#include "StreamAccess.h"

#include "JsonHelper.h"
#include "PackedBlob.h"
#include "StringUtil.h"

StreamAccess::StreamAccess(std::vector<uint8_t>* area) : area_(area) {}

StreamAccess::~StreamAccess() { save(); }

bool StreamAccess::open() {
  try {
    if (!area_ || area_->empty()) return false;
    std::vector<uint8_t> text;
    if (!DecompressVectorWithLengthPrefix(*area_, &text) || text.empty()) return false;
    std::unique_ptr<JsonHelper> doc = JsonHelper::createFromBytes(text, std::u16string());
    if (!doc || !doc->root().isObject()) return false;
    document_ = std::move(doc);
    return true;
  } catch (...) {
    return false;
  }
}

std::u16string StreamAccess::getValue(const std::u16string& key) const {
  try {
    if (key.empty() || !document_) return std::u16string();
    return JsonGetMemberString(document_->root(), key);
  } catch (...) {
    return std::u16string();
  }
}

bool StreamAccess::setValue(const std::u16string& key, const std::u16string& value) {
  try {
    if (key.empty() || value.empty() || !document_) return false;
    const std::u16string path = u"." + key;
    writeStorageValue(document_->root(), path, value);
    const bool same = JsonGetStringAt(document_->root(), path) == value;
    modified_ = true;
    return same;
  } catch (...) {
    return false;
  }
}

bool StreamAccess::removeValue(const std::u16string& key) {
  try {
    if (key.empty() || !document_ || !document_->root().isMember(WideToUtf8(key))) return false;
    document_->root().removeMember(WideToUtf8(key));
    modified_ = true;
    return true;
  } catch (...) {
    return false;
  }
}

bool StreamAccess::getNames(std::vector<std::u16string>& out) const {
  try {
    out.clear();
    if (!document_) return false;
    out = JsonGetMemberNamesAt(document_->root(), u".");
    return !out.empty();
  } catch (...) {
    return false;
  }
}

void StreamAccess::save() {
  try {
    if (!document_ || !modified_ || !area_) return;
    const std::string text = Json::FastWriter().write(document_->root());
    std::vector<uint8_t> packed;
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
    if (v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int32_t>(v);
  } catch (...) {
    return 0;
  }
}
