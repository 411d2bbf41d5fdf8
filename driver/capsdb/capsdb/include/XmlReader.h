// The XML layer of the model data: a parsed document with a cursor and
// XPath queries over libxml2.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "CapsDbBase.h"

namespace capsdb {

// The XML library's global state let go, at the module's unload; nothing
// when no document was ever read (the library is bound at the first one).
void ReleaseXmlLibrary();

// One element found by a query, with its attributes.
class XmlElement {
 public:
  explicit XmlElement(Text name) : name_(std::move(name)) {}
  void setAttribute(const Text& name, const Text& value) { attributes_.emplace(name, value); }
  const Text& name() const { return name_; }
  ValueText attribute(const Text& name) const;
  // The attribute's text, empty when absent.
  Text text(const Text& name) const { return attribute(name).getText(); }

 private:
  Text name_;
  std::map<Text, Text> attributes_;
};
using ElementList = std::vector<XmlElement>;

// An XPath string literal for any text: '...' or "..." or concat(...), so a
// name never changes the expression it is put into.
Text xpathLiteral(const Text& text);
// The name predicate [@name=<literal>] of a name.
Text namePredicate(const Text& name);

class XmlReader {
 public:
  // Null when the bytes do not parse or hold no element. A leading UTF-8
  // byte-order mark is skipped; no network access, no entity expansion.
  static std::unique_ptr<XmlReader> create(const Bytes& bytes);
  virtual ~XmlReader();

  virtual void rewind();
  virtual bool isNotElement() const;
  virtual Text getName() const;
  virtual bool toFirstChild();
  virtual bool toNextSibling();
  virtual ValueText getAttribute(const Text& name) const;
  // The element nodes the expression selects, in document order. An
  // expression that cannot be evaluated gives an empty list.
  virtual ElementList select(const Text& expression) const;
  // Moves to the next sibling element (skipping text and comments).
  bool toNextSiblingElement();
  bool toFirstChildElement();

 private:
  XmlReader() = default;
  // The element nodes of an expression. A path whose every step but the last
  // selects one element is evaluated from that element, and every result is
  // kept, so the loader's queries (each below an element it has already
  // selected) do not walk the whole document again.
  const std::vector<void*>& selectElements(const std::string& expression) const;
  std::vector<void*> evaluate(const std::string& expression, void* contextNode) const;

  void* doc_ = nullptr;              // xmlDocPtr
  void* current_ = nullptr;          // xmlNodePtr
  mutable void* context_ = nullptr;  // xmlXPathContextPtr
  mutable std::unordered_map<std::string, std::vector<void*>> results_;
  // Children of one element by element name, attribute name and value, in
  // document order: a step "item[@name='x']" is one lookup.
  using ChildIndex = std::unordered_map<std::string, std::vector<void*>>;
  mutable std::map<std::tuple<void*, std::string, std::string>, ChildIndex> childIndexes_;
  bool indexedStep(const std::string& step, void* parent, std::vector<void*>& nodes) const;
};

}  // namespace capsdb
