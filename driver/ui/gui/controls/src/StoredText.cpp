/*
 * Reads and writes texts addressed by a resource URI, and marks a local document as changed only
 * when a write really alters it.
 */
#include "StoredText.h"

#include <vector>

#include "LocalStorage.h"
#include "ResourceUri.h"
#include "UriValues.h"

namespace StoredText {

std::u16string read(LocalStorage* storage, const std::u16string& uri) { return readTextByUri(storage, uri); }

void write(LocalStorage* storage, const std::u16string& uri, const std::u16string& text) {
  if (!storage) return;
  std::vector<std::u16string> parts;
  std::u16string path;
  const bool local = ResourceUriResolver::parse(uri, parts, path) == ResourceUriLocalValue && parts.size() == 2;
  // Must be worked out before the write, since afterwards the stored text would already equal the
  // new one. A document that does not exist yet also counts as a change.
  const bool changed = local && (readTextByUri(storage, uri) != text || !storage->getDocument(parts[0], parts[1]));
  writeStorageByUri(storage, uri, text);
  if (changed && storage->getDocument(parts[0], parts[1])) storage->markChanged(parts[0], parts[1]);
}

bool isTemporary(const std::u16string& uri) {
  std::vector<std::u16string> parts;
  std::u16string path;
  return ResourceUriResolver::parse(uri, parts, path) == ResourceUriTempValue;
}

}  // namespace StoredText
