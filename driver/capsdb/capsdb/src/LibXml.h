// libxml2, bound the first time a document is read. A job whose model comes
// from its cache reads no XML, and so loads neither the library nor the ICU
// and lzma libraries behind it. The calls are those of the headers.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

namespace capsdb {

struct LibXml {
  decltype(&::xmlReadMemory) readMemory;
  decltype(&::xmlResetLastError) resetLastError;
  decltype(&::xmlFreeDoc) freeDoc;
  decltype(&::xmlDocGetRootElement) docGetRootElement;
  decltype(&::xmlGetProp) getProp;
  decltype(&::xmlNodeListGetString) nodeListGetString;
  decltype(&::xmlXPathNewContext) xpathNewContext;
  decltype(&::xmlXPathFreeContext) xpathFreeContext;
  decltype(&::xmlXPathEvalExpression) xpathEvalExpression;
  decltype(&::xmlXPathFreeObject) xpathFreeObject;
  decltype(&::xmlCleanupParser) cleanupParser;
  xmlFreeFunc* freeFunction;  // the library's own xmlFree

  void free(void* memory) const { (*freeFunction)(memory); }
};

// The bound library, loaded by the first call; null when it cannot be loaded
// or lacks a call (every document then fails to read). ReleaseXmlLibrary
// (XmlReader.h) lets its parser state go.
const LibXml* libXml();

}  // namespace capsdb
