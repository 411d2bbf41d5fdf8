/*
 * Parses an XML document with libxml2, reached through libXml(), and offers two ways to read it: a
 * cursor that walks the tree, and XPath selection that copies the matching elements out. A
 * selection splits off the last step of the expression, resolves the path before it by recursion,
 * then answers the step from an attribute index or, failing that, from the XPath engine. Results
 * and indexes hold raw node pointers, valid only while the reader owns its document. The const
 * queries fill these caches without a lock, so two threads must not query one reader at once.
 */
#include "XmlReader.h"

#include <mutex>

#include "LibXml.h"
#include "StringUtil.h"

namespace capsdb {

namespace {

// One mutex for the process, shared by all readers; it covers parsing and freeing of documents,
// not queries.
std::mutex& xmlLock() {
  static std::mutex lock;
  return lock;
}

Text fromXml(const xmlChar* s) { return s ? Utf8ToWide(reinterpret_cast<const char*>(s)) : Text(); }

// Set as the context's error handler so that a malformed expression yields no nodes and prints
// nothing.
void ignoreStructuredError(void*, const xmlError*) {}

xmlNodePtr node(void* p) { return static_cast<xmlNodePtr>(p); }

}  // namespace

ValueText XmlElement::attribute(const Text& name) const {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? ValueText() : ValueText(it->second);
}

// XPath 1.0 literals have no escape character, so the quote kind must be one the text does not
// hold. Text with both kinds is cut at each single quote: a'b"c becomes concat('a',"'",'b"c','').
Text xpathLiteral(const Text& text) {
  if (text.find(u'\'') == Text::npos) return u"'" + text + u"'";
  if (text.find(u'"') == Text::npos) return u"\"" + text + u"\"";
  // Both quote kinds: concat('a', "'", 'b', ...).
  Text out = u"concat(";
  Text part;
  bool first = true;
  // Writes the pending run as one argument. An empty run is dropped, so neighbouring quotes leave
  // no empty arguments between them.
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

// Goes through xpathLiteral so that a quote in the name cannot end the predicate early. A name
// like tray gives [@name='tray'], a form indexedStep() can answer; a concat() literal goes to
// evaluate() instead.
Text namePredicate(const Text& name) { return u"[@name=" + xpathLiteral(name) + u"]"; }

std::unique_ptr<XmlReader> XmlReader::create(const Bytes& bytes) {
  size_t skip = 0;
  // Steps over a UTF-8 byte order mark; input with nothing after it is refused below.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) skip = 3;
  // readMemory takes its length as an int, so larger input is refused before the cast.
  if (bytes.size() <= skip || bytes.size() - skip > size_t(INT32_MAX)) return nullptr;
  const LibXml* xml = libXml();
  if (!xml) return nullptr;
  std::unique_ptr<XmlReader> reader(new XmlReader());
  {
    std::lock_guard<std::mutex> guard(xmlLock());
    // No network, no entity expansion, no external DTD, quiet.
    xmlDocPtr doc = xml->readMemory(reinterpret_cast<const char*>(bytes.data() + skip), int(bytes.size() - skip), "",
                                    nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
      xml->resetLastError();
      return nullptr;
    }
    reader->doc_ = doc;
  }
  // The lock has been released by now. That matters for the null return below: destroying the
  // reader takes the same non-recursive mutex to free the document.
  reader->rewind();
  if (!reader->current_) return nullptr;
  return reader;
}

XmlReader::~XmlReader() {
  // A document was read: the library is bound.
  if (context_) libXml()->xpathFreeContext(static_cast<xmlXPathContextPtr>(context_));
  if (doc_) {
    std::lock_guard<std::mutex> guard(xmlLock());
    libXml()->freeDoc(static_cast<xmlDocPtr>(doc_));
  }
}

void XmlReader::rewind() { current_ = doc_ ? libXml()->docGetRootElement(static_cast<xmlDocPtr>(doc_)) : nullptr; }

bool XmlReader::isNotElement() const { return !current_ || node(current_)->type != XML_ELEMENT_NODE; }

Text XmlReader::getName() const { return isNotElement() ? Text() : fromXml(node(current_)->name); }

// Unlike toFirstChildElement(), this may land on text or a comment, where getName() is empty. On
// false the cursor stays where it was, here and in the other moves.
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

// The library allocates the returned string, so it is copied into the result and then given back
// through the library's own free.
ValueText XmlReader::getAttribute(const Text& name) const {
  if (isNotElement()) return ValueText();
  std::string key = WideToUtf8(name);
  xmlChar* value = libXml()->getProp(node(current_), reinterpret_cast<const xmlChar*>(key.c_str()));
  if (!value) return ValueText();
  ValueText result(fromXml(value));
  libXml()->free(value);
  return result;
}

namespace {

// Position of the last "/" outside literals and predicates that splits the
// expression into a path and one last step; npos when there is none, or when
// the expression holds a step or an operator the split would change.
size_t lastStepSplit(const std::string& e) {
  size_t split = std::string::npos;
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    char c = e[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (depth == 0) {
      if (c == '/') {
        // A "//" step searches all descendants, which a child index of one parent cannot answer,
        // so the whole expression is left unsplit.
        if (i + 1 < e.size() && e[i + 1] == '/') return std::string::npos;
        split = i;
      } else if (c == '|' || c == '(' || c == ' ') {
        return std::string::npos;
      }
    }
  }
  // A split at 0 is the leading slash of an absolute path with a single step, which has no path
  // before it. For /a/b[@name='x/y'] the result is 2: the path is /a, and the slash inside the
  // literal is ignored.
  if (quote || depth != 0 || split == 0 || split == std::string::npos || split + 1 >= e.size())
    return std::string::npos;
  return split;
}

}  // namespace

std::vector<void*> XmlReader::evaluate(const std::string& expression, void* contextNode) const {
  std::vector<void*> nodes;
  // The context is made on first use and kept for later calls; only its node changes.
  if (!context_) {
    xmlXPathContextPtr ctx = libXml()->xpathNewContext(static_cast<xmlDocPtr>(doc_));
    if (!ctx) return nodes;
    ctx->error = reinterpret_cast<xmlStructuredErrorFunc>(ignoreStructuredError);
    context_ = ctx;
  }
  auto ctx = static_cast<xmlXPathContextPtr>(context_);
  // Relative steps start at this node, so it must be set anew for every call on the shared
  // context.
  ctx->node = static_cast<xmlNodePtr>(contextNode);
  xmlXPathObjectPtr result = libXml()->xpathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), ctx);
  if (result) {
    if (result->type == XPATH_NODESET && result->nodesetval) {
      xmlNodeSetPtr set = result->nodesetval;
      // Only elements are kept, since select() reads a name and attributes from each node. Freeing
      // the result object leaves the document's nodes alone.
      for (int i = 0; i < set->nodeNr; ++i)
        if (set->nodeTab[i] && set->nodeTab[i]->type == XML_ELEMENT_NODE) nodes.push_back(set->nodeTab[i]);
    }
    libXml()->xpathFreeObject(result);
  }
  libXml()->resetLastError();
  return nodes;
}

namespace {
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
}  // namespace

// Returns false when the step has another form and must be evaluated; true means answered, even if
// nodes stays empty. For pickone[@name='on'], i is 7, a is 9, j is 13 and close is 17, giving the
// attribute name and the value on.
bool XmlReader::indexedStep(const std::string& step, void* parent, std::vector<void*>& nodes) const {
  // name[@attr='value'] or name[@attr="value"], the value without its quote.
  size_t i = 0;
  while (i < step.size() && isNameChar(step[i])) ++i;
  if (i == 0 || step.compare(i, 2, "[@") != 0) return false;
  std::string element = step.substr(0, i);
  size_t a = i + 2, j = a;
  while (j < step.size() && isNameChar(step[j])) ++j;
  if (j == a || j + 1 >= step.size() || step[j] != '=') return false;
  char quote = step[j + 1];
  if (quote != '\'' && quote != '"') return false;
  size_t close = step.find(quote, j + 2);
  if (close == std::string::npos || close + 2 != step.size() || step[close + 1] != ']') return false;
  std::string attribute = step.substr(a, j - a);
  std::string value = step.substr(j + 2, close - j - 2);
  auto key = std::make_tuple(parent, element, attribute);
  auto it = childIndexes_.find(key);
  // The first lookup for a parent, element and attribute walks the children once and files each
  // under its attribute value. Later values need only a map lookup; children sharing a value stay
  // in document order.
  if (it == childIndexes_.end()) {
    ChildIndex index;
    for (xmlNodePtr n = node(parent)->children; n; n = n->next) {
      if (n->type != XML_ELEMENT_NODE || element != reinterpret_cast<const char*>(n->name)) continue;
      xmlChar* v = libXml()->getProp(n, reinterpret_cast<const xmlChar*>(attribute.c_str()));
      if (!v) continue;
      index[reinterpret_cast<const char*>(v)].push_back(n);
      libXml()->free(v);
    }
    it = childIndexes_.emplace(key, std::move(index)).first;
  }
  auto hit = it->second.find(value);
  if (hit != it->second.end()) nodes = hit->second;
  return true;
}

const std::vector<void*>& XmlReader::selectElements(const std::string& expression) const {
  auto found = results_.find(expression);
  if (found != results_.end()) return found->second;
  std::vector<void*> nodes;
  size_t split = lastStepSplit(expression);
  bool done = false;
  if (split != std::string::npos) {
    // Sibling lookups under one parent share this cached path, so the parent is searched for once.
    const std::vector<void*>& parents = selectElements(expression.substr(0, split));
    // With a single parent, running the step from it equals running the whole expression. With
    // several, the full expression is evaluated so that the engine merges and orders the nodes.
    if (parents.size() <= 1) {
      if (parents.size() == 1) {
        std::string step = expression.substr(split + 1);
        if (!indexedStep(step, parents.front(), nodes)) nodes = evaluate(step, parents.front());
      }
      done = true;  // no parent: nothing below it either
    }
  }
  if (!done) nodes = evaluate(expression, doc_);
  // Empty results are kept too, so a failed expression is not tried again.
  return results_.emplace(expression, std::move(nodes)).first->second;
}

ElementList XmlReader::select(const Text& expression) const {
  ElementList list;
  if (!doc_) return list;
  try {
    const std::vector<void*>& nodes = selectElements(WideToUtf8(expression));
    list.reserve(nodes.size());
    for (void* p : nodes) {
      xmlNodePtr n = node(p);
      XmlElement element(fromXml(n->name));
      for (xmlAttrPtr a = n->properties; a; a = a->next) {
        xmlChar* value = libXml()->nodeListGetString(n->doc, a->children, 1);
        // An attribute without content can come back as null; it is still set, with empty text.
        element.setAttribute(fromXml(a->name), fromXml(value));
        if (value) libXml()->free(value);
      }
      list.push_back(std::move(element));
    }
  } catch (...) {
  }
  return list;
}

}  // namespace capsdb
