/*
 * Merges a session's changes into a packed JSON stream that another session may have stored
 * meanwhile.
 */
#include "StreamMerge.h"

#include <json/json.h>

#include <string>

#include "JsonHelper.h"
#include "PackedBlob.h"

namespace {

bool unpack(const std::vector<uint8_t>& packed, Json::Value& out) {
  std::vector<uint8_t> text;
  std::string errors;
  return DecompressVectorWithLengthPrefix(packed, &text) &&
         JsonParseText(std::string(text.begin(), text.end()), out, errors) && out.isObject();
}

}  // namespace

std::vector<uint8_t> MergeStreamChanges(const std::vector<uint8_t>& loaded, const std::vector<uint8_t>& written,
                                        const std::vector<uint8_t>& current) {
  if (loaded.empty() || current.empty() || current == loaded) return written;
  Json::Value before, after, now;
  if (!unpack(loaded, before) || !unpack(written, after) || !unpack(current, now)) return written;
  // A name is taken from written if this session changed or added it, or if current lacks it. With
  // loaded {a:1,b:1}, written {a:2,b:1} and current {a:1,b:3} the result is {a:2,b:3}. Names found
  // only in current stay.
  for (const std::string& name : after.getMemberNames())
    if (!now.isMember(name) || !before.isMember(name) || !(before[name] == after[name])) now[name] = after[name];
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  const std::string text = Json::writeString(builder, now);
  std::vector<uint8_t> merged;
  return CompressWithLengthPrefix(text.data(), text.size(), &merged) ? merged : written;
}
