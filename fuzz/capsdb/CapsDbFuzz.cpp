// Fuzz entry of the model readers. The first byte picks the reader:
//   0: the rest is a cached model stream (packed and put into printer data,
//      then loaded against a small model package made at start-up);
//   1: the rest is a model document (parsed, queried, its items read);
//   2: the rest is a packed blob.
// Whatever the input, a load either succeeds with a whole model or fails
// with an empty table.
#include <cstdint>
#include <cstdlib>

#include "SmallModel.h"

using namespace capsdb;
using namespace capsdb_fuzz;

namespace {

void loadWithCache(const Bytes& stream) {
  Store store;
  Bytes packed;
  if (!packBlob(stream, packed)) return;
  store.values[u"CDB_SERIALIZEDPSD"] = packed;
  ItemTable items;
  if (!loadSmallModel(store, items)) std::abort();  // the package is good
  if (!items.find(u"duplex") || !items.find(u"copies")) std::abort();
  items.recomputeAll();
  for (CapsItem* item : items.items()) item->getDescription();
}

void readDocument(const Bytes& bytes) {
  auto doc = PsdDocument::create(bytes);
  if (!doc) return;
  PsdLoader loader{PrinterDataAccessor()};
  ItemTable items;
  const Text path = u"/psd/model[@id= 'F']/item";
  for (const XmlElement& e : doc->selectNodes(path))
    items.add(loader.readModelItem(*doc, e, path + namePredicate(e.text(u"name")), &items));
  items.recomputeAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Bytes rest(data + 1, data + size);
  try {
    switch (data[0]) {
      case 0:
        loadWithCache(rest);
        break;
      case 1:
        readDocument(rest);
        break;
      default: {
        Bytes plain;
        unpackBlob(rest, plain);
      }
    }
  } catch (const std::out_of_range&) {
    // a model item whose value expression gives no value
  }
  return 0;
}
