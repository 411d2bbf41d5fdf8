// Fuzz entry of the model readers. The first byte picks the reader:
//   0: the rest is a cached model stream (packed and put into printer data,
//      then loaded against a small model package made at start-up);
//   1: the rest is a model document (parsed, queried, its items read);
//   2: the rest is a packed blob.
// Whatever the input, a load either succeeds with a whole model or fails
// with an empty table.
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "ItemTable.h"
#include "PsdLoader.h"
#include "References.h"
#include "tesnav/Paths.h"

using namespace capsdb;

namespace {

const char kModel[] =
    "<psd version=\"1.0\"><model id=\"F\">"
    "<item name=\"duplex\" type=\"pickone\" default=\"off\"><pickone name=\"off\"/><pickone name=\"on\">"
    "<constraint><condition expression=\"unit == none\"/></constraint></pickone></item>"
    "<item name=\"unit\" category=\"option\" type=\"pickone\" default=\"none\"><pickone name=\"none\"/>"
    "<pickone name=\"yes\"><option id=\"3\"/><optionattribute name=\"cap\" value=\"9\"/></pickone></item>"
    "<item name=\"tray1_mediatype\" type=\"pickone\" default=\"plain\"><pickone name=\"plain\"/>"
    "<pickone name=\"+custom1\"/></item>"
    "<item name=\"copies\" type=\"range\" default=\"1\"><range min=\"1\" max=\"999\" step=\"1\" magnification=\"1\"/></item>"
    "<item name=\"code\" type=\"stringlimit\" default=\"\"><string min=\"0\" max=\"8\" chartype=\"numeric\">"
    "<constraint><condition expression=\"duplex == on\"/></constraint></string></item>"
    "<item name=\"ppm\" category=\"attribute\" default=\"30\"/>"
    "</model></psd>";

struct Store {
  std::map<std::u16string, Bytes> values;
  static int32_t read(void* c, const char16_t* n, void* b, uint32_t s, uint32_t* need) {
    auto& v = static_cast<Store*>(c)->values;
    auto it = v.find(n);
    if (it == v.end()) return *need = 0, 0;
    *need = uint32_t(it->second.size());
    if (!b || s < it->second.size()) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(b));
    return 1;
  }
  static int32_t write(void* c, const char16_t* n, const void* d, uint32_t s) {
    auto* p = static_cast<const uint8_t*>(d);
    static_cast<Store*>(c)->values[n] = Bytes(p, p + s);
    return 1;
  }
};

const std::u16string& modulePath() {
  static std::u16string path = [] {
    setMeasureQuery([] { return std::string("0"); });
    char dir[] = "/tmp/capsdb-fuzz-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    std::string zip = std::string(dir) + "/tesnavcd.psz";
    zipFile zf = zipOpen(zip.c_str(), APPEND_STATUS_CREATE);
    for (auto& e : {std::make_pair("F.xml", std::string(kModel)),
                    std::make_pair("InnerData.psd", std::string("<innerpsd/>"))}) {
      zip_fileinfo info{};
      zipOpenNewFileInZip(zf, e.first, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
      zipWriteInFileInZip(zf, e.second.data(), unsigned(e.second.size()));
      zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return tesnav::windowsPath(std::string(dir) + "/tesnavcd.dll");
  }();
  return path;
}

void loadWithCache(const Bytes& stream) {
  Store store;
  Bytes packed;
  if (!packBlob(stream, packed)) return;
  store.values[u"CDB_SERIALIZEDPSD"] = packed;
  ItemTable items;
  bool customized = false;
  PsdLoader loader(PrinterDataAccessor(CDB_DataAccess_S{&store, &Store::read, &Store::write}));
  loader.setModulePath(modulePath());
  if (!loader.load(u"F", items, customized, {})) std::abort();  // the package is good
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
