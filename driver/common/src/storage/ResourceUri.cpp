/*
 * Recognises the temp, local and layout forms of a resource URI and splits them into parts and a
 * JSON path. The matching is done in parse, which the other methods build on; getValueType then
 * looks the path up in the storage's documents.
 */
#include "ResourceUri.h"

#include "CompiledRegex.h"
#include "LocalStorage.h"
#include "StringUtil.h"

namespace {
// The three forms, compiled once for the process.
struct UriForms {
  CompiledRegex temp{u"^temp:(.+)$"};
  // The section runs to the last slash before the name: "local:a/b/c?path=.x" gives "a/b", "c" and
  // ".x". Section and path may both be absent.
  CompiledRegex local{u"^local:(?:(.+)/)?([^/^?]+)(?:[?]path=(.+))?$"};
  CompiledRegex layout{u"^layout:([^/]+)(?:/(.+))?[?]path=(.+)$"};
};

const UriForms& uriForms() {
  static const UriForms forms;
  return forms;
}
}  // namespace

int ResourceUriResolver::parse(const std::u16string& text, std::vector<std::u16string>& parts, std::u16string& path) {
  parts.clear();
  path.clear();
  WideStringList groups;
  const UriForms& forms = uriForms();
  if (forms.temp.matchGroups(text, groups)) {
    path = groups[1];
    return ResourceUriTempValue;
  }
  if (forms.local.matchGroups(text, groups)) {
    parts.push_back(groups[1]);
    parts.push_back(groups[2]);
    path = groups[3];
    return path.empty() ? ResourceUriLocalDocument : ResourceUriLocalValue;
  }
  if (forms.layout.matchGroups(text, groups)) {
    parts.push_back(groups[1]);
    parts.push_back(groups[2]);
    path = groups[3];
    // The middle group is optional, and its absence is what separates the two layout kinds.
    return groups[2].empty() ? ResourceUriLayoutValue : ResourceUriLayoutModuleValue;
  }
  return ResourceUriNone;
}

bool ResourceUriResolver::isResourceUri(const std::u16string& text) {
  std::vector<std::u16string> parts;
  std::u16string path;
  return parse(text, parts, path) != ResourceUriNone;
}

LocalUriParts ResourceUriResolver::splitLocalUri(const std::u16string& text) {
  std::vector<std::u16string> parts;
  LocalUriParts out;
  const int kind = parse(text, parts, out.path);
  // Starts from a fresh result because parse has already filled out.path for temp and layout
  // texts.
  if (kind != ResourceUriLocalDocument && kind != ResourceUriLocalValue) return LocalUriParts();
  out.section = parts[0];
  out.name = parts[1];
  return out;
}

int ResourceUriResolver::getValueType(const std::u16string& text) const {
  if (!storage_) return JsonKindNone;
  std::vector<std::u16string> parts;
  std::u16string path;
  switch (parse(text, parts, path)) {
    case ResourceUriLocalValue: {
      // May read and parse the file, so a syntax error can bring up the message box.
      const Json::Value* doc = storage_->getDocument(parts[0], parts[1]);
      return doc ? JsonGetTypeAt(*doc, path) : JsonKindNone;
    }
    case ResourceUriTempValue:
      return JsonGetTypeAt(storage_->tempDocument, path);
    default:
      return JsonKindNone;
  }
}
