/*
 * Wraps an XML reader and accepts only two kinds of document: a psd of version 1.0 or 1.1 with a
 * model element, or an innerpsd. create() returns null for anything else.
 */
#include "PsdLoader.h"

namespace capsdb {

std::unique_ptr<PsdDocument> PsdDocument::create(const Bytes& bytes) {
  std::unique_ptr<PsdDocument> doc(new PsdDocument());
  if (!doc->load(bytes)) return nullptr;
  return doc;
}

void PsdDocument::rewind() {
  if (reader_) reader_->rewind();
}

bool PsdDocument::load(const Bytes& bytes) {
  reader_ = XmlReader::create(bytes);
  if (!reader_) return false;
  return checkRoot();
}

// Looking for the model moves the reader, so each path rewinds it before returning or testing the
// root name again.
bool PsdDocument::checkRoot() {
  rewind();
  if (reader_->getName() == u"psd" && checkVersion()) {
    bool found = false;
    if (reader_->toFirstChildElement()) {
      do {
        if (reader_->getName() == u"model") {
          found = true;
          break;
        }
      } while (reader_->toNextSiblingElement());
    }
    rewind();
    return found;
  }
  rewind();
  return reader_->getName() == u"innerpsd";
}

bool PsdDocument::checkVersion() {
  Text version = reader_->getAttribute(u"version").getText();
  return version == u"1.0" || version == u"1.1";
}

ElementList PsdDocument::selectNodes(const Text& expression) const {
  return reader_ ? reader_->select(expression) : ElementList();
}

}  // namespace capsdb
