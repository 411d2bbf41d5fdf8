/*
 * Opens libxml2 at run time and fills one static table of function pointers, which is handed out
 * only when the whole table was bound. The first libXml call does the loading under a once flag,
 * and later calls return the stored result, a failed load included. ReleaseXmlLibrary reads the
 * same pointer and so never starts a load itself.
 */
#include "LibXml.h"

#include "XmlReader.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace capsdb {
namespace {

const char kLibraryName[] = "libxml2.so.2";

template <typename Call>
bool bind(void* library, const char* name, Call& call) {
  call = reinterpret_cast<Call>(dlsym(library, name));
  return call != nullptr;
}

std::once_flag g_loaded;
std::atomic<const LibXml*> g_library{nullptr};

const LibXml* load() {
  // Kept loaded for the rest of the process once bound.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static LibXml calls;
  // The chain stops at the first missing symbol. xmlFree is a variable that holds a function
  // pointer, so dlsym gives the variable's address and the last test checks the pointer stored in
  // it.
  const bool bound =
      bind(library, "xmlReadMemory", calls.readMemory) && bind(library, "xmlResetLastError", calls.resetLastError) &&
      bind(library, "xmlFreeDoc", calls.freeDoc) && bind(library, "xmlDocGetRootElement", calls.docGetRootElement) &&
      bind(library, "xmlGetProp", calls.getProp) && bind(library, "xmlNodeListGetString", calls.nodeListGetString) &&
      bind(library, "xmlXPathNewContext", calls.xpathNewContext) &&
      bind(library, "xmlXPathFreeContext", calls.xpathFreeContext) &&
      bind(library, "xmlXPathEvalExpression", calls.xpathEvalExpression) &&
      bind(library, "xmlXPathFreeObject", calls.xpathFreeObject) &&
      bind(library, "xmlCleanupParser", calls.cleanupParser) && bind(library, "xmlFree", calls.freeFunction) &&
      *calls.freeFunction;
  if (!bound) {
    dlclose(library);
    return nullptr;
  }
  return &calls;
}

}  // namespace

const LibXml* libXml() {
  std::call_once(g_loaded, [] { g_library = load(); });
  return g_library;
}

void ReleaseXmlLibrary() {
  if (const LibXml* library = g_library.load()) library->cleanupParser();
}

}  // namespace capsdb
