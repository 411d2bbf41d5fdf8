#include "XmlReader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <mutex>

#include "StringUtil.h"

namespace capsdb {

namespace {

std::mutex& xmlLock() {
  static std::mutex lock;
  return lock;
}

Text fromXml(const xmlChar* s) {
  return s ? Utf8ToWide(reinterpret_cast<const char*>(s)) : Text();
}

void ignoreStructuredError(void*, const xmlError*) {}

xmlNodePtr node(void* p) { return static_cast<xmlNodePtr>(p); }

}  // namespace

ValueText XmlElement::attribute(const Text& name) const {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? ValueText() : ValueText(it->second);
}

Text xpathLiteral(const Text& text) {
  if (text.find(u'\'') == Text::npos) return u"'" + text + u"'";
  if (text.find(u'"') == Text::npos) return u"\"" + text + u"\"";
  // Both quote kinds: concat('a', "'", 'b', ...).
  Text out = u"concat(";
  Text part;
  bool first = true;
  auto flush = [&]() {
    if (part.empty()) return;
    if (!first) out += u",";
    out += u"'" + part + u"'";
    part.clear();
    first = false;
  };
  for (char16_t c : text) {
    if (c == u'\'') {
      flush();
      if (!first) out += u",";
      out += u"\"'\"";
      first = false;
    } else {
      part.push_back(c);
    }
  }
  flush();
  // concat() needs two arguments at least.
  out += u",'')";
  return out;
}

Text namePredicate(const Text& name) { return u"[@name=" + xpathLiteral(name) + u"]"; }

std::unique_ptr<XmlReader> XmlReader::create(const Bytes& bytes) {
  size_t skip = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) skip = 3;
  if (bytes.size() <= skip || bytes.size() - skip > size_t(INT32_MAX)) return nullptr;
  std::unique_ptr<XmlReader> reader(new XmlReader());
  {
    std::lock_guard<std::mutex> guard(xmlLock());
    // No network, no entity expansion, no external DTD, quiet.
    xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(bytes.data() + skip),
                                  int(bytes.size() - skip), "", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
      xmlResetLastError();
      return nullptr;
    }
    reader->doc_ = doc;
  }
  reader->rewind();
  if (!reader->current_) return nullptr;
  return reader;
}

XmlReader::~XmlReader() {
  if (doc_) {
    std::lock_guard<std::mutex> guard(xmlLock());
    xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
  }
}

void XmlReader::rewind() {
  current_ = doc_ ? xmlDocGetRootElement(static_cast<xmlDocPtr>(doc_)) : nullptr;
}

bool XmlReader::isNotElement() const { return !current_ || node(current_)->type != XML_ELEMENT_NODE; }

Text XmlReader::getName() const { return isNotElement() ? Text() : fromXml(node(current_)->name); }

bool XmlReader::toFirstChild() {
  if (!current_ || !node(current_)->children) return false;
  current_ = node(current_)->children;
  return true;
}

bool XmlReader::toNextSibling() {
  if (!current_ || !node(current_)->next) return false;
  current_ = node(current_)->next;
  return true;
}

bool XmlReader::toFirstChildElement() {
  if (!current_) return false;
  for (xmlNodePtr n = node(current_)->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) {
      current_ = n;
      return true;
    }
  return false;
}

bool XmlReader::toNextSiblingElement() {
  if (!current_) return false;
  for (xmlNodePtr n = node(current_)->next; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) {
      current_ = n;
      return true;
    }
  return false;
}

ValueText XmlReader::getAttribute(const Text& name) const {
  if (isNotElement()) return ValueText();
  std::string key = WideToUtf8(name);
  xmlChar* value = xmlGetProp(node(current_), reinterpret_cast<const xmlChar*>(key.c_str()));
  if (!value) return ValueText();
  ValueText result(fromXml(value));
  xmlFree(value);
  return result;
}

ElementList XmlReader::select(const Text& expression) const {
  ElementList list;
  if (!doc_) return list;
  xmlXPathContextPtr ctx = xmlXPathNewContext(static_cast<xmlDocPtr>(doc_));
  if (!ctx) return list;
  ctx->error = reinterpret_cast<xmlStructuredErrorFunc>(ignoreStructuredError);
  std::string expr = WideToUtf8(expression);
  xmlXPathObjectPtr result =
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx);
  if (result) {
    try {
      if (result->type == XPATH_NODESET && result->nodesetval) {
        xmlNodeSetPtr set = result->nodesetval;
        list.reserve(size_t(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
          xmlNodePtr n = set->nodeTab[i];
          if (!n || n->type != XML_ELEMENT_NODE) continue;
          XmlElement element(fromXml(n->name));
          for (xmlAttrPtr a = n->properties; a; a = a->next) {
            xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
            element.setAttribute(fromXml(a->name), fromXml(value));
            if (value) xmlFree(value);
          }
          list.push_back(std::move(element));
        }
      }
    } catch (...) {
    }
    xmlXPathFreeObject(result);
  }
  xmlResetLastError();
  xmlXPathFreeContext(ctx);
  return list;
}

}  // namespace capsdb
